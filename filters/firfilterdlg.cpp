/*
 * Edits a CFIRFilter in place through a modal dialog with two length edits, a trace selector and a
 * preview. Edit keeps a copy and restores it unless the dialog ends with OK. Whenever focus leaves
 * an edit inside the dialog, or a trace is selected, UpdatePreview writes the lengths shown into
 * the filter and runs its Apply on one trace of the global preview buffers. OnOK validates and
 * stores the lengths before it closes the dialog.
 */
#include "firfilterdlg.h"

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
#include <string>

namespace {

constexpr int kLengthLimit = 500;

}  // namespace

bool CFIRFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // The preview changes this filter; Cancel puts the copy back.
    const CFIRFilter backup(*this);
    const std::string caption = std::string(GetName()) + " filter settings";
    CFIRFilterDialog dialog(platform::WidgetFromHandle(parent), caption.c_str());
    dialog.m_pFilter = this;
    if (dialog.DoModal() == platform::IDOK)
        return true;
    // Assigns the CFIRFilter part of this object from the copy, which restores both lengths.
    CFIRFilter::operator=(backup);
    return false;
}

CFIRFilterDialog::CFIRFilterDialog(QWidget* parent, const char* caption)
    : platform::DataDialog(parent), m_pszCaption(caption)
{
    // Without preview data, 4096 samples and a million traces set the view length and the selector
    // range.
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    BuildControls();
}

CFIRFilterDialog::~CFIRFilterDialog()
{
    // Focus changes while the dialog comes down must not reach the handler.
    disconnect(m_focusConnection);
}

void CFIRFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("FIR filter settings"));

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_highEdit = new QLineEdit(settings);
    m_lowEdit = new QLineEdit(settings);
    auto* grid = new QGridLayout(settings);
    const struct {
        const char* text;
        QLineEdit* edit;
    } rows[] = {{"&Background removal", m_highEdit}, {"&Lowpass", m_lowEdit}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.text), settings);
        label->setBuddy(r.edit);
        r.edit->setMaximumWidth(r.edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("samples"), settings), row, 2);
        ++row;
    }
    // Column 3 stays empty and takes any extra width, so the label, edit and unit columns keep
    // their natural size.
    grid->setColumnStretch(3, 1);

    // These placeholders reserve space; OnInitDialog creates the selector and the trace window
    // over them.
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

    connect(m_okButton, &QPushButton::clicked, this, &CFIRFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CFIRFilterDialog::reject);
    // The connection is kept so that the destructor can disconnect it.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &CFIRFilterDialog::OnFocusChanged);
}

void CFIRFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    // Low is exchanged before High, each with the range 0..kLengthLimit.
    dx.Int(m_lowEdit, m_nLow, 0, kLengthLimit);
    dx.Int(m_highEdit, m_nHigh, 0, kLengthLimit);
}

bool CFIRFilterDialog::OnInitDialog()
{
    if (m_pFilter) {
        m_nLow = m_pFilter->m_nLow;
        m_nHigh = m_pFilter->m_nHigh;
    }
    platform::DataDialog::OnInitDialog();
    if (m_pszCaption)
        setWindowTitle(QString::fromUtf8(m_pszCaption));
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    // With no traces the preview is disabled and the selector range ends at -1.
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    setTabOrder(m_highEdit, m_lowEdit);
    setTabOrder(m_lowEdit, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
}

void CFIRFilterDialog::UpdatePreview()
{
    const float* shown = nullptr;
    // The filter gets the lengths at once, so both the preview and Cancel's restore in Edit depend
    // on this write.
    if (m_pFilter) {
        m_pFilter->m_nLow = m_nLow;
        m_pFilter->m_nHigh = m_nHigh;
        // Filtering happens only when both buffers exist, the block is not empty and the trace
        // lies inside it; otherwise a null trace is shown.
        if (g_previewIn && g_previewOut && BlockSize(g_previewInfo) > 0 && m_nCurrentTrace >= 0 &&
            m_nCurrentTrace < g_previewInfo->traces) {
            // One trace of the block: trace 3 of 512-sample traces starts 1536 floats into the
            // input, and a failed Apply shows the raw trace.
            MeasureInfo one = *g_previewInfo;
            one.traces = 1;
            const float* trace =
                g_previewIn + static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(one.samples);
            // Virtual: the triangular filter previews its own weights.
            shown = m_pFilter->Apply(trace, g_previewOut, &one) ? g_previewOut : trace;
        }
    }
    // The length shown comes from m_nSamples, not from the preview info.
    m_traceWindow.SetTrace(shown, m_nSamples);
    m_traceWindow.Redraw();
}

void CFIRFilterDialog::OnKillFocusEdit()
{
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CFIRFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    const auto trace = static_cast<std::intptr_t>(wParam);
    // Clamped to 0..m_nTraces - 1, or to 0 with no traces; for example, 1200 with 1000 traces
    // becomes 999.
    m_nCurrentTrace = static_cast<int>(std::clamp<std::intptr_t>(trace, 0, std::max(m_nTraces - 1, 0)));
    UpdatePreview();
    return 0;
}

platform::LRESULT CFIRFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    return msg == UM_TRACE_SELECTED ? OnTraceSelected(wParam, lParam) : 0;
}

void CFIRFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_pFilter) {
        // Written again because OK can end the dialog while focus is still in an edit, so the
        // focus handler has not run.
        m_pFilter->m_nLow = m_nLow;
        m_pFilter->m_nHigh = m_nHigh;
    }
    EndDialog(platform::IDOK);
}

void CFIRFilterDialog::OnFocusChanged(QWidget* old, QWidget* now)
{
    // Only a move to another control of this dialog counts as leaving an edit: not one
    // to a message box or another window, and not while a refusal puts the focus back.
    if (m_bInKillFocus || !isVisible() || !now || !isAncestorOf(now) || (old != m_lowEdit && old != m_highEdit))
        return;
    // The flag blocks re-entry while OnKillFocusEdit runs, for example when a refused value puts
    // the focus back in the edit.
    m_bInKillFocus = true;
    OnKillFocusEdit();
    m_bInKillFocus = false;
}
