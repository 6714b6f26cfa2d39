#pragma once

#include "platform/core/platformapi.h"

#include <cstdint>

class QScrollBar;

namespace platform {

// Shows a range of positions of any width on a toolkit scroll bar. The toolkit computes
// a bar's maximum - minimum + page in int and unsigned and divides by it, so a range too
// wide for that is shown in coarser steps: one step of the bar is a unit of several
// positions. A range that fits keeps a unit of 1, the bar then holds the positions
// themselves. Positions are ints, those of the first visible unit as the bar's value is.
class PLATFORM_API ScrollBarScale {
public:
    // The most a bar spans (maximum - minimum + page), well inside the toolkit's int.
    static constexpr std::int64_t kMaxSpan = std::int64_t{1} << 30;

    explicit ScrollBarScale(QScrollBar* bar) : m_bar(bar) {}

    // The range of positions [minimum, maximum] (maximum below minimum counts as
    // minimum), the page and the single step in positions (at least 1 each).
    void SetRange(int minimum, int maximum, std::int64_t page, std::int64_t step);
    // The bar's value, and only its thumb, at a position (one outside the range at its end).
    void SetValue(int position);
    void ShowSliderPosition(int position);
    // Where the thumb stands, in positions; the bar's ends are the range's own ends.
    int SliderPosition() const;

    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    // Positions per step of the bar.
    std::int64_t Unit() const { return m_unit; }

private:
    int ToBar(int position) const;

    QScrollBar* m_bar;
    int m_minimum = 0;
    int m_maximum = 0;
    std::int64_t m_unit = 1;
};

}  // namespace platform
