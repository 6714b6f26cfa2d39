/*
 * Edits a threshold filter's level in a dialog that works on a copy of the filter. The level is
 * held as a double in m_dLevel and exchanged with the edit box by DoDataExchange. Leaving the box,
 * or dragging the level in the preview, updates it, and UpdatePreview then copies it into the
 * working filter and redraws the filtered trace with its lines. OnOK writes the level back only
 * after the exchange succeeds.
 */
#include "thresholdfilterdlg.h"

#include "filtermanager.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include <cstdint>

bool CThresholdFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    return EditCopy<CThresholdFilterDialog, CThresholdFilter>(filter, parent);
}

CThresholdFilterDialog::CThresholdFilterDialog(QWidget* parent) : CFilterSettingsDialog(parent)
{
    QGroupBox* settings = BeginFrame("Threshold filter settings");
    m_levelEdit = NewEdit(settings, 14);
    auto* grid = new QGridLayout(settings);
    AddRow(grid, 0, "&Threshold", m_levelEdit);
    grid->setColumnStretch(2, 1);
    EndFrame(settings);
    WhenLeft(m_levelEdit, [this] { OnKillFocusLevel(); });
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
    return InitPreview(m_traceWindow, {m_levelEdit});
}

void CThresholdFilterDialog::UpdatePreview()
{
    m_filter.m_fLevel = static_cast<float>(m_dLevel);
    m_traceWindow.SetLevel(static_cast<float>(m_dLevel));
    ShowTrace(m_traceWindow, FilterCurrentTrace(m_filter));
}

void CThresholdFilterDialog::OnKillFocusLevel()
{
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CThresholdFilterDialog::OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM)
{
    // The trace window packs the level as a std::uint32_t, so the cast back through that type
    // undoes the packing; for example, a wParam of 5000 gives 5000.0.
    m_dLevel = static_cast<double>(static_cast<std::uint32_t>(wParam));
    UpdateData(false);
    UpdatePreview();
    return 0;
}

void CThresholdFilterDialog::OnOK()
{
    // A failed exchange, where the text is not a number or lies out of range, keeps the dialog
    // open and leaves the filter unchanged.
    if (!UpdateData(true))
        return;
    m_filter.m_fLevel = static_cast<float>(m_dLevel);
    EndDialog(platform::IDOK);
}
