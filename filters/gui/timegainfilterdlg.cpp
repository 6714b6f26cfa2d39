/*
 * Edits a time gain filter's start sample, linear factor and exponent on a working copy. The three
 * values are held in member fields that are exchanged with the edit boxes. Leaving any box, or
 * dragging the start line in the trace preview, updates them. UpdatePreview then rebuilds the
 * filter's curve, filters the current trace, replots the curve beside it and moves the start line.
 * OnOK copies the values into the filter only once they validate.
 */
#include "timegainfilterdlg.h"

#include "filtermanager.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>

bool CTimeGainFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    return EditCopy<CTimeGainFilterDialog, CTimeGainFilter>(filter, parent);
}

CTimeGainFilterDialog::CTimeGainFilterDialog(QWidget* parent) : CFilterSettingsDialog(parent)
{
    QGroupBox* settings = BeginFrame("Time gain filter settings");
    m_startEdit = NewEdit(settings);
    m_linearEdit = NewEdit(settings);
    m_exponentEdit = NewEdit(settings);
    auto* grid = new QGridLayout(settings);
    AddRow(grid, 0, "&Start sample", m_startEdit);
    AddRow(grid, 1, "&Linear", m_linearEdit);
    AddRow(grid, 2, "&Exponential", m_exponentEdit);
    grid->setColumnStretch(2, 1);
    QHBoxLayout* top = EndFrame(settings);
    // The gain curve beside the trace.
    m_curvePlaceholder = new QWidget(this);
    m_curvePlaceholder->setMinimumSize(120, 300);
    // The trace and the curve share the row's spare width in the ratio 3 to 2.
    top->setStretchFactor(m_tracePlaceholder, 3);
    top->addWidget(m_curvePlaceholder, 2);
    for (QLineEdit* edit : {m_startEdit, m_linearEdit, m_exponentEdit})
        WhenLeft(edit, [this] { OnKillFocusEdit(); });
}

void CTimeGainFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    dx.Float(m_exponentEdit, m_fExponentEdit, 0.0f, 1000.0f);
    dx.Float(m_linearEdit, m_fLinearEdit, 0.0f, 10000.0f);
    // The upper bound is the last sample index, floored at 0 so that a dialog with no samples
    // still accepts 0 instead of an empty range; for example, 1000 samples allow 0 to 999.
    dx.Int(m_startEdit, m_nStartEdit, 0, std::max(m_nSamples - 1, 0));
}

bool CTimeGainFilterDialog::OnInitDialog()
{
    m_nStartEdit = m_filter.m_nStart;
    m_fLinearEdit = m_filter.m_fLinear;
    m_fExponentEdit = m_filter.m_fExponent;
    platform::DataDialog::OnInitDialog();
    m_curveWindow.CreateOver(m_curvePlaceholder, this);
    m_curveWindow.SetCurve(m_filter.GetCurve(), m_filter.GetCurveLength());
    // The gain preview stays usable even without traces.
    return InitPreview(m_traceWindow, {m_startEdit, m_linearEdit, m_exponentEdit}, true);
}

void CTimeGainFilterDialog::UpdatePreview()
{
    m_filter.m_nStart = m_nStartEdit;
    m_filter.m_fExponent = m_fExponentEdit;
    m_filter.m_fLinear = m_fLinearEdit;
    m_filter.BuildCurve(g_previewInfo);
    const float* shown = FilterCurrentTrace(m_filter);
    // After filtering: the curve window keeps a pointer into the filter's curve, which is
    // final only now. Without a preview block there is no curve to plot.
    m_curveWindow.SetCurve(m_filter.GetCurve(), m_filter.GetCurveLength());
    m_traceWindow.SetMarker(m_nStartEdit);
    ShowTrace(m_traceWindow, shown);
}

void CTimeGainFilterDialog::OnKillFocusEdit()
{
    if (UpdateData(true))
        UpdatePreview();
}

platform::LRESULT CTimeGainFilterDialog::OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM)
{
    // WPARAM can be wider than int, so the value is limited to the int maximum before narrowing;
    // for example, a wParam of 0x100000000 becomes 2147483647. UpdateData(false) then shows it in
    // the edit box.
    m_nStartEdit = static_cast<int>(std::min<platform::WPARAM>(wParam, 0x7FFFFFFF));
    UpdateData(false);
    UpdatePreview();
    return 0;
}

void CTimeGainFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // The cached curve no longer matches; the next Apply rebuilds it.
    m_filter.m_fExponent = m_fExponentEdit;
    m_filter.m_fLinear = m_fLinearEdit;
    m_filter.m_nStart = m_nStartEdit;
    EndDialog(platform::IDOK);
}
