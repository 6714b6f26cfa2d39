/*
 * Splits a scaled GPS value into degrees, minutes, seconds and tenths, each truncated rather than
 * rounded.
 */
#include "formatdms.h"

#include "gpsprofile.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <cmath>

std::string FormatDMS(double value, double* degrees)
{
    const double v = value / GPS_POSITION_SCALE;
    if (degrees)
        *degrees = v;
    const double a = std::fabs(v);
    if (!std::isfinite(a) || a > 1.0e6)
        return "?";
    // For 150000 (1.5 degrees): d is 1 and t is 1800, giving minutes 30, seconds 00 and tenths 0.
    const double d = std::trunc(a);
    const double t = (a - d) * 3600.0;
    const double s = std::trunc(t);
    const int tenths = std::min(static_cast<int>((t - s) * 10.0), 9);
    const int sec = static_cast<int>(s);
    return platform::Format("%s%d\xC2\xB0%02d'%02d.%d''", v < 0.0 ? "-" : "", static_cast<int>(d), sec / 60, sec % 60,
                            tenths);
}
