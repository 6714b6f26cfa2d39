/*
 * Edits a working copy of an AGC filter. The scale and window size typed into the two edits are
 * read back whenever an edit loses the focus, written into the copy, and the current preview trace
 * is refiltered and redrawn. OK stores the checked values in the copy.
 */
#include "agcfilterdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

bool CAGCFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    return EditCopy<CAGCFilterDialog, CAGCFilter>(filter, parent);
}

CAGCFilterDialog::CAGCFilterDialog(QWidget* parent) : CFilterSettingsDialog(parent)
{
    QGroupBox* settings = BeginFrame("AGC filter settings");
    m_scaleEdit = NewEdit(settings);
    m_windowEdit = NewEdit(settings);
    auto* grid = new QGridLayout(settings);
    AddRow(grid, 0, "&Scale ", m_scaleEdit);
    AddRow(grid, 1, "&Window size ", m_windowEdit, "samples");
    grid->setColumnStretch(3, 1);
    EndFrame(settings);
    WhenLeft(m_scaleEdit, [this] { OnKillFocusEdit(); });
    WhenLeft(m_windowEdit, [this] { OnKillFocusEdit(); });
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
    return InitPreview(m_traceWindow, {m_scaleEdit, m_windowEdit});
}

void CAGCFilterDialog::UpdatePreview()
{
    m_filter.m_nScale = m_nScale;
    m_filter.m_nWindow = m_nWindow;
    ShowTrace(m_traceWindow, FilterCurrentTrace(m_filter));
}

void CAGCFilterDialog::OnKillFocusEdit()
{
    // A refused value skips the preview, so the copy keeps its earlier values.
    if (UpdateData(true))
        UpdatePreview();
}

void CAGCFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // Stored here too, since the values may have been typed without the edit losing the focus
    // since.
    m_filter.m_nScale = m_nScale;
    m_filter.m_nWindow = m_nWindow;
    EndDialog(platform::IDOK);
}
