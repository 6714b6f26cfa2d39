/*
 * Edits a copy of a time gain filter in a modal dialog with three edits, a trace window and a
 * window plotting the gain curve. The edits hold the start sample, the linear factor and the
 * exponential factor, and each is checked when the focus moves to another control. A drag on the
 * trace window moves the start marker and sends the new start as a message, and the trace
 * selector's message picks the trace of the global preview block. Each change copies the values
 * into the working copy, rebuilds its curve for the preview block, filters the chosen trace into
 * the shared output buffer and hands both to the windows. Edit copies the working copy back only
 * on OK.
 */
#include "timegainfilterdlg.h"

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

#include <algorithm>
#include <cstdint>

namespace {

// An edit lost the focus to another control of the dialog: not to a message box or
// another window, and not because the dialog is closing.
bool LeavesForAnotherControl(const QWidget* dialog, const QEvent* event)
{
    if (event->type() != QEvent::FocusOut || !dialog->isVisible())
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // A message box shown for a refused value takes the focus with the first reason, so without
    // this test its appearance would validate again.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QLineEdit* MakeEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Wide enough for ten digits plus a margin.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    return edit;
}

}  // namespace

bool CTimeGainFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    CTimeGainFilterDialog dialog(platform::WidgetFromHandle(parent));
    dialog.m_filter = *this;
    // Cancel leaves this filter as it was.
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *this = dialog.m_filter;
    return true;
}

CTimeGainFilterDialog::CTimeGainFilterDialog(QWidget* parent) : platform::DataDialog(parent)
{
    // Without a preview block the ranges fall back to 4096 samples and 1000000 traces.
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    BuildControls();
}

CTimeGainFilterDialog::~CTimeGainFilterDialog()
{
    // Focus changes while the dialog comes down must not reach the handlers.
    for (QLineEdit* edit : {m_startEdit, m_linearEdit, m_exponentEdit})
        edit->removeEventFilter(this);
}

void CTimeGainFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("Time gain filter settings"));

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_startEdit = MakeEdit(settings);
    m_linearEdit = MakeEdit(settings);
    m_exponentEdit = MakeEdit(settings);
    auto* grid = new QGridLayout(settings);
    // Each row pairs a label with its edit, and the ampersand marks the key that moves the focus
    // to the buddy edit.
    const struct {
        const char* text;
        QLineEdit* edit;
    } rows[] = {{"&Start sample", m_startEdit}, {"&Linear", m_linearEdit}, {"&Exponential", m_exponentEdit}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.text), settings);
        label->setBuddy(r.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        ++row;
    }
    grid->setColumnStretch(2, 1);

    m_selectorPlaceholder = new QWidget(this);
    m_selectorPlaceholder->setMinimumWidth(200);
    m_tracePlaceholder = new QWidget(this);
    m_tracePlaceholder->setMinimumSize(160, 300);
    m_curvePlaceholder = new QWidget(this);
    m_curvePlaceholder->setMinimumSize(120, 300);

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
    // The trace and curve windows share the spare width three to two.
    top->addWidget(m_tracePlaceholder, 3);
    top->addWidget(m_curvePlaceholder, 2);

    connect(m_okButton, &QPushButton::clicked, this, &CTimeGainFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CTimeGainFilterDialog::reject);
    for (QLineEdit* edit : {m_startEdit, m_linearEdit, m_exponentEdit})
        edit->installEventFilter(this);
}

void CTimeGainFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    // The dialog's ranges are narrower than the setters', and the start must lie inside the trace.
    // Example: 4096 samples allow 0 to 4095, and no samples allow only 0.
    dx.Float(m_exponentEdit, m_fExponentEdit, 0.0f, 1000.0f);
    dx.Float(m_linearEdit, m_fLinearEdit, 0.0f, 10000.0f);
    dx.Int(m_startEdit, m_nStartEdit, 0, std::max(m_nSamples - 1, 0));
}

