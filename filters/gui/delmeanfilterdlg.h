#pragma once

#include "delmeanfilter.h"
#include "filtersettingsdlg.h"
#include "tracewindow.h"

class QCheckBox;
class QLineEdit;

// Settings of the delete mean trace filter: the whole block or a range of traces makes
// the mean trace; the preview shows one trace of the whole filtered block.
class CDelMeanFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    explicit CDelMeanFilterDialog(QWidget* parent = nullptr);

    void OnUseEntireDataSet();
    // Leaving an edit keeps the first trace below the last by moving the other value.
    void OnKillFocusFirst();
    void OnKillFocusLast();
    // Filters the whole block with the values shown and redraws the current trace.
    void UpdatePreview() override;

    CDelMeanFilter m_filter;  // the working copy
    QCheckBox* m_checkEntire = nullptr;
    QLineEdit* m_editLast = nullptr;
    QLineEdit* m_editFirst = nullptr;
    int m_nFirst = 0;
    int m_nLast = 1;
    int m_bEntireDataSet = 0;
    CTraceWindow m_traceWindow;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // The last trace index the edits accept.
    int LastTrace() const;
    void EnableEdits();
    // After a change of `edited`: the first trace below the last, both inside the block
    // (a block of one trace has 0 for both).
    void KeepInOrder(const QWidget* edited);
    // A typed trace is checked and the range kept in order.
    void CheckRange(const QWidget* edited);
};
