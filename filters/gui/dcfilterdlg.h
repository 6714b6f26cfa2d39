#pragma once

#include "dcfilter.h"
#include "dctracewindow.h"
#include "filtersettingsdlg.h"

class QLineEdit;

// Settings of the DC adjustment: the samples whose mean is subtracted, typed as start
// and end or dragged as a band over the previewed trace.
class CDCFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    explicit CDCFilterDialog(QWidget* parent = nullptr);

    // Leaving an edit keeps start below end by moving the other value.
    void OnKillFocusStart();
    void OnKillFocusEnd();
    // wParam: start in the low 16 bits, end in the high 16 bits.
    platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Filters the current trace with the values shown and redraws it with its band.
    void UpdatePreview() override;

    CDCFilter m_filter;  // the working copy
    int m_nStartEdit = 0;
    int m_nEndEdit = 20;
    CDCTraceWindow m_traceWindow;

    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_endEdit = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
