#pragma once

#include "platform/core/messagetarget.h"

#include <QWidget>

#include <cstdint>

class QGroupBox;
class QLineEdit;
class QSlider;

// Sent by the trace selector to its dialog: wParam is the chosen trace index.
inline constexpr std::uint32_t UM_TRACE_SELECTED = platform::WM_USER + 1;

// Scroll notifications of the selector's slider.
enum : int {
    SB_LINELEFT = 0,
    SB_LINERIGHT = 1,
    SB_PAGELEFT = 2,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_LEFT = 6,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

// Picks the previewed trace: a slider with the index beside it. Every move is
// reported to the dialog as UM_TRACE_SELECTED.
class CTraceSelector : public QWidget {
    Q_OBJECT

public:
    explicit CTraceSelector(QWidget* parent = nullptr);

    // Puts the selector inside `placeholder`, filling it; messages go to `dialog`.
    void CreateOver(QWidget* placeholder, QWidget* dialog);

    // The range of trace indexes; shows lo.
    void SetRange(int lo, int hi);

    // One scroll step from the slider's current position: a line is 1, a page a tenth
    // of the range, the thumb goes to `pos`, the ends to lo and hi; Left, Up and Page Up
    // decrease. The result, limited to the range, moves the slider, is shown and is
    // sent to the dialog. Other codes are ignored.
    void OnHScroll(int code, int pos);

    int GetPos() const;
    void SetMessageTarget(platform::MessageTarget* target) { m_pTarget = target; }

    QGroupBox* m_group;
    QSlider* m_slider;
    QLineEdit* m_edit;

private:
    void OnSliderAction(int action);

    platform::MessageTarget* m_pTarget = nullptr;
};
