#pragma once

#include "platform/gui/floatingbar.h"

#include <cstdint>

class CSliderBarOwner;
class QLabel;
class QSlider;

// Message to the main frame: show the slider bar in mode lParam (0 hides it, 1
// velocity, 2 radius, 3 angle) for the value wParam.
inline constexpr std::uint32_t UM_SHOW_SLIDER_BAR = 0x46D;
// Message from the slider bar to every window under the main frame when it is hidden
// (wParam 0, lParam its mode): the data view leaves its slider edit.
inline constexpr std::uint32_t UM_SLIDER_BAR_HIDDEN = 0x46E;

// The floating slider bar of the main frame. The data view's hyperbola overlay has it
// edit its velocity, radius or angle; without a data view it sets the contrast.
class CRemoteSliderDialogBar : public platform::FloatingBar {
    Q_OBJECT
public:
    enum Mode { kNone = 0, kVelocity = 1, kRadius = 2, kAngle = 3 };

    explicit CRemoteSliderDialogBar(QWidget* parent = nullptr);
    ~CRemoteSliderDialogBar() override;

    // Builds the bar with its slider; the caption reads "CONTRAST" until a mode sets
    // another. False when the bar cannot be built.
    bool Create(CSliderBarOwner* parent, unsigned style, unsigned id, int unused);
    // The mode and the caption of the floating bar: "VELOCITY", "RADIUS", "ANGLE", or
    // empty for any other mode.
    void SetObjectMode(int mode);
    // Range, ticks and position for the current mode from the low 16 bits of value:
    // velocity 10..300 at v, radius 0..100 at v * 10, angle 0..90 at v; otherwise the
    // contrast on 1..v with ticks and pages of v / 25.
    void SetRange(int value);
    // A movement of the slider: into the data view's hyperbola record, or into the
    // contrast when there is no data view.
    void OnHScroll();

    QSlider* GetSlider() const { return m_wndSlider; }
    int m_nMode = kNone;

protected:
    // Hidden (also by closing its floating frame): the windows are told.
    void hideEvent(QHideEvent* event) override;

private:
    void ShowValue();

    CSliderBarOwner* m_pMainFrame = nullptr;
    QSlider* m_wndSlider = nullptr;
    QLabel* m_wndValue = nullptr;
    bool m_bSettingRange = false;
};
