#pragma once

#include "filtersettingsdlg.h"
#include "hfirfilter.h"
#include "tracewindow.h"

class QLineEdit;

// Settings of the HFIR filter: the two window lengths across traces and the start
// sample. Every change filters the whole block; choosing a trace only shows another
// trace of it.
class CHFIRFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    explicit CHFIRFilterDialog(QWidget* parent = nullptr);

    void OnKillFocusEdit();
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Filters the whole block with the values shown and redraws the current trace.
    void UpdatePreview() override;

    CHFIRFilter m_filter;  // the working copy
    int m_nHigh = 0;
    int m_nLow = 0;
    int m_nStart = 0;
    CTraceWindow m_traceWindow;

    QLineEdit* m_highEdit = nullptr;   // background removal
    QLineEdit* m_lowEdit = nullptr;    // low-pass
    QLineEdit* m_startEdit = nullptr;  // start sample

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
