/*
 * Edits the three settings of a CHFIRFilter in a modal dialog and previews them on the preview
 * block. Edit hands the dialog a copy of the filter and takes it back only when the dialog ends
 * with OK. OnInitDialog loads the three fields from that copy before the base initialisation.
 * Afterwards, each move of focus from an edit to another control of the dialog reads and checks
 * the edits and, when they pass, filters the whole block again and redraws the chosen trace.
 * Choosing a trace through UM_TRACE_SELECTED only redraws.
 */
#include "hfirfilterdlg.h"

#include "filtermanager.h"
#include "platform/gui/guimessagebox.h"

#include <QApplication>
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

// Bound given to the data exchange for both window lengths; the start sample is bounded by the
// trace length instead.
constexpr int kLengthLimit = 500;

}  // namespace

bool CHFIRFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    CHFIRFilterDialog dialog(platform::WidgetFromHandle(parent));
    // The dialog works on a copy, so a cancelled edit leaves *this as it was.
    dialog.m_filter = *this;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *this = dialog.m_filter;
    return true;
}

CHFIRFilterDialog::CHFIRFilterDialog(QWidget* parent) : platform::DataDialog(parent)
{
    // Without preview data the counts fall back to fixed sizes, so the start sample may then range
    // over 0 to 4095.
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    BuildControls();
}

CHFIRFilterDialog::~CHFIRFilterDialog()
{
    // Focus changes while the dialog comes down must not reach the handler.
    disconnect(m_focusConnection);
}

void CHFIRFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("HFIR filter settings"));

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_highEdit = new QLineEdit(settings);
    m_lowEdit = new QLineEdit(settings);
    m_startEdit = new QLineEdit(settings);
    auto* grid = new QGridLayout(settings);
    // The window lengths count traces, but their unit has always read "samples".
    const struct {
        const char* text;
        QLineEdit* edit;
        const char* unit;
    } rows[] = {{"&Background removal", m_highEdit, "samples"},
                {"&Lowpass", m_lowEdit, "samples"},
                {"&Start sample", m_startEdit, nullptr}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.text), settings);
        label->setBuddy(r.edit);
        // Room for ten digits plus a 12-pixel margin.
        r.edit->setMaximumWidth(r.edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        if (r.unit)
            grid->addWidget(new QLabel(QString::fromLatin1(r.unit), settings), row, 2);
        ++row;
    }
    // The empty fourth column takes the spare width, so labels, edits and units keep their natural
    // widths.
    grid->setColumnStretch(3, 1);

    m_selectorPlaceholder = new QWidget(this);
    m_selectorPlaceholder->setMinimumWidth(200);
    m_tracePlaceholder = new QWidget(this);
    m_tracePlaceholder->setMinimumSize(160, 300);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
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

    connect(m_okButton, &QPushButton::clicked, this, &CHFIRFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CHFIRFilterDialog::reject);
    // focusChanged is application-wide: the handle is kept so the destructor can cut it, and
    // OnFocusChanged filters for this dialog.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &CHFIRFilterDialog::OnFocusChanged);
}

void CHFIRFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    dx.Int(m_highEdit, m_nHigh, 0, kLengthLimit);
    dx.Int(m_lowEdit, m_nLow, 0, kLengthLimit);
    // The start sample stays inside a trace: with 4096 samples it may be 0 to 4095; max keeps the
    // bound at 0 when there are no samples.
    dx.Int(m_startEdit, m_nStart, 0, std::max(m_nSamples - 1, 0));
}

bool CHFIRFilterDialog::OnInitDialog()
{
    m_nLow = m_filter.m_nLow;
    m_nHigh = m_filter.m_nHigh;
    m_nStart = m_filter.m_nStart;
    platform::DataDialog::OnInitDialog();
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    // With no traces the trace window stays disabled.
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    // The buttons only take focus by Tab, so the order is set explicitly: edits, slider, OK,
    // Cancel.
    setTabOrder(m_highEdit, m_lowEdit);
    setTabOrder(m_lowEdit, m_startEdit);
    setTabOrder(m_startEdit, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
}

void CHFIRFilterDialog::ShowTrace()
{
    const float* trace = nullptr;
    // A trace is shown only when a result exists and the index lies within the preview's traces.
    // With 4096 samples, trace 3 starts at float 12288. Otherwise the window gets null.
    if (m_pFiltered && m_nCurrentTrace >= 0 && m_nCurrentTrace < g_previewInfo->traces)
        trace = m_pFiltered +
                static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(g_previewInfo->samples);
    m_traceWindow.SetTrace(trace, m_nSamples);
    m_traceWindow.Redraw();
}

void CHFIRFilterDialog::UpdatePreview()
{
    // The preview filters with the values shown; they reach the caller's filter only through OK
    // and Edit.
    m_filter.m_nLow = m_nLow;
    m_filter.m_nHigh = m_nHigh;
    m_filter.m_nStart = m_nStart;
    // The filter works across traces: the whole block, every time.
    m_pFiltered = nullptr;
    if (g_previewIn && g_previewOut && BlockSize(g_previewInfo) > 0)
        m_pFiltered = m_filter.Apply(g_previewIn, g_previewOut, g_previewInfo) ? g_previewOut : g_previewIn;
    ShowTrace();
}

void CHFIRFilterDialog::OnKillFocusEdit()
{
    // A refused value leaves the last preview in place.
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CHFIRFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    const auto trace = static_cast<std::intptr_t>(wParam);
    // wParam carries the trace index, clamped into 0 to m_nTraces - 1: with 1000 traces, 1200
    // becomes 999.
    m_nCurrentTrace = static_cast<int>(std::clamp<std::intptr_t>(trace, 0, std::max(m_nTraces - 1, 0)));
    ShowTrace();
    return 0;
}

platform::LRESULT CHFIRFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Any other message is answered with 0.
    return msg == UM_TRACE_SELECTED ? OnTraceSelected(wParam, lParam) : 0;
}

void CHFIRFilterDialog::OnOK()
{
    // A refused value keeps the dialog open.
    if (!UpdateData(true))
        return;
    m_filter.m_nLow = m_nLow;
    m_filter.m_nHigh = m_nHigh;
    m_filter.m_nStart = m_nStart;
    EndDialog(platform::IDOK);
}

void CHFIRFilterDialog::OnFocusChanged(QWidget* old, QWidget* now)
{
    // Only a move to another control of this dialog counts as leaving an edit: not one
    // to a message box or another window, and not while a refusal puts the focus back.
    if (m_bInKillFocus || !isVisible() || !now || !isAncestorOf(now) ||
        (old != m_highEdit && old != m_lowEdit && old != m_startEdit))
        return;
    m_bInKillFocus = true;
    OnKillFocusEdit();
    // Cleared after the call, so the next move out of an edit is handled again.
    m_bInKillFocus = false;
}
