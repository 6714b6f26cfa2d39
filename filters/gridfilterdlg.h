#pragma once

#include "gridfilter.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/datadialog.h"
#include "traceselector.h"
#include "tracewindow.h"

class QComboBox;
class QPushButton;

// Settings of the average and median filters: the grid size. The filter is changed in
// place while the dialog runs (its Edit restores it on Cancel); every size change
// filters the whole block, and choosing a trace only shows another trace of it.
class CGridFilterDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    // `caption` replaces the dialog's own, empty one when given.
    explicit CGridFilterDialog(QWidget* parent = nullptr, const char* caption = nullptr);

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnSelChangeGrid();
    platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    // Puts the chosen size into the filter, filters the whole block and shows the trace.
    void UpdatePreview();

    // The choices of the grid size box, smallest first.
    static const char* const kGridSizes[CGridFilter::kSizeCount];

    CGridFilter* m_pFilter = nullptr;  // the filter being edited
    QComboBox* m_comboGrid = nullptr;
    int m_nSizeIndex = 0;
    const char* m_pszCaption = nullptr;
    CTraceWindow m_traceWindow;
    CTraceSelector m_traceSelector;
    int m_nSamples = 0;
    int m_nTraces = 0;
    int m_nCurrentTrace = 0;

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
    // Points the trace window at the current trace of the filtered block.
    void ShowTrace();

    const float* m_pFiltered = nullptr;  // the block holding the last result; null without one
};
