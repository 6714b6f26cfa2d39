#include "gridfilterdlg.h"

#include "platform/gui/waitcursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>

namespace {

// An index the box can show: a size from a file or from the main program may lie
// outside the choices.
int ChoiceIndex(int index)
{
    return std::clamp(index, 0, CGridFilter::kSizeCount - 1);
}

}  // namespace

const char* const CGridFilterDialog::kGridSizes[CGridFilter::kSizeCount] = {"3 x 3", "5 x 5", "7 x 7", "9 x 9",
                                                                           "11 x 11"};

bool CGridFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    auto* grid = dynamic_cast<CGridFilter*>(&filter);
    if (!grid)
        return false;
    // The preview changes this filter; Cancel puts back what the assignment copies.
    const int enabled = grid->m_bEnabled;
    const int sizeIndex = grid->m_nSizeIndex;
    return EditInPlace<CGridFilterDialog>(*grid, parent, [&] {
        grid->m_bEnabled = enabled;
        grid->m_nSizeIndex = sizeIndex;
    });
}

CGridFilterDialog::CGridFilterDialog(QWidget* parent, const char* caption)
    : CFilterSettingsDialog(parent), m_pszCaption(caption)
{
    QGroupBox* settings = BeginFrame(nullptr);
    m_comboGrid = new QComboBox(settings);
    for (const char* size : kGridSizes)
        m_comboGrid->addItem(QString::fromLatin1(size));
    auto* grid = new QGridLayout(settings);
    AddRow(grid, 0, "&Grid size", m_comboGrid);
    grid->setColumnStretch(2, 1);
    EndFrame(settings);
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
    return InitPreview(m_traceWindow, {m_comboGrid});
}

void CGridFilterDialog::UpdatePreview()
{
    if (m_pFilter)
        m_pFilter->m_nSizeIndex = ChoiceIndex(m_nSizeIndex);
    // The filter works across traces: the whole block, every time.
    FilterBlock(m_pFilter);
    ShowFilteredTrace(m_traceWindow);
}

void CGridFilterDialog::OnSelChangeGrid()
{
    const platform::WaitCursor wait;
    UpdateData(true);
    UpdatePreview();
}

platform::LRESULT CGridFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    m_nCurrentTrace = TraceIndex(wParam);
    ShowFilteredTrace(m_traceWindow);
    return 0;
}

void CGridFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_pFilter)
        m_pFilter->m_nSizeIndex = ChoiceIndex(m_nSizeIndex);
    EndDialog(platform::IDOK);
}
