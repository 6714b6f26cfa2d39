#pragma once

#include "filtersettingsdlg.h"
#include "gridfilter.h"
#include "tracewindow.h"

class QComboBox;

// Settings of the average and median filters: the grid size. The filter is changed in
// place while the dialog runs (its Edit restores it on Cancel); every size change
// filters the whole block, and choosing a trace only shows another trace of it.
class CGridFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    // `caption` replaces the dialog's own, empty one when given.
    explicit CGridFilterDialog(QWidget* parent = nullptr, const char* caption = nullptr);

    void OnSelChangeGrid();
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Puts the chosen size into the filter, filters the whole block and shows the trace.
    void UpdatePreview() override;

    // The choices of the grid size box, smallest first.
    static const char* const kGridSizes[CGridFilter::kSizeCount];

    CGridFilter* m_pFilter = nullptr;  // the filter being edited
    QComboBox* m_comboGrid = nullptr;
    int m_nSizeIndex = 0;
    const char* m_pszCaption = nullptr;
    CTraceWindow m_traceWindow;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
