#pragma once

// One GPS fix of a coordinate file: the trace it belongs to (numbered from 1, as the
// file stores it) and its position in degrees (north and east positive) and metres.
struct CCoord {
    int trace = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
};
static_assert(sizeof(CCoord) == 32);
