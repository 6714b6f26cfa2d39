#pragma once

#include "dcfilter.h"
#include "dctracewindow.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "traceselector.h"

class QLineEdit;
class QPushButton;

// Settings of the DC adjustment: the samples whose mean is subtracted, typed as start
// and end or dragged as a band over the previewed trace.
class CDCFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    explicit CDCFilterDialog(QWidget* parent = nullptr);
    ~CDCFilterDialog() override;

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Leaving an edit keeps start below end by moving the other value.
    void OnKillFocusStart();
    void OnKillFocusEnd();
    // wParam: start in the low 16 bits, end in the high 16 bits.
    platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Filters the current trace with the values shown and redraws it with its band.
    void UpdatePreview();

    CDCFilter m_filter;  // the working copy
    int m_nStartEdit = 0;
    int m_nEndEdit = 20;
    CDCTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;
    int m_nTraces = 0;
    int m_nSamples = 0;
    int m_nCurrentTrace = 0;

    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_endEdit = nullptr;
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
