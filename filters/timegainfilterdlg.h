#pragma once

#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "timegainfilter.h"
#include "timegaintracewindow.h"
#include "timegainwindow.h"
#include "traceselector.h"

class QLineEdit;
class QPushButton;

// Settings of the time gain: start sample, linear factor and exponent, with the gained
// trace (its start sample a draggable line) and the gain curve beside it.
class CTimeGainFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    explicit CTimeGainFilterDialog(QWidget* parent = nullptr);
    ~CTimeGainFilterDialog() override;

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnKillFocusEdit();
    // wParam: the new start sample.
    platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Rebuilds the curve from the values shown, plots it, and redraws the gained trace.
    void UpdatePreview();

    CTimeGainFilter m_filter;  // the working copy
    float m_fExponentEdit = 0.0f;
    float m_fLinearEdit = 0.0f;
    int m_nStartEdit = 0;
    CTimeGainTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;
    CTimeGainWindow m_curveWindow;
    int m_nTraces = 0;
    int m_nSamples = 0;
    int m_nCurrentTrace = 0;

    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_linearEdit = nullptr;
    QLineEdit* m_exponentEdit = nullptr;
    QWidget* m_tracePlaceholder = nullptr;
    QWidget* m_curvePlaceholder = nullptr;
    QWidget* m_selectorPlaceholder = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    const float* FilterCurrentTrace();

    bool m_bInKillFocus = false;
};
