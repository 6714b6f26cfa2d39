#pragma once

#include "filtersettingsdlg.h"
#include "timegainfilter.h"
#include "timegaintracewindow.h"
#include "timegainwindow.h"

class QLineEdit;

// Settings of the time gain: start sample, linear factor and exponent, with the gained
// trace (its start sample a draggable line) and the gain curve beside it.
class CTimeGainFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    explicit CTimeGainFilterDialog(QWidget* parent = nullptr);

    void OnKillFocusEdit();
    // wParam: the new start sample.
    platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Rebuilds the curve from the values shown, plots it, and redraws the gained trace.
    void UpdatePreview() override;

    CTimeGainFilter m_filter;  // the working copy
    float m_fExponentEdit = 0.0f;
    float m_fLinearEdit = 0.0f;
    int m_nStartEdit = 0;
    CTimeGainTraceWindow m_traceWindow;
    CTimeGainWindow m_curveWindow;

    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_linearEdit = nullptr;
    QLineEdit* m_exponentEdit = nullptr;
    QWidget* m_curvePlaceholder = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
