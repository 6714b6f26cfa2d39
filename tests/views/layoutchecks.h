#pragma once

// Checks of what stands around a drawing: texts and marks that must neither overlap
// nor leave the room they were given.

#include <QRect>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace layoutchecks {

// No two boxes come nearer than `gap` pixels (1: they neither overlap nor touch), and
// each lies inside `room` (an empty room: anywhere).
inline void ExpectApart(const std::vector<QRect>& boxes, const QRect& room, int gap = 1)
{
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRect& a = boxes[i];
        EXPECT_FALSE(a.isEmpty()) << "box " << i;
        if (!room.isEmpty())
            EXPECT_TRUE(room.contains(a)) << "box " << i << " at " << a.x() << "," << a.y() << " size " << a.width()
                                          << "x" << a.height() << " leaves the room";
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(a.adjusted(-gap, -gap, gap, gap).intersects(boxes[j]))
                << "boxes " << i << " (" << a.x() << "," << a.y() << " " << a.width() << "x" << a.height() << ") and "
                << j << " (" << boxes[j].x() << "," << boxes[j].y() << " " << boxes[j].width() << "x"
                << boxes[j].height() << ") come nearer than " << gap;
    }
}

// Whether any box, grown by `margin`, holds the point.
inline bool InAnyBox(const std::vector<QRect>& boxes, QPoint p, int margin = 0)
{
    for (const QRect& b : boxes)
        if (b.adjusted(-margin, -margin, margin, margin).contains(p))
            return true;
    return false;
}

}  // namespace layoutchecks