bool CTimeGainFilterDialog::OnInitDialog()
{
    m_nStartEdit = m_filter.m_nStart;
    m_fLinearEdit = m_filter.m_fLinear;
    m_fExponentEdit = m_filter.m_fExponent;
    platform::DataDialog::OnInitDialog();
    // The gain preview stays usable even without traces.
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    m_curveWindow.CreateOver(m_curvePlaceholder, this);
    // The copy brings this filter's cached curve, possibly none, and UpdatePreview below replaces
    // it.
    m_curveWindow.SetCurve(m_filter.GetCurve(), m_filter.GetCurveLength());
    setTabOrder(m_startEdit, m_linearEdit);
    setTabOrder(m_linearEdit, m_exponentEdit);
    setTabOrder(m_exponentEdit, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
}

const float* CTimeGainFilterDialog::FilterCurrentTrace()
{
    // A null result leaves the trace window with nothing to draw.
    if (!g_previewIn || !g_previewOut || !g_previewInfo || g_previewInfo->samples <= 0 || m_nCurrentTrace < 0 ||
        m_nCurrentTrace >= g_previewInfo->traces)
        return nullptr;
    // The one-trace record has the same samples and frequency as the preview block, so Apply's
    // PrepareCurve reuses the curve built just before.
    MeasureInfo one = *g_previewInfo;
    one.traces = 1;
    const float* trace = g_previewIn + static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(one.samples);
    return m_filter.Apply(trace, g_previewOut, &one) ? g_previewOut : trace;
}

void CTimeGainFilterDialog::UpdatePreview()
{
    m_filter.m_nStart = m_nStartEdit;
    m_filter.m_fExponent = m_fExponentEdit;
    m_filter.m_fLinear = m_fLinearEdit;
    // Without a preview record the curve stays empty and no trace is filtered.
    m_filter.BuildCurve(g_previewInfo);
    const float* shown = FilterCurrentTrace();
    // After filtering: the curve window keeps a pointer into the filter's curve, which is
    // final only now. Without a preview block there is no curve to plot.
    m_curveWindow.SetCurve(m_filter.GetCurve(), m_filter.GetCurveLength());
    m_traceWindow.SetTrace(shown, m_nSamples);
    // The marker shows where the gain starts to grow.
    m_traceWindow.SetMarker(m_nStartEdit);
    m_traceWindow.Redraw();
}

void CTimeGainFilterDialog::OnKillFocusEdit()
{
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CTimeGainFilterDialog::OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM)
{
    // The value is clamped to the int range before the cast. Example: a wParam of 300 sets the
    // start to 300, and UpdateData(false) shows it in the edit.
    m_nStartEdit = static_cast<int>(std::min<platform::WPARAM>(wParam, 0x7FFFFFFF));
    UpdateData(false);
    UpdatePreview();
    return 0;
}

platform::LRESULT CTimeGainFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    // Through intptr_t a negative index stays negative, and FilterCurrentTrace then shows no
    // trace.
    m_nCurrentTrace = static_cast<int>(static_cast<std::intptr_t>(wParam));
    UpdatePreview();
    return 0;
}

platform::LRESULT CTimeGainFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam,
                                                   platform::LPARAM lParam)
{
    switch (msg) {
    case UM_MARKER_MOVED: return OnMarkerMoved(wParam, lParam);
    case UM_TRACE_SELECTED: return OnTraceSelected(wParam, lParam);
    default: return 0;
    }
}

void CTimeGainFilterDialog::OnOK()
{
    // A refused value keeps the dialog open.
    if (!UpdateData(true))
        return;
    // The cached curve no longer matches; the next Apply rebuilds it.
    m_filter.m_fExponent = m_fExponentEdit;
    m_filter.m_fLinear = m_fLinearEdit;
    m_filter.m_nStart = m_nStartEdit;
    EndDialog(platform::IDOK);
}

bool CTimeGainFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_startEdit || watched == m_linearEdit || watched == m_exponentEdit) && !m_bInKillFocus &&
        LeavesForAnotherControl(this, event)) {
        // A refused value puts the focus back there, which must not validate again.
        m_bInKillFocus = true;
        OnKillFocusEdit();
        m_bInKillFocus = false;
    }
    // The event is passed on in every case, so the edit still loses its focus normally.
    return platform::DataDialog::eventFilter(watched, event);
}
