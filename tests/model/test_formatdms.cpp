// Degrees, minutes and seconds of GPS positions, as the site map and the marker dialog show them.

#include "model/formatdms.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FormatDMS, DegreesMinutesSecondsAndTenths)
{
    const struct {
        double value;  // degrees x 100000
        const char* text;
    } cases[] = {
        {1340000.0, "13\xC2\xB0" "24'00.0''"},
        {5991000.0, "59\xC2\xB0" "54'35.9''"},  // 35.99999.. seconds, truncated
        {1075005.0, "10\xC2\xB0" "45'00.1''"},
        {-50000.0, "-0\xC2\xB0" "30'00.0''"},  // between -1 and 0 the sign stays
        {-1340000.0, "-13\xC2\xB0" "24'00.0''"},
        {0.0, "0\xC2\xB0" "00'00.0''"},
        {std::numeric_limits<double>::quiet_NaN(), "?"},
        {1e20, "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDMS(c.value), c.text) << c.value;
    double degrees = 0.0;
    FormatDMS(1340000.0, &degrees);
    EXPECT_DOUBLE_EQ(degrees, 13.4);
}

}  // namespace
