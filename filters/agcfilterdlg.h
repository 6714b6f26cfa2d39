/*
 * Declares a Qt dialog, which is also a message target, that holds a working copy of the AGC
 * filter and the scale and window being edited. It also holds a trace window and a trace selector
 * for the preview, the counts of traces and samples, and the index of the trace shown. The edits,
 * buttons and placeholders are held as raw pointers that stay null until they are created.
 */
#pragma once

#include "agcfilter.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "traceselector.h"
#include "tracewindow.h"

class QLineEdit;
class QPushButton;

// Settings of the AGC: output scale and window size, previewed on one trace.
class CAGCFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    explicit CAGCFilterDialog(QWidget* parent = nullptr);
    ~CAGCFilterDialog() override;

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnKillFocusEdit();
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Filters the current trace with the values shown and redraws it.
    void UpdatePreview();

    CAGCFilter m_filter;  // the working copy
    // Starting values of the edited settings, before any are taken from the filter.
    int m_nScale = 5000;
    int m_nWindow = 21;
    CTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;
    int m_nTraces = 0;
    int m_nSamples = 0;
    // Index of the trace previewed; it starts at the first trace.
    int m_nCurrentTrace = 0;

    QLineEdit* m_scaleEdit = nullptr;
    QLineEdit* m_windowEdit = nullptr;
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
