#pragma once

#include "firfilter.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "traceselector.h"
#include "tracewindow.h"

#include <QMetaObject>

class QLineEdit;
class QPushButton;

// Settings of the FIR and triangular FIR filters: the two window lengths. The filter is
// changed in place while the dialog runs (its Edit restores it on Cancel), and the
// preview runs the filter's own Apply on the current trace.
class CFIRFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    // `caption` replaces "FIR filter settings" when given.
    explicit CFIRFilterDialog(QWidget* parent = nullptr, const char* caption = nullptr);
    ~CFIRFilterDialog() override;

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnKillFocusEdit();
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Puts the values shown into the filter and filters the current trace.
    void UpdatePreview();

    CFIRFilter* m_pFilter = nullptr;  // the filter being edited
    int m_nLow = 0;
    int m_nHigh = 0;
    const char* m_pszCaption = nullptr;
    CTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;
    int m_nSamples = 0;
    int m_nTraces = 0;
    int m_nCurrentTrace = 0;

    QLineEdit* m_highEdit = nullptr;  // background removal
    QLineEdit* m_lowEdit = nullptr;   // low-pass
    QWidget* m_tracePlaceholder = nullptr;
    QWidget* m_selectorPlaceholder = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void BuildControls();
    void OnFocusChanged(QWidget* old, QWidget* now);

    QMetaObject::Connection m_focusConnection;
    bool m_bInKillFocus = false;
};
