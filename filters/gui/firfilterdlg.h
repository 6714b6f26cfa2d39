#pragma once

#include "filtersettingsdlg.h"
#include "firfilter.h"
#include "tracewindow.h"

class QLineEdit;

// Settings of the FIR and triangular FIR filters: the two window lengths. The filter is
// changed in place while the dialog runs (its Edit restores it on Cancel), and the
// preview runs the filter's own Apply on the current trace.
class CFIRFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    // `caption` replaces "FIR filter settings" when given.
    explicit CFIRFilterDialog(QWidget* parent = nullptr, const char* caption = nullptr);

    void OnKillFocusEdit();
    // Puts the values shown into the filter and filters the current trace.
    void UpdatePreview() override;

    CFIRFilter* m_pFilter = nullptr;  // the filter being edited
    int m_nLow = 0;
    int m_nHigh = 0;
    const char* m_pszCaption = nullptr;
    CTraceWindow m_traceWindow;

    QLineEdit* m_highEdit = nullptr;  // background removal
    QLineEdit* m_lowEdit = nullptr;   // low-pass

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
