/*
 * Edits a CHFIRFilter through EditCopy, so the caller's filter changes only after OK. OnInitDialog
 * loads the three values from the working copy m_filter; each left edit that passes the data
 * exchange writes them back, filters the whole preview block with it and shows the current trace
 * of the result. Choosing a trace shows another trace of that result without filtering again. The
 * start sample is limited to the trace's samples.
 */
#include "hfirfilterdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

namespace {

// Upper bound of both window lengths; 0 is the lower bound.
constexpr int kLengthLimit = 500;

}  // namespace

bool CHFIRFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    // False also for a filter that is not a CHFIRFilter.
    return EditCopy<CHFIRFilterDialog, CHFIRFilter>(filter, parent);
}

CHFIRFilterDialog::CHFIRFilterDialog(QWidget* parent) : CFilterSettingsDialog(parent)
{
    QGroupBox* settings = BeginFrame("HFIR filter settings");
    m_highEdit = NewEdit(settings);
    m_lowEdit = NewEdit(settings);
    m_startEdit = NewEdit(settings);
    auto* grid = new QGridLayout(settings);
    // The window lengths count traces; the dialog's template labels them "samples".
    AddRow(grid, 0, "&Background removal", m_highEdit, "samples");
    AddRow(grid, 1, "&Lowpass", m_lowEdit, "samples");
    AddRow(grid, 2, "&Start sample", m_startEdit);
    grid->setColumnStretch(3, 1);
    // "OK" without "&" gives the button no mnemonic.
    EndFrame(settings, "OK");
    for (QLineEdit* edit : {m_highEdit, m_lowEdit, m_startEdit})
        WhenLeft(edit, [this] { OnKillFocusEdit(); });
}

void CHFIRFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    dx.Int(m_highEdit, m_nHigh, 0, kLengthLimit);
    dx.Int(m_lowEdit, m_nLow, 0, kLengthLimit);
    // The start must lie in the trace: with 4096 samples, 0 to 4095; std::max keeps the range 0..0
    // without samples.
    dx.Int(m_startEdit, m_nStart, 0, std::max(m_nSamples - 1, 0));
}

bool CHFIRFilterDialog::OnInitDialog()
{
    // m_filter holds the copy EditCopy placed there before DoModal.
    m_nLow = m_filter.m_nLow;
    m_nHigh = m_filter.m_nHigh;
    m_nStart = m_filter.m_nStart;
    platform::DataDialog::OnInitDialog();
    return InitPreview(m_traceWindow, {m_highEdit, m_lowEdit, m_startEdit});
}

void CHFIRFilterDialog::UpdatePreview()
{
    m_filter.m_nLow = m_nLow;
    m_filter.m_nHigh = m_nHigh;
    m_filter.m_nStart = m_nStart;
    // The filter works across traces: the whole block, every time.
    FilterBlock(&m_filter);
    ShowFilteredTrace(m_traceWindow);
}

void CHFIRFilterDialog::OnKillFocusEdit()
{
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CHFIRFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    m_nCurrentTrace = TraceIndex(wParam);
    // The block result of the last UpdatePreview is reused; only the trace shown changes.
    ShowFilteredTrace(m_traceWindow);
    return 0;
}

void CHFIRFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // Written again because a click on OK leaves the focus in the edit, so its last value was
    // never left and previewed.
    m_filter.m_nLow = m_nLow;
    m_filter.m_nHigh = m_nHigh;
    m_filter.m_nStart = m_nStart;
    EndDialog(platform::IDOK);
}
