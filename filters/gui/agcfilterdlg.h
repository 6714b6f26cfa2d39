#pragma once

#include "agcfilter.h"
#include "filtersettingsdlg.h"
#include "tracewindow.h"

class QLineEdit;

// Settings of the AGC: output scale and window size, previewed on one trace.
class CAGCFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    explicit CAGCFilterDialog(QWidget* parent = nullptr);

    void OnKillFocusEdit();
    // Filters the current trace with the values shown and redraws it.
    void UpdatePreview() override;

    CAGCFilter m_filter;  // the working copy
    int m_nScale = 5000;
    int m_nWindow = 21;
    CTraceWindow m_traceWindow;

    QLineEdit* m_scaleEdit = nullptr;
    QLineEdit* m_windowEdit = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
