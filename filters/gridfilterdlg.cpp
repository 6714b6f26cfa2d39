/*
 * Edits a grid filter's size in place and previews it on the shared preview block. Edit saves the
 * filter's enabled flag and size and runs the modal dialog with m_pFilter set. It puts both values
 * back unless the dialog ends with OK. Each size the user picks in the box is read back, written
 * into the filter, and the whole block is refiltered into g_previewOut. The selected trace is then
 * shown, and the selector's UM_TRACE_SELECTED messages change which trace that is. OK writes the
 * final size into the filter.
 */
#include "gridfilterdlg.h"

#include "filtermanager.h"
#include "platform/gui/guimessagebox.h"
#include "platform/gui/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// An index the box can show: a size from a file or from the main program may lie
// outside the choices.
int ChoiceIndex(int index)
{
    return std::clamp(index, 0, CGridFilter::kSizeCount - 1);
}

}  // namespace

// Rows are in the same order as the filter's indices, so row k of the box is size index k.
const char* const CGridFilterDialog::kGridSizes[CGridFilter::kSizeCount] = {"3 x 3", "5 x 5", "7 x 7", "9 x 9",
                                                                           "11 x 11"};

bool CGridFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // The preview changes this filter; Cancel puts back what the assignment copies.
    const int enabled = m_bEnabled;
    const int sizeIndex = m_nSizeIndex;
    // The string outlives the dialog declared after it, which keeps only the pointer.
    const std::string caption = std::string(GetName()) + " filter settings";
    CGridFilterDialog dialog(platform::WidgetFromHandle(parent), caption.c_str());
    dialog.m_pFilter = this;
    if (dialog.DoModal() == platform::IDOK)
        return true;
    m_bEnabled = enabled;
    m_nSizeIndex = sizeIndex;
    return false;
}

CGridFilterDialog::CGridFilterDialog(QWidget* parent, const char* caption)
    : platform::DataDialog(parent), m_pszCaption(caption)
{
    // The dialog still runs without preview data, using 4096 samples and 1000000 traces as its
    // sizes.
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    BuildControls();
}

void CGridFilterDialog::BuildControls()
{
    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_comboGrid = new QComboBox(settings);
    for (const char* size : kGridSizes)
        m_comboGrid->addItem(QString::fromLatin1(size));
    auto* label = new QLabel(QStringLiteral("&Grid size"), settings);
    label->setBuddy(m_comboGrid);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_comboGrid, 0, 1);
    grid->setColumnStretch(2, 1);

    m_selectorPlaceholder = new QWidget(this);
    m_selectorPlaceholder->setMinimumWidth(200);
    m_tracePlaceholder = new QWidget(this);
    m_tracePlaceholder->setMinimumSize(160, 300);

    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_okButton->setDefault(true);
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

    connect(m_okButton, &QPushButton::clicked, this, &CGridFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CGridFilterDialog::reject);
    // Choices of the user only, not those the data exchange makes.
    connect(m_comboGrid, &QComboBox::activated, this, &CGridFilterDialog::OnSelChangeGrid);
}

void CGridFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    dx.ComboIndex(m_comboGrid, m_nSizeIndex);
}

bool CGridFilterDialog::OnInitDialog()
{
    m_nSizeIndex = ChoiceIndex(m_pFilter ? m_pFilter->m_nSizeIndex : 0);
    platform::DataDialog::OnInitDialog();
    if (m_pszCaption)
        setWindowTitle(QString::fromUtf8(m_pszCaption));
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    setTabOrder(m_comboGrid, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
}

void CGridFilterDialog::ShowTrace()
{
    const float* trace = nullptr;
    // The offset is computed in size_t so large blocks cannot overflow an int: trace 10 of 4096
    // samples starts 40960 floats in. A missing result or an out-of-range trace leaves the window
    // with a null trace.
    if (m_pFiltered && m_nCurrentTrace >= 0 && m_nCurrentTrace < g_previewInfo->traces)
        trace = m_pFiltered +
                static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(g_previewInfo->samples);
    m_traceWindow.SetTrace(trace, m_nSamples);
    m_traceWindow.Redraw();
}

void CGridFilterDialog::UpdatePreview()
{
    // Cleared first, so a missing filter or block shows an empty trace rather than an old result.
    m_pFiltered = nullptr;
    if (!m_pFilter)
        return ShowTrace();
    m_pFilter->m_nSizeIndex = ChoiceIndex(m_nSizeIndex);
    // The filter works across traces: the whole block, every time.
    if (g_previewIn && g_previewOut && BlockSize(g_previewInfo) > 0)
        m_pFiltered = m_pFilter->Apply(g_previewIn, g_previewOut, g_previewInfo) ? g_previewOut : g_previewIn;
    ShowTrace();
}

void CGridFilterDialog::OnSelChangeGrid()
{
    // The wait cursor stays for the whole refiltering of the block.
    const platform::WaitCursor wait;
    UpdateData(true);
    UpdatePreview();
}

platform::LRESULT CGridFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    const auto trace = static_cast<std::intptr_t>(wParam);
    // wParam carries the trace number. With 500 traces, 700 becomes 499; with no traces, std::max
    // keeps the upper bound at 0.
    m_nCurrentTrace = static_cast<int>(std::clamp<std::intptr_t>(trace, 0, std::max(m_nTraces - 1, 0)));
    ShowTrace();
    return 0;
}

platform::LRESULT CGridFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Any other message is answered with 0.
    return msg == UM_TRACE_SELECTED ? OnTraceSelected(wParam, lParam) : 0;
}

void CGridFilterDialog::OnOK()
{
    // A value the data exchange refuses keeps the dialog open.
    if (!UpdateData(true))
        return;
    if (m_pFilter)
        m_pFilter->m_nSizeIndex = ChoiceIndex(m_nSizeIndex);
    EndDialog(platform::IDOK);
}
