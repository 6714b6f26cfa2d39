// Ranges of any width on a toolkit scroll bar: those that fit are the bar's own, wider
// ones go in coarser steps whose ends are still the range's ends.

#include "platform/gui/scrollbarscale.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

std::int64_t Span(const QScrollBar& bar)
{
    return static_cast<std::int64_t>(bar.maximum()) - bar.minimum() + bar.pageStep();
}

}  // namespace

TEST(ScrollBarScale, RangesThatFitAreTheBarsOwn)
{
    QScrollBar bar(Qt::Horizontal);
    platform::ScrollBarScale scale(&bar);
    scale.SetRange(-40, 1520, 480, 10);
    EXPECT_EQ(1, scale.Unit());
    EXPECT_EQ(-40, bar.minimum());
    EXPECT_EQ(1520, bar.maximum());
    EXPECT_EQ(480, bar.pageStep());
    EXPECT_EQ(10, bar.singleStep());
    scale.SetValue(700);
    EXPECT_EQ(700, bar.value());
    bar.setSliderPosition(701);
    EXPECT_EQ(701, scale.SliderPosition());
    // A maximum below the minimum is the minimum; a page or step of 0 is 1.
    scale.SetRange(5, -5, 0, 0);
    EXPECT_EQ(5, bar.minimum());
    EXPECT_EQ(5, bar.maximum());
    EXPECT_EQ(1, bar.pageStep());
    EXPECT_EQ(1, bar.singleStep());
    // One short of the limit still fits.
    scale.SetRange(0, static_cast<int>(platform::ScrollBarScale::kMaxSpan - 100), 100, 10);
    EXPECT_EQ(1, scale.Unit());
}

TEST(ScrollBarScale, WideRangesGoInCoarserStepsToTheirExactEnds)
{
    struct Case {
        const char* name;
        int minimum, maximum;
        std::int64_t page;
    };
    const Case cases[] = {
        {"whole int range", INT_MIN, INT_MAX, 600},
        {"just too wide", 0, static_cast<int>(platform::ScrollBarScale::kMaxSpan), 1},
        {"below zero", INT_MIN, -7, 1},
        {"page of 2^32", -1000, 1000, std::int64_t{1} << 32},
        {"page beyond 2^32", -1000, 1000, std::int64_t{1} << 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollBar bar(Qt::Horizontal);
        platform::ScrollBarScale scale(&bar);
        scale.SetRange(c.minimum, c.maximum, c.page, 10);
        EXPECT_GT(scale.Unit(), 1);
        EXPECT_LE(Span(bar), platform::ScrollBarScale::kMaxSpan + 1);
        EXPECT_GE(bar.pageStep(), 1);
        EXPECT_GE(bar.singleStep(), 1);
        EXPECT_EQ(c.minimum, scale.Minimum());
        EXPECT_EQ(c.maximum, scale.Maximum());

        // The thumb's ends are the range's ends; between them a position of the bar is
        // that many units, in order, inside the range.
        bar.setSliderPosition(bar.maximum());
        EXPECT_EQ(c.maximum, scale.SliderPosition());
        bar.setSliderPosition(bar.minimum());
        EXPECT_EQ(c.minimum, scale.SliderPosition());
        int previous = c.minimum;
        for (int at = bar.minimum() + 1; at < bar.maximum() && at < bar.minimum() + 4; ++at) {
            bar.setSliderPosition(at);
            EXPECT_GT(scale.SliderPosition(), previous);
            EXPECT_LE(scale.SliderPosition(), c.maximum);
            previous = scale.SliderPosition();
        }
        // A position shown and read back is the position within one unit, never past it.
        const int middle = static_cast<int>((static_cast<std::int64_t>(c.minimum) + c.maximum) / 2);
        scale.ShowSliderPosition(middle);
        EXPECT_LE(scale.SliderPosition(), middle);
        EXPECT_GT(static_cast<std::int64_t>(scale.SliderPosition()) + scale.Unit(), middle);
        scale.SetValue(c.maximum);
        EXPECT_EQ(bar.maximum(), bar.value());
        // Positions outside the range stand at its ends.
        scale.SetValue(INT_MIN);
        EXPECT_EQ(bar.minimum(), bar.value());
        scale.SetValue(INT_MAX);
        EXPECT_EQ(bar.maximum(), bar.value());
    }
}
