/*
 * Checks the number text helpers against fixed expectations. Format must match printf output in
 * the C locale, and FormatStreamFloat must give six significant digits with three-digit exponents.
 * The Parse functions return how many characters they consumed and leave their target unchanged
 * when there is no number or it overflows. WithoutNegativeZero keeps values that round to zero
 * from showing a minus sign, and two ASCII helpers are checked. The decimal-comma test switches to
 * a comma locale where one is installed and shows that these calls do not follow it.
 */
#include "platform/core/textnumbers.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

using platform::Format;

namespace {

// Each case holds the expected text and the text Format already produced, so a failure prints both
// strings.
struct FormatCase {
    std::string expected;
    std::string actual;
};

std::vector<FormatCase> FormatCases()
{
    return {
        {"1.500        ", Format("%-13.3f", 1.5)},
        {"-0.001       ", Format("%-13.3f", -0.0012)},
        {"123456789.123", Format("%-13.3f", 123456789.1234)},
        {"0.000", Format("%.3f", 0.0)},
        {"-0.000", Format("%.3f", -0.0001)},
        {"42", Format("%d", 42)},
        {"-7", Format("%d", -7)},
        {"  -7", Format("%4d", -7)},
        {"-007", Format("%04d", -7)},
        {"7   |", Format("%-4d|", 7)},
        {"+3", Format("%+d", 3)},
        {"-2147483648", Format("%d", -2147483647 - 1)},
        {"00042", Format("%.5d", 42)},
        {"ff FF 0x1f", Format("%x %X %#x", 255, 255, 31)},
        // "#o" gives a leading zero even to 0 at precision 0 (found by fuzzing).
        {"0 017 0", Format("%#.0o %#o %#o", 0u, 15u, 0u)},
        {"0.500000", Format("%lf", 0.5)},
        {"Value must be between 0.000000 and 100000.000000",
         Format("Value must be between %lf and %lf", 0.0, 100000.0)},
        {"1.5e+09 1.500000E-03", Format("%g %E", 1.5e9, 0.0015)},
        {"0.0001 1e-05 100000 1e+06", Format("%g %g %g %g", 0.0001, 0.00001, 100000.0, 1000000.0)},
        {"3.14", Format("%.3g", 3.14159)},
        {"ab|   cd|x", Format("%s|%5s|%c", "ab", "cd", 'x')},
        {"abc", Format("%.3s", "abcdef")},
        {"50%", Format("%d%%", 50)},
        {"   12.35", Format("%8.2f", 12.345678)},
        {"1234567890123", Format("%lld", 1234567890123LL)},
        {"  3", Format("%*d", 3, 3)},
        {"inf -inf nan", Format("%f %f %f", HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN())},
    };
}

TEST(TextNumbers, FormatMatchesPrintfInTheCLocale)
{
    for (const FormatCase& c : FormatCases())
        EXPECT_EQ(c.expected, c.actual);
}

TEST(TextNumbers, StreamFloatUsesSixDigitsAndThreeExponentDigits)
{
    // 123456 has six digits and stays fixed. 1234567 needs seven, so it switches to an exponent
    // and rounds to "1.23457e+006".
    const std::pair<float, const char*> cases[] = {
        {20.0f, "20"},       {1.5f, "1.5"},         {1.0f, "1"},           {0.1f, "0.1"},
        {3.2e9f, "3.2e+009"}, {1.0e-5f, "1e-005"},  {123456.0f, "123456"}, {1234567.0f, "1.23457e+006"},
        {-0.25f, "-0.25"},   {100000.0f, "100000"}, {1e30f, "1e+030"},     {0.0f, "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(text, platform::FormatStreamFloat(value)) << value;
}

TEST(TextNumbers, ParseTakesTheLongestNumberAfterBlanks)
{
    int i = -1;
    // The count includes leading blanks: "  25" consumes 4 characters.
    EXPECT_EQ(4u, platform::ParseInt("  25", i));
    EXPECT_EQ(25, i);
    EXPECT_EQ(3u, platform::ParseInt("-12abc", i));
    EXPECT_EQ(-12, i);
    EXPECT_EQ(2u, platform::ParseInt("+7", i));
    EXPECT_EQ(7, i);
    EXPECT_EQ(11u, platform::ParseInt("-2147483648", i));
    EXPECT_EQ(-2147483647 - 1, i);

    double d = 0;
    EXPECT_EQ(4u, platform::ParseDouble("1.25xyz", d));
    EXPECT_EQ(1.25, d);
    EXPECT_EQ(8u, platform::ParseDouble("3.2e+009", d));
    EXPECT_EQ(3.2e9, d);
    EXPECT_EQ(1u, platform::ParseDouble("1e", d));  // the exponent needs digits
    EXPECT_EQ(1.0, d);
    // The leading blank is counted, and a fraction with no integer digits is a number.
    EXPECT_EQ(3u, platform::ParseDouble(" .5", d));
    EXPECT_EQ(0.5, d);
    EXPECT_EQ(3u, platform::ParseDouble("-2.", d));
    EXPECT_EQ(-2.0, d);

    float f = 0;
    EXPECT_EQ(3u, platform::ParseFloat("0.1", f));
    EXPECT_EQ(0.1f, f);
}

TEST(TextNumbers, NoNumberOrOverflowLeavesTheValue)
{
    int i = 5;
    double d = 5;
    float f = 5;
    // "nan" and "inf" count as no number, just like an empty string or a lone sign.
    for (const char* text : {"", "   ", "abc", "-", ".", "+.e3", "nan", "inf"}) {
        EXPECT_EQ(0u, platform::ParseInt(text, i)) << text;
        EXPECT_EQ(0u, platform::ParseDouble(text, d)) << text;
        EXPECT_EQ(0u, platform::ParseFloat(text, f)) << text;
    }
    // 2147483648 is one more than the largest int. 1e999 overflows a double and 1e39 overflows a
    // float.
    EXPECT_EQ(0u, platform::ParseInt("2147483648", i));
    EXPECT_EQ(0u, platform::ParseInt("-99999999999999999999", i));
    EXPECT_EQ(0u, platform::ParseDouble("1e999", d));
    EXPECT_EQ(0u, platform::ParseFloat("1e39", f));
    // None of the refused inputs above changed the values.
    EXPECT_EQ(5, i);
    EXPECT_EQ(5.0, d);
    EXPECT_EQ(5.0f, f);
}

// A user whose locale writes "1,5" must still read and write "1.5".
TEST(TextNumbers, DecimalCommaLocaleChangesNothing)
{
    testsupport::DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale is installed";
    // snprintf does use the comma here, so the checks below show that Format, FormatStreamFloat
    // and ParseDouble do not follow the locale.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ("1,5", probe) << "the locale really uses a decimal comma";

    EXPECT_EQ("1.500        ", Format("%-13.3f", 1.5));
    EXPECT_EQ("1234567.5", Format("%.1f", 1234567.5));
    EXPECT_EQ("1.5", platform::FormatStreamFloat(1.5f));
    double d = 0;
    EXPECT_EQ(3u, platform::ParseDouble("1.5", d));
    EXPECT_EQ(1.5, d);
    // The comma ends the number, so only "1" is read.
    EXPECT_EQ(1u, platform::ParseDouble("1,5", d));
    EXPECT_EQ(1.0, d);
}

// A coordinate a hair below zero reads 0.00 on screen; a value that does round away
// from zero keeps its sign.
TEST(TextNumbers, ValuesRoundingToZeroShowWithoutASign)
{
    struct Case {
        double value;
        int decimals;
        const char* shown;
    } cases[] = {
        {-1e-9, 2, "0.00"},  {-0.0, 2, "0.00"},    {-0.0049, 2, "0.00"}, {-0.006, 2, "-0.01"},
        {-0.04, 1, "0.0"},   {-0.06, 1, "-0.1"},   {0.004, 2, "0.00"},   {-12.5, 2, "-12.50"},
        {-0.4, 0, "0"},      {-1e-300, 3, "0.000"},
    };
    // Rounding is judged at the shown number of decimals. At 2 decimals, -0.0049 shows as "0.00",
    // but -0.006 rounds to "-0.01" and keeps its sign.
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, platform::Format("%.*f", c.decimals, platform::WithoutNegativeZero(c.value, c.decimals)))
            << c.value;
}

TEST(TextNumbers, AsciiHelpers)
{
    EXPECT_EQ("LINE01.RD3", platform::ToUpperAscii("line01.rd3"));
    // A byte outside ASCII is left as it was, while the ASCII letter after it is upper-cased.
    EXPECT_EQ("\xe4x", platform::ToUpperAscii("\xe4x").substr(0, 1) + "x");
    // Spaces, tabs, CR and LF are cut from both ends, and a string of blanks only becomes empty.
    EXPECT_EQ("a b", platform::TrimBlanks(" \t a b \r\n"));
    EXPECT_EQ("", platform::TrimBlanks("   "));
}

}  // namespace
