/*
 * Edits a copy of a threshold filter in a modal dialog and previews it on one trace of the global
 * preview block. The level comes from the edit, checked when the focus moves to another control,
 * or from a drag on the trace window, which sends the new level as a message. The trace selector's
 * message picks the trace. Each change copies the level into the working copy, filters the chosen
 * trace into the shared output buffer and redraws it with its level lines. Edit copies the working
 * copy back only when the dialog ends with OK.
 */
#include "thresholdfilterdlg.h"

#include "filtermanager.h"
#include "platform/gui/guimessagebox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdint>

namespace {

// An edit lost the focus to another control of the dialog: not to a message box or
// another window, and not because the dialog is closing.
bool LeavesForAnotherControl(const QWidget* dialog, const QEvent* event)
{
    if (event->type() != QEvent::FocusOut || !dialog->isVisible())
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // A message box shown for a refused value takes the focus from the edit with the first reason,
    // so without this test its appearance would validate again.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

bool CThresholdFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    CThresholdFilterDialog dialog(platform::WidgetFromHandle(parent));
    dialog.m_filter = *this;
    // Cancel leaves this filter as it was.
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *this = dialog.m_filter;
    return true;
}

CThresholdFilterDialog::CThresholdFilterDialog(QWidget* parent) : platform::DataDialog(parent)
{
    // Without a preview block the ranges fall back to 4096 samples and 1000000 traces.
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    BuildControls();
}

CThresholdFilterDialog::~CThresholdFilterDialog()
{
    // Focus changes while the dialog comes down must not reach the handler.
    m_levelEdit->removeEventFilter(this);
}

void CThresholdFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("Threshold filter settings"));

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_levelEdit = new QLineEdit(settings);
    m_levelEdit->setMaximumWidth(m_levelEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000000000000")) + 12);
    auto* levelLabel = new QLabel(QStringLiteral("&Threshold"), settings);
    levelLabel->setBuddy(m_levelEdit);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(levelLabel, 0, 0);
    grid->addWidget(m_levelEdit, 0, 1);
    grid->setColumnStretch(2, 1);

    m_selectorPlaceholder = new QWidget(this);
    m_selectorPlaceholder->setMinimumWidth(200);
    m_tracePlaceholder = new QWidget(this);
    m_tracePlaceholder->setMinimumSize(160, 300);

    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_okButton->setDefault(true);
    // A click on a button leaves the focus in the edit: OK validates once, Cancel never.
    m_okButton->setFocusPolicy(Qt::TabFocus);
    m_cancelButton->setFocusPolicy(Qt::TabFocus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(m_selectorPlaceholder);
    left->addStretch(1);
    left->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(m_tracePlaceholder, 1);

    connect(m_okButton, &QPushButton::clicked, this, &CThresholdFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CThresholdFilterDialog::reject);
    m_levelEdit->installEventFilter(this);
}

void CThresholdFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    // Ten times the bounds of the filter's own parameter setter.
    dx.Double(m_levelEdit, m_dLevel, 0.0, g_is32bit ? 3.2e10 : 1000000.0);
}

bool CThresholdFilterDialog::OnInitDialog()
{
    m_dLevel = m_filter.m_fLevel;
    platform::DataDialog::OnInitDialog();
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    // With no traces the selector's range is 0 to -1 and the trace window is disabled.
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    // Tab goes from the edit to the selector's slider and then to the buttons, which take the
    // focus by Tab only.
    setTabOrder(m_levelEdit, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
}

const float* CThresholdFilterDialog::FilterCurrentTrace()
{
    // A null result leaves the trace window with nothing to draw.
    if (!g_previewIn || !g_previewOut || !g_previewInfo || g_previewInfo->samples <= 0 || m_nCurrentTrace < 0 ||
        m_nCurrentTrace >= g_previewInfo->traces)
        return nullptr;
    // A one-trace record makes Apply process that trace's samples only. Example: with 500 samples,
    // trace 3 starts 1500 values into the block.
    MeasureInfo one = *g_previewInfo;
    one.traces = 1;
    const float* trace = g_previewIn + static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(one.samples);
    return m_filter.Apply(trace, g_previewOut, &one) ? g_previewOut : trace;
}

void CThresholdFilterDialog::UpdatePreview()
{
    // The working copy takes the level before filtering, so the preview and its lines show the
    // same value.
    m_filter.m_fLevel = static_cast<float>(m_dLevel);
    m_traceWindow.SetTrace(FilterCurrentTrace(), m_nSamples);
    m_traceWindow.SetLevel(static_cast<float>(m_dLevel));
    m_traceWindow.Redraw();
}

void CThresholdFilterDialog::OnKillFocusLevel()
{
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CThresholdFilterDialog::OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM)
{
    // The value fits a double exactly, and UpdateData(false) writes it into the edit.
    m_dLevel = static_cast<double>(static_cast<std::uint32_t>(wParam));
    UpdateData(false);
    UpdatePreview();
    return 0;
}

platform::LRESULT CThresholdFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    // Through intptr_t a negative index stays negative, and FilterCurrentTrace then shows no
    // trace.
    m_nCurrentTrace = static_cast<int>(static_cast<std::intptr_t>(wParam));
    UpdatePreview();
    return 0;
}

platform::LRESULT CThresholdFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam,
                                                    platform::LPARAM lParam)
{
    switch (msg) {
    case UM_MARKER_MOVED: return OnMarkerMoved(wParam, lParam);
    case UM_TRACE_SELECTED: return OnTraceSelected(wParam, lParam);
    default: return 0;
    }
}

void CThresholdFilterDialog::OnOK()
{
    // A refused value keeps the dialog open.
    if (!UpdateData(true))
        return;
    m_filter.m_fLevel = static_cast<float>(m_dLevel);
    EndDialog(platform::IDOK);
}

bool CThresholdFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_levelEdit && !m_bInKillFocus && LeavesForAnotherControl(this, event)) {
        // A refused value puts the focus back here, which must not validate again.
        m_bInKillFocus = true;
        OnKillFocusLevel();
        m_bInKillFocus = false;
    }
    // The event is passed on in every case, so the edit still loses its focus normally.
    return platform::DataDialog::eventFilter(watched, event);
}
