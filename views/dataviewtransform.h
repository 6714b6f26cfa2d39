#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

// Where the data view's strips lie on screen and which display trace and sample each
// pixel shows: pixel column x of the data area is display trace firstTrace + x, pixel
// row y of strip `row` is sample firstSample + y. A plain value; mouse handlers, the
// renderer and printing share it.
class DataViewTransform {
public:
    struct Hit {
        bool inside = false;  // the point lies on a strip's pixels
        int row = -1;
        std::int64_t displayTrace = 0;
        std::int64_t sample = 0;
    };

    int marginX = 50;
    int marginY = 50;
    int width = 0;   // data area, pixels
    int height = 0;
    int rows = 0;    // displayed profiles
    int firstTrace = 0;
    int firstSample = 0;

    // Height of one strip: the data height shared by the rows, the rest left unused.
    int StripHeight() const { return rows > 0 && height > 0 ? height / rows : 0; }
    QRect DataRect() const { return QRect(marginX, marginY, width, height); }

    // Device point of a display trace and sample of a row (may lie outside the area).
    QPointF toScreen(int row, double displayTrace, double sample) const;
    Hit fromScreen(QPoint point) const;
};

// What the data rectangle needs of a displayed row: its trace count and trace offset.
struct DataRowExtent {
    int traces = 0;
    int offset = 0;
};

// The data area of a client of the given size (less 120 pixels across and 100 at the
// bottom for names and scales), shrunk to the data there is and with the scroll
// position pulled back so that no blank area shows where data could. firstTrace and
// firstSample are read and clamped; `clamped` tells whether either was touched. A left
// margin wider than the usual 50 pixels, or a right one wider than the usual 70 (for
// wide axis labels), narrows the area by as much.
DataViewTransform ComputeDataRect(int clientWidth, int clientHeight, const std::vector<DataRowExtent>& rows,
                                  int samples0, int& firstTrace, int& firstSample, bool* clamped = nullptr,
                                  int marginX = 50, int rightMargin = 70);
