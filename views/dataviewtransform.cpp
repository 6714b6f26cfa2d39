/*
 * Converts between data-view pixels and (row, display trace, sample), and sizes the data area for
 * a client. toScreen and fromScreen are inverses over the strips. Along x they step one trace per
 * pixel, and along y they step through rows of StripHeight pixels each. ComputeDataRect builds a
 * fresh transform for each layout and pulls the caller's scroll position back, so both conversions
 * then work on its result.
 */
#include "dataviewtransform.h"

#include <algorithm>

QPointF DataViewTransform::toScreen(int row, double displayTrace, double sample) const
{
    return QPointF(marginX + (displayTrace - firstTrace),
                   marginY + static_cast<double>(row) * StripHeight() + (sample - firstSample));
}

DataViewTransform::Hit DataViewTransform::fromScreen(QPoint point) const
{
    Hit hit;
    const int h = StripHeight();
    // The point is widened to 64 bits before the margin is subtracted, so coordinates near the int
    // limits cannot overflow.
    const std::int64_t x = static_cast<std::int64_t>(point.x()) - marginX;
    const std::int64_t y = static_cast<std::int64_t>(point.y()) - marginY;
    hit.displayTrace = firstTrace + x;
    // Without a strip height, y cannot be split into rows: the hit keeps row -1 and inside false,
    // and the sample is simply offset.
    if (h < 1) {
        hit.sample = firstSample + y;
        return hit;
    }
    // Floor division so that points above the area get a negative row.
    std::int64_t row = y >= 0 ? y / h : -((-y + h - 1) / h);
    hit.row = static_cast<int>(std::clamp<std::int64_t>(row, -1, rows));
    hit.sample = firstSample + (y - row * h);
    hit.inside = x >= 0 && x < width && row >= 0 && row < rows;
    // Any point above or below the strips gets row -1. A point beside the strips keeps its row but
    // is not inside.
    if (!hit.inside && (row < 0 || row >= rows))
        hit.row = -1;
    return hit;
}

DataViewTransform ComputeDataRect(int clientWidth, int clientHeight, const std::vector<DataRowExtent>& rows,
                                  int samples0, int& firstTrace, int& firstSample, bool* clamped, int marginX,
                                  int rightMargin)
{
    DataViewTransform t;
    t.rows = static_cast<int>(rows.size());
    // An extra left margin both shifts the area and narrows it, while an extra right margin only
    // narrows it. For example, marginX 80 and rightMargin 90 give marginX 80 and width clientWidth
    // - 120 - 50.
    const int extraMargin = std::max(marginX - t.marginX, 0) + std::max(rightMargin - 70, 0);
    t.marginX += std::max(marginX - t.marginX, 0);
    std::int64_t width = static_cast<std::int64_t>(clientWidth) - 120 - extraMargin;
    std::int64_t height = static_cast<std::int64_t>(clientHeight) - 100;
    if (clamped)
        *clamped = false;
    if (rows.empty() || samples0 <= 0) {
        t.width = static_cast<int>(std::max<std::int64_t>(width, 0));
        t.height = static_cast<int>(std::max<std::int64_t>(height, 0));
        t.firstTrace = firstTrace;
        t.firstSample = firstSample;
        return t;
    }

    std::int64_t longest = 0;
    for (const DataRowExtent& r : rows)
        longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(r.traces) - r.offset);
    // g is the number of traces left from the scroll position. Example: longest 1000, width 600,
    // firstTrace 700 gives g = 300 < 600 < 1000, so firstTrace becomes 400 and g becomes 600. When
    // all the data fits, the position is left alone.
    std::int64_t g = longest - firstTrace;
    if (g < width && width < longest) {
        firstTrace = static_cast<int>(std::max<std::int64_t>(0, longest - width));
        g = longest - firstTrace;
        if (clamped)
            *clamped = true;
    }
    const std::int64_t n = t.rows;
    // m is the height all rows together would take from firstSample down.
    std::int64_t m = n * (samples0 - static_cast<std::int64_t>(firstSample));
    if (m < height) {
        // Example: n = 2, samples0 = 512, firstSample = 400, height = 300 gives m = 224, so
        // firstSample becomes 324 and m becomes 376.
        firstSample = static_cast<int>(std::clamp<std::int64_t>(m + firstSample - height, 0, samples0));
        m = n * (samples0 - static_cast<std::int64_t>(firstSample));
        if (clamped)
            *clamped = true;
    }
    // A position past the data gives an empty area, never a negative one.
    t.width = static_cast<int>(std::max<std::int64_t>(std::min(width, g), 0));
    t.height = static_cast<int>(std::max<std::int64_t>(std::min(height, m), 0));
    t.firstTrace = firstTrace;
    t.firstSample = firstSample;
    return t;
}
