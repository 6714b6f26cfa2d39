/*
 * Maps int positions onto a QScrollBar by dividing them by a unit that SetRange chooses, so that
 * the bar's maximum - minimum + page stays within kMaxSpan. SetValue and ShowSliderPosition go
 * through ToBar, and SliderPosition multiplies back.
 */
#include "platform/gui/scrollbarscale.h"

#include <QScrollBar>

#include <algorithm>

namespace platform {

namespace {

// Division rounding toward minus infinity: it keeps the order of positions below zero.
std::int64_t FloorDiv(std::int64_t v, std::int64_t d)
{
    const std::int64_t q = v / d;
    // For -5 over 2, q is -2 and the remainder is nonzero, which gives -3.
    return (v % d != 0 && v < 0) ? q - 1 : q;
}

}  // namespace

void ScrollBarScale::SetRange(int minimum, int maximum, std::int64_t page, std::int64_t step)
{
    constexpr std::int64_t kMaxStep = std::int64_t{1} << 32;
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    page = std::clamp<std::int64_t>(page, 1, kMaxStep);
    step = std::clamp<std::int64_t>(step, 1, kMaxStep);
    const std::int64_t span = static_cast<std::int64_t>(m_maximum) - m_minimum + page;
    // Ceiling division: for 0..2147483647 with page 1 the span is 2^31, which gives a unit of 2.
    m_unit = span > kMaxSpan ? (span + kMaxSpan - 1) / kMaxSpan : 1;
    m_bar->setRange(ToBar(m_minimum), ToBar(m_maximum));
    m_bar->setPageStep(static_cast<int>(std::max<std::int64_t>(page / m_unit, 1)));
    m_bar->setSingleStep(static_cast<int>(std::max<std::int64_t>(step / m_unit, 1)));
}

void ScrollBarScale::SetValue(int position)
{
    m_bar->setValue(ToBar(position));
}

void ScrollBarScale::ShowSliderPosition(int position)
{
    m_bar->setSliderPosition(ToBar(position));
}

int ScrollBarScale::SliderPosition() const
{
    const int at = m_bar->sliderPosition();
    // Needed because the bar's ends times the unit can fall short: with a unit of 2, 1073741823 *
    // 2 is one below the maximum.
    if (at >= m_bar->maximum())
        return m_maximum;
    if (at <= m_bar->minimum())
        return m_minimum;
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(at) * m_unit, m_minimum, m_maximum));
}

int ScrollBarScale::ToBar(int position) const
{
    return static_cast<int>(FloorDiv(std::clamp(position, m_minimum, m_maximum), m_unit));
}

}  // namespace platform
