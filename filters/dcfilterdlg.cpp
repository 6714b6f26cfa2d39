/*
 * Runs the DC filter's settings dialog. CDCFilter::Edit runs it modally over a copy of the filter
 * and copies the working copy back only on OK. Start and end change in two line edits or through a
 * band dragged in the trace window. Leaving an edit, a marker message and a trace picked in the
 * selector all end in UpdatePreview, which writes the values into the working filter, filters the
 * chosen preview trace and redraws it. OnOK checks the values once more, keeps start below end and
 * stores them.
 */
#include "dcfilterdlg.h"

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

namespace {

// An edit lost the focus to another control of the dialog: not to a message box or
// another window, and not because the dialog is closing.
bool LeavesForAnotherControl(const QWidget* dialog, const QEvent* event)
{
    // A focus change while the dialog is hidden or closing is not a user leaving the edit, so it
    // starts no check.
    if (event->type() != QEvent::FocusOut || !dialog->isVisible())
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // ActiveWindowFocusReason means another window, such as a message box, took the focus, and
    // PopupFocusReason means a popup did; neither one counts as leaving for another control.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QLineEdit* MakeEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Wide enough for ten digits, plus 12 pixels of margin.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    return edit;
}

}  // namespace

bool CDCFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // The dialog works on a copy, so Cancel leaves *this as it was.
    CDCFilterDialog dialog(platform::WidgetFromHandle(parent));
    dialog.m_filter = *this;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *this = dialog.m_filter;
    return true;
}

CDCFilterDialog::CDCFilterDialog(QWidget* parent) : platform::DataDialog(parent)
{
    // With no preview data, 4096 samples and 1000000 traces stand as the limits for the edit
    // ranges and the trace selector.
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    BuildControls();
}

CDCFilterDialog::~CDCFilterDialog()
{
    // Focus changes while the dialog comes down must not reach the handlers.
    m_startEdit->removeEventFilter(this);
    m_endEdit->removeEventFilter(this);
}

void CDCFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("DC filter settings"));

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_startEdit = MakeEdit(settings);
    m_endEdit = MakeEdit(settings);
    auto* startLabel = new QLabel(QStringLiteral("&Start sample "), settings);
    auto* endLabel = new QLabel(QStringLiteral("&End sample "), settings);
    startLabel->setBuddy(m_startEdit);
    endLabel->setBuddy(m_endEdit);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(startLabel, 0, 0);
    grid->addWidget(m_startEdit, 0, 1);
    grid->addWidget(endLabel, 1, 0);
    grid->addWidget(m_endEdit, 1, 1);
    grid->setColumnStretch(2, 1);

    // Placeholders only; OnInitDialog creates the trace selector and the trace window over them.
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

    connect(m_okButton, &QPushButton::clicked, this, &CDCFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDCFilterDialog::reject);
    // Lets eventFilter see the edits' focus-out events, which drive the checks done on leaving an
    // edit.
    m_startEdit->installEventFilter(this);
    m_endEdit->installEventFilter(this);
}

// For 1000 samples, start may run from 0 to 998 and end from 1 to 999, the same bounds GetWindow
// uses, so the last sample never joins the window.
void CDCFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    // A trace of fewer than two samples still leaves each range one value.
    dx.Int(m_startEdit, m_nStartEdit, 0, std::max(m_nSamples - 2, 0));
    dx.Int(m_endEdit, m_nEndEdit, 1, std::max(m_nSamples - 1, 1));
}

