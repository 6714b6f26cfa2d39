#pragma once

struct HyperbolaInfo;

// The view whose hyperbola overlay the slider bar edits (the data view implements it).
class CSliderBarView {
public:
    // The overlay's record, or null while the overlay is off.
    virtual HyperbolaInfo* GetHyperbola() const = 0;
    // After the record changed: its clip is repainted and the hyperbola drawn again.
    virtual void RedrawEditedHyperbola() = 0;

protected:
    ~CSliderBarView() = default;
};
