#pragma once

#include "hfirfilter.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "traceselector.h"
#include "tracewindow.h"

#include <QMetaObject>

class QLineEdit;
class QPushButton;

// Settings of the HFIR filter: the two window lengths across traces and the start
// sample. Every change filters the whole block; choosing a trace only shows another
// trace of it.
class CHFIRFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    explicit CHFIRFilterDialog(QWidget* parent = nullptr);
    ~CHFIRFilterDialog() override;

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnKillFocusEdit();
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Filters the whole block with the values shown and redraws the current trace.
    void UpdatePreview();

    CHFIRFilter m_filter;  // the working copy
    int m_nHigh = 0;
    int m_nLow = 0;
    int m_nStart = 0;
    CTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;
    int m_nTraces = 0;
    int m_nSamples = 0;
    int m_nCurrentTrace = 0;

    QLineEdit* m_highEdit = nullptr;   // background removal
    QLineEdit* m_lowEdit = nullptr;    // low-pass
    QLineEdit* m_startEdit = nullptr;  // start sample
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
    // Points the trace window at the current trace of the filtered block.
    void ShowTrace();

    const float* m_pFiltered = nullptr;  // the block holding the last result; null without one
    QMetaObject::Connection m_focusConnection;
    bool m_bInKillFocus = false;
};
