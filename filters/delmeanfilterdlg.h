#pragma once

#include "delmeanfilter.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "traceselector.h"
#include "tracewindow.h"

#include <QMetaObject>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Settings of the delete mean trace filter: the whole block or a range of traces makes
// the mean trace; the preview shows one trace of the whole filtered block.
class CDelMeanFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    explicit CDelMeanFilterDialog(QWidget* parent = nullptr);
    ~CDelMeanFilterDialog() override;

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnUseEntireDataSet();
    // Leaving an edit keeps the first trace below the last by moving the other value.
    void OnKillFocusFirst();
    void OnKillFocusLast();
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Filters the whole block with the values shown and redraws the current trace.
    void UpdatePreview();

    CDelMeanFilter m_filter;  // the working copy
    QCheckBox* m_checkEntire = nullptr;
    QLineEdit* m_editLast = nullptr;
    QLineEdit* m_editFirst = nullptr;
    int m_nFirst = 0;
    int m_nLast = 1;
    int m_bEntireDataSet = 0;
    int m_nSamples = 0;
    int m_nTraces = 0;
    int m_nCurrentTrace = 0;
    CTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;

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
    // The last trace index the edits accept.
    int LastTrace() const;
    void EnableEdits();
    // After a change of `edited`: the first trace below the last, both inside the block
    // (a block of one trace has 0 for both).
    void KeepInOrder(const QWidget* edited);
    // Points the trace window at the current trace of the filtered block.
    void ShowTrace();

    const float* m_pFiltered = nullptr;  // the block holding the last result; null without one
    QMetaObject::Connection m_focusConnection;
    bool m_bInKillFocus = false;
};
