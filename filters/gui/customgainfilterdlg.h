#pragma once

#include "customgainfilter.h"
#include "customgainwindow.h"
#include "filtersettingsdlg.h"
#include "tracewindow.h"

class QKeyEvent;
class QLabel;
class QLineEdit;

// Settings of the custom gain filter: the curve is shaped with the mouse or the keys,
// the limits are typed, and one trace of the data under edit shows the result. Works
// on m_filter, a copy that the caller takes back after OK.
class CCustomGainFilterDialog : public CFilterSettingsDialog {
    Q_OBJECT

public:
    // The editor of the filter library's table for its filters: false for Cancel.
    static bool EditFilter(CFilter& filter, platform::WindowHandle parent);

    // Commands of the curve keys.
    enum : unsigned {
        ID_POINT_DOWN = 32772,
        ID_POINT_UP = 32773,
        ID_PREV_POINT = 32774,
        ID_NEXT_POINT = 32775,
        ID_POINT_MIN = 32776,
        ID_POINT_MAX = 32777,
        ID_POINT_PAGE_UP = 32778,
        ID_POINT_PAGE_DOWN = 32779,
    };

    // One entry of the key table: a key pressed without Shift, Ctrl or Alt gives a command.
    struct AcceleratorEntry {
        int key;  // Qt::Key
        unsigned command;
    };

    explicit CCustomGainFilterDialog(QWidget* parent = nullptr);
    ~CCustomGainFilterDialog() override;

    // The keys that edit the curve, whatever control of the dialog has the focus
    // (except the trace selector).
    static const AcceleratorEntry kAccelerators[8];

    // Offers a key to the key table before the control with the focus sees it; true
    // when the table took it.
    bool PreTranslateMessage(QKeyEvent* event);
    bool TranslateAccelerator(QKeyEvent* event);
    void OnCommand(unsigned id);

    void OnKillFocusUpper();
    void OnKillFocusLower();
    void OnNextPoint();
    void OnPrevPoint();
    void OnPointDown();
    void OnPointUp();
    void OnPointMin();
    void OnPointMax();
    void OnCurveChanged();
    // From the curve editor: the points changed.
    platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void ShowPointInfo();
    void UpdatePreview() override;

    CCustomGainFilter m_filter;
    QLabel* m_staticSample = nullptr;
    QLabel* m_staticGain = nullptr;
    QLineEdit* m_editLower = nullptr;
    QLineEdit* m_editUpper = nullptr;
    double m_dUpper = 0.0;
    double m_dLower = 1.0;
    const AcceleratorEntry* m_hAccel = nullptr;
    CTraceWindow m_traceWindow;
    CCustomGainWindow m_gainWindow;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The user left the edit of a limit.
    void OnLeaveLimit(QLineEdit* edit);
    // A typed limit is checked; the other one follows so that lower <= upper.
    void CheckLimits(bool upperTyped);
    void KeepLimitsInOrder(bool upperTyped);

    // The limit's edit that the focus left for OK or Cancel, unchecked so far.
    QLineEdit* m_pLeftForButton = nullptr;
};
