#pragma once

#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "thresholdfilter.h"
#include "thresholdtracewindow.h"
#include "traceselector.h"

class QLineEdit;
class QPushButton;

// Settings of the threshold filter: the level, typed or set with the mouse on the
// previewed trace, where it shows as two lines symmetric about zero.
class CThresholdFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    explicit CThresholdFilterDialog(QWidget* parent = nullptr);
    ~CThresholdFilterDialog() override;

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnKillFocusLevel();
    // wParam: the new level as an unsigned number.
    platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Filters the current trace with the level shown and redraws it with its lines.
    void UpdatePreview();

    CThresholdFilter m_filter;  // the working copy
    double m_dLevel = 0.0;
    CThresholdTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;
    int m_nTraces = 0;
    int m_nSamples = 0;
    int m_nCurrentTrace = 0;

    QLineEdit* m_levelEdit = nullptr;
    QWidget* m_tracePlaceholder = nullptr;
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
