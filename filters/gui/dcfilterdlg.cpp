/*
 * Edits a DC filter's averaging window, given as start and end sample, in two edits or as a band
 * dragged on the preview trace. Every change ends in UpdatePreview, which copies the two values
 * into the working copy m_filter and redraws the filtered trace with its band. Leaving an edit and
 * pressing OK both move the other value so that start stays below end.
 */
#include "dcfilterdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

bool CDCFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    return EditCopy<CDCFilterDialog, CDCFilter>(filter, parent);
}

CDCFilterDialog::CDCFilterDialog(QWidget* parent) : CFilterSettingsDialog(parent)
{
    QGroupBox* settings = BeginFrame("DC filter settings");
    m_startEdit = NewEdit(settings);
    m_endEdit = NewEdit(settings);
    auto* grid = new QGridLayout(settings);
    AddRow(grid, 0, "&Start sample ", m_startEdit);
    AddRow(grid, 1, "&End sample ", m_endEdit);
    grid->setColumnStretch(2, 1);
    EndFrame(settings);
    WhenLeft(m_startEdit, [this] { OnKillFocusStart(); });
    WhenLeft(m_endEdit, [this] { OnKillFocusEnd(); });
}

void CDCFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    // A trace of fewer than two samples still leaves each range one value.
    dx.Int(m_startEdit, m_nStartEdit, 0, std::max(m_nSamples - 2, 0));
    // For 100 samples, start accepts 0 ... 98 and end accepts 1 ... 99, so start + 1 and end - 1
    // always fall inside the other value's range.
    dx.Int(m_endEdit, m_nEndEdit, 1, std::max(m_nSamples - 1, 1));
}

bool CDCFilterDialog::OnInitDialog()
{
    // An end of 0 or less counts as no window set yet.
    if (m_filter.m_nEnd <= 0) {
        // The filter's default window: the last fifth of the trace.
        m_nEndEdit = std::max(m_nSamples - 1, 1);
        // For 100 samples the end is 99 and the start is min(98, 80) = 80; for a single sample the
        // end is 1 and the start is 0.
        m_nStartEdit = std::max(std::min(m_nSamples - 2, static_cast<int>(0.8 * m_nSamples)), 0);
    } else {
        m_nStartEdit = m_filter.m_nStart;
        m_nEndEdit = m_filter.m_nEnd;
    }
    platform::DataDialog::OnInitDialog();
    return InitPreview(m_traceWindow, {m_startEdit, m_endEdit});
}

void CDCFilterDialog::UpdatePreview()
{
    m_filter.m_nStart = m_nStartEdit;
    m_filter.m_nEnd = m_nEndEdit;
    m_traceWindow.SetMarkers(m_nStartEdit, m_nEndEdit);
    ShowTrace(m_traceWindow, FilterCurrentTrace(m_filter));
}

void CDCFilterDialog::OnKillFocusStart()
{
    if (!UpdateData(true))
        return;
    // Start is at most samples - 2, so an end pushed to start + 1 stays within its range: start 50
    // with end 40 gives end 51.
    m_nEndEdit = std::max(m_nEndEdit, m_nStartEdit + 1);
    UpdateData(false);
    UpdatePreview();
}

void CDCFilterDialog::OnKillFocusEnd()
{
    if (!UpdateData(true))
        return;
    // End is at least 1, so start never drops below 0 here.
    m_nStartEdit = std::min(m_nStartEdit, m_nEndEdit - 1);
    UpdateData(false);
    UpdatePreview();
}

platform::LRESULT CDCFilterDialog::OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM)
{
    m_nStartEdit = static_cast<int>(wParam & 0xFFFFu);
    m_nEndEdit = static_cast<int>((wParam >> 16) & 0xFFFFu);
    UpdateData(false);
    UpdatePreview();
    return 0;
}

void CDCFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // OK straight from an edit (Return) skips leaving it: keep start below end the way
    // leaving that edit would.
    if (m_nEndEdit <= m_nStartEdit) {
        // The value in the edit being left wins: with the focus in the end edit, start becomes end
        // - 1; otherwise end becomes start + 1.
        if (focusWidget() == m_endEdit)
            m_nStartEdit = std::max(m_nEndEdit - 1, 0);
        else
            m_nEndEdit = m_nStartEdit + 1;
    }
    m_filter.m_nStart = m_nStartEdit;
    m_filter.m_nEnd = m_nEndEdit;
    EndDialog(platform::IDOK);
}
