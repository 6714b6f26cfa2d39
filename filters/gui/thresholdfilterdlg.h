#pragma once

#include "filtersettingsdlg.h"
#include "thresholdfilter.h"
#include "thresholdtracewindow.h"

class QLineEdit;

// Settings of the threshold filter: the level, typed or set with the mouse on the
// previewed trace, where it shows as two lines symmetric about zero.
class CThresholdFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    explicit CThresholdFilterDialog(QWidget* parent = nullptr);

    void OnKillFocusLevel();
    // wParam: the new level as an unsigned number.
    platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Filters the current trace with the level shown and redraws it with its lines.
    void UpdatePreview() override;

    CThresholdFilter m_filter;  // the working copy
    double m_dLevel = 0.0;
    CThresholdTraceWindow m_traceWindow;

    QLineEdit* m_levelEdit = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
