/*
 * A dialog for the AGC filter's scale and window that previews the filter on one trace of the
 * global preview block. Edit copies the filter into the dialog's m_filter, runs it modally and
 * copies it back only on OK, so Cancel discards every preview change. Values are checked when
 * focus leaves an edit for another control, through eventFilter and OnKillFocusEdit, and again by
 * OnOK. Each accepted value, or a trace picked in the selector, refilters the chosen trace into
 * the preview window.
 */
#include "agcfilterdlg.h"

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
    // A hidden dialog is closing, so its focus losses are not treated as leaving an edit.
    if (event->type() != QEvent::FocusOut || !dialog->isVisible())
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // ActiveWindowFocusReason means another window, such as a message box, became active;
    // PopupFocusReason means a popup opened. Neither moves to another control.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QLineEdit* MakeEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Wide enough for ten digits, plus a margin of 12 pixels.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    return edit;
}

}  // namespace

bool CAGCFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    CAGCFilterDialog dialog(platform::WidgetFromHandle(parent));
    dialog.m_filter = *this;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *this = dialog.m_filter;
    return true;
}

CAGCFilterDialog::CAGCFilterDialog(QWidget* parent) : platform::DataDialog(parent)
{
    // Without preview data, the trace window gets 4096 samples and the selector a range of one
    // million traces.
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    BuildControls();
}

CAGCFilterDialog::~CAGCFilterDialog()
{
    // Focus changes while the dialog comes down must not reach the handler.
    m_scaleEdit->removeEventFilter(this);
    m_windowEdit->removeEventFilter(this);
}

void CAGCFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("AGC filter settings"));

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_scaleEdit = MakeEdit(settings);
    m_windowEdit = MakeEdit(settings);
    auto* scaleLabel = new QLabel(QStringLiteral("&Scale "), settings);
    auto* windowLabel = new QLabel(QStringLiteral("&Window size "), settings);
    scaleLabel->setBuddy(m_scaleEdit);
    windowLabel->setBuddy(m_windowEdit);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(scaleLabel, 0, 0);
    grid->addWidget(m_scaleEdit, 0, 1);
    grid->addWidget(windowLabel, 1, 0);
    grid->addWidget(m_windowEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("samples"), settings), 1, 2);
    grid->setColumnStretch(3, 1);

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

    connect(m_okButton, &QPushButton::clicked, this, &CAGCFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CAGCFilterDialog::reject);
    m_scaleEdit->installEventFilter(this);
    m_windowEdit->installEventFilter(this);
}

void CAGCFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    // Wider than the parameter setters allow the main program.
    dx.Int(m_scaleEdit, m_nScale, 0, 1000000);
    dx.Int(m_windowEdit, m_nWindow, 0, 500);
}

bool CAGCFilterDialog::OnInitDialog()
{
    m_nScale = m_filter.m_nScale;
    m_nWindow = m_filter.m_nWindow;
    platform::DataDialog::OnInitDialog();
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    // With no traces, the selector's range would be 0 to -1, so the trace window is disabled.
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    setTabOrder(m_scaleEdit, m_windowEdit);
    setTabOrder(m_windowEdit, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
}

const float* CAGCFilterDialog::FilterCurrentTrace()
{
    // Returns null when the preview buffers or their info are missing, the trace has no samples,
    // or the chosen trace is outside the block.
    if (!g_previewIn || !g_previewOut || !g_previewInfo || g_previewInfo->samples <= 0 || m_nCurrentTrace < 0 ||
        m_nCurrentTrace >= g_previewInfo->traces)
        return nullptr;
    // The block's info with one trace, so Apply filters only the chosen trace.
    MeasureInfo one = *g_previewInfo;
    one.traces = 1;
    // Trace t starts t * samples floats in; for example, trace 3 of 1024 samples starts at offset
    // 3072.
    const float* trace = g_previewIn + static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(one.samples);
    // If Apply fails, the preview shows the unfiltered trace.
    return m_filter.Apply(trace, g_previewOut, &one) ? g_previewOut : trace;
}

void CAGCFilterDialog::UpdatePreview()
{
    // Only the dialog's copy of the filter changes; the caller's filter is untouched until OK.
    m_filter.m_nScale = m_nScale;
    m_filter.m_nWindow = m_nWindow;
    m_traceWindow.SetTrace(FilterCurrentTrace(), m_nSamples);
    m_traceWindow.Redraw();
}

void CAGCFilterDialog::OnKillFocusEdit()
{
    // A value that UpdateData refuses leaves the preview showing the last accepted settings.
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CAGCFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    // The selector sends the trace index in wParam.
    m_nCurrentTrace = static_cast<int>(static_cast<std::intptr_t>(wParam));
    UpdatePreview();
    return 0;
}

platform::LRESULT CAGCFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Any other message is ignored and answered with 0.
    return msg == UM_TRACE_SELECTED ? OnTraceSelected(wParam, lParam) : 0;
}

void CAGCFilterDialog::OnOK()
{
    // A refused value keeps the dialog open.
    if (!UpdateData(true))
        return;
    m_filter.m_nScale = m_nScale;
    m_filter.m_nWindow = m_nWindow;
    EndDialog(platform::IDOK);
}

bool CAGCFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The flag blocks the focus-out caused when a refused value puts the focus back in the edit,
    // so that edit is not validated twice.
    if ((watched == m_scaleEdit || watched == m_windowEdit) && !m_bInKillFocus &&
        LeavesForAnotherControl(this, event)) {
        // A refused value puts the focus back there, which must not validate again.
        m_bInKillFocus = true;
        OnKillFocusEdit();
        m_bInKillFocus = false;
    }
    // The event always goes on to the base class as well, so nothing is swallowed here.
    return platform::DataDialog::eventFilter(watched, event);
}