bool CDCFilterDialog::OnInitDialog()
{
    // These values match GetWindow's default, e.g. 800 and 999 for 1000 samples; since OnOK stores
    // them explicitly, after OK the filter no longer uses end 0.
    if (m_filter.m_nEnd <= 0) {
        // The filter's default window: the last fifth of the trace.
        m_nEndEdit = std::max(m_nSamples - 1, 1);
        m_nStartEdit = std::max(std::min(m_nSamples - 2, static_cast<int>(0.8 * m_nSamples)), 0);
    } else {
        m_nStartEdit = m_filter.m_nStart;
        m_nEndEdit = m_filter.m_nEnd;
    }
    platform::DataDialog::OnInitDialog();
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    // With no traces there is nothing to preview, so the window is disabled.
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    setTabOrder(m_startEdit, m_endEdit);
    setTabOrder(m_endEdit, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
}

// Returns nullptr when there are no preview buffers or the trace index is out of range. Otherwise
// it filters only the chosen trace, through a copy of the info that says one trace, starting at
// trace × samples in the input. When Apply fails it returns the unfiltered trace.
const float* CDCFilterDialog::FilterCurrentTrace()
{
    if (!g_previewIn || !g_previewOut || !g_previewInfo || g_previewInfo->samples <= 0 || m_nCurrentTrace < 0 ||
        m_nCurrentTrace >= g_previewInfo->traces)
        return nullptr;
    MeasureInfo one = *g_previewInfo;
    one.traces = 1;
    const float* trace = g_previewIn + static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(one.samples);
    return m_filter.Apply(trace, g_previewOut, &one) ? g_previewOut : trace;
}

void CDCFilterDialog::UpdatePreview()
{
    // The edits go into the working filter before filtering, so the preview always shows the
    // values on screen.
    m_filter.m_nStart = m_nStartEdit;
    m_filter.m_nEnd = m_nEndEdit;
    m_traceWindow.SetTrace(FilterCurrentTrace(), m_nSamples);
    m_traceWindow.SetMarkers(m_nStartEdit, m_nEndEdit);
    m_traceWindow.Redraw();
}

// When UpdateData(true) refuses a value, nothing changes. Otherwise the end is pushed past the
// start: start 500 with end 300 gives end 501. Start is at most samples - 2, so the new end stays
// within end's range.
void CDCFilterDialog::OnKillFocusStart()
{
    if (!UpdateData(true))
        return;
    m_nEndEdit = std::max(m_nEndEdit, m_nStartEdit + 1);
    UpdateData(false);
    UpdatePreview();
}

void CDCFilterDialog::OnKillFocusEnd()
{
    if (!UpdateData(true))
        return;
    // Start 500 with end 300 gives start 299; end is at least 1, so start stays at 0 or above.
    m_nStartEdit = std::min(m_nStartEdit, m_nEndEdit - 1);
    UpdateData(false);
    UpdatePreview();
}

platform::LRESULT CDCFilterDialog::OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM)
{
    // The trace window packs the band this way, with each marker limited to 16 bits.
    m_nStartEdit = static_cast<int>(wParam & 0xFFFFu);
    m_nEndEdit = static_cast<int>((wParam >> 16) & 0xFFFFu);
    UpdateData(false);
    UpdatePreview();
    return 0;
}

platform::LRESULT CDCFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    m_nCurrentTrace = static_cast<int>(static_cast<std::intptr_t>(wParam));
    UpdatePreview();
    return 0;
}

platform::LRESULT CDCFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (msg) {
    case UM_MARKER_MOVED: return OnMarkerMoved(wParam, lParam);
    case UM_TRACE_SELECTED: return OnTraceSelected(wParam, lParam);
    // Every other message is ignored and returns 0.
    default: return 0;
    }
}

void CDCFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // OK straight from an edit (Return) skips leaving it: keep start below end the way
    // leaving that edit would.
    if (m_nEndEdit <= m_nStartEdit) {
        // The value in the focused edit is the one typed, so the other value moves: start 400 with
        // end 300 and the focus in the end edit gives start 299, and otherwise end 401.
        if (focusWidget() == m_endEdit)
            m_nStartEdit = std::max(m_nEndEdit - 1, 0);
        else
            m_nEndEdit = m_nStartEdit + 1;
    }
    m_filter.m_nStart = m_nStartEdit;
    m_filter.m_nEnd = m_nEndEdit;
    // Edit copies m_filter back into the real filter after this.
    EndDialog(platform::IDOK);
}

bool CDCFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // m_bInKillFocus stops the nested focus-out that a refused value causes from starting a second
    // check.
    if ((watched == m_startEdit || watched == m_endEdit) && !m_bInKillFocus &&
        LeavesForAnotherControl(this, event)) {
        // A refused value puts the focus back here, which must not validate again.
        m_bInKillFocus = true;
        if (watched == m_startEdit)
            OnKillFocusStart();
        else
            OnKillFocusEnd();
        m_bInKillFocus = false;
    }
    // The event is always passed on and never consumed here.
    return platform::DataDialog::eventFilter(watched, event);
}
