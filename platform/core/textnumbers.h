#pragma once

#include "platformapi.h"

#include <cstddef>
#include <string>
#include <string_view>

// Numbers in files never go through the C locale: a user with a decimal comma must
// read and write exactly what a Windows machine with the C locale reads and writes.
namespace platform {

// printf-style formatting in the C locale: flags "-+ #0", width and precision (also
// "*"), length modifiers hh h l ll z j t, conversions d i u o x X c s f F e E g G %.
PLATFORM_API std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A float as the default output stream of the Windows toolchain writes it: general
// notation with six significant digits and a three-digit exponent ("20", "1.5",
// "3.2e+009").
PLATFORM_API std::string FormatStreamFloat(float value);

// Stream-style number reading: blanks are skipped, then the longest number that
// starts there is taken. Each returns the count of characters consumed, including
// the skipped blanks, or 0 when no number stands there or it does not fit the type;
// then `out` is left unchanged.
PLATFORM_API std::size_t ParseInt(std::string_view text, int& out);
PLATFORM_API std::size_t ParseFloat(std::string_view text, float& out);
PLATFORM_API std::size_t ParseDouble(std::string_view text, double& out);

// `value`, or +0 when it rounds to zero at `decimals` places: a value shown to the user
// reads 0.00, never -0.00.
PLATFORM_API double WithoutNegativeZero(double value, int decimals);

// ASCII-only helpers; the C library's versions depend on the locale.
PLATFORM_API bool IsBlank(char c);
PLATFORM_API std::string ToUpperAscii(std::string_view text);
PLATFORM_API std::string_view TrimBlanks(std::string_view text);

}  // namespace platform
