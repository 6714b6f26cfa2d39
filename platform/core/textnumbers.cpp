/*
 * Formats printf-style text and parses numbers with std::to_chars and std::from_chars, so the
 * output and the accepted text do not depend on the C locale. Format hands its arguments to
 * FormatV, which reads each conversion into a Spec, takes its argument at the size the length
 * modifier names, and passes it to FormatInteger, FormatFloating or straight to Pad; all of them
 * append to one output string. ParseInt, ParseFloat and ParseDouble skip leading blanks and return
 * the offset just past the number, or 0 with `out` unchanged when no valid number starts there.
 */
#include "textnumbers.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <system_error>

namespace platform {
namespace {

// The flags, width and precision of one conversion; precision -1 means none was given, and 0 comes
// from a bare '.'.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
};

// Pads `body` (sign and digits already joined) to the width; zero padding goes after
// the sign or "0x" prefix.
void Pad(std::string& out, const Spec& spec, std::string_view prefix, std::string_view digits, bool zeroAllowed)
{
    const std::size_t len = prefix.size() + digits.size();
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t fill = width > len ? width - len : 0;
    if (spec.left) {
        out.append(prefix);
        out.append(digits);
        out.append(fill, ' ');
    } else if (spec.zero && zeroAllowed) {
        out.append(prefix);
        out.append(fill, '0');
        out.append(digits);
    } else {
        out.append(fill, ' ');
        out.append(prefix);
        out.append(digits);
    }
}

// `magnitude` is the absolute value; `negative` only affects the sign prefix, which only 'd' and
// 'i' get.
void FormatInteger(std::string& out, const Spec& spec, char conv, bool negative, std::uintmax_t magnitude)
{
    int base = 10;
    if (conv == 'x' || conv == 'X')
        base = 16;
    else if (conv == 'o')
        base = 8;
    char buf[80];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, base);
    std::string digits(buf, res.ptr);
    if (conv == 'X')
        for (char& c : digits)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    // As in C, precision 0 with value 0 prints no digits, and a larger precision left-pads with
    // zeros, e.g. %.4x of 0xab gives "00ab".
    if (spec.precision >= 0) {
        if (spec.precision == 0 && magnitude == 0)
            digits.clear();
        else if (digits.size() < static_cast<std::size_t>(spec.precision))
            digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    }
    std::string prefix;
    if (conv == 'd' || conv == 'i') {
        if (negative)
            prefix = "-";
        else if (spec.plus)
            prefix = "+";
        else if (spec.space)
            prefix = " ";
    } else if (spec.alt && conv == 'o') {
        // "#o" makes the first digit a zero, also for the value 0 at precision 0.
        if (digits.empty() || digits[0] != '0')
            prefix = "0";
    } else if (spec.alt && magnitude != 0) {
        if (conv == 'x')
            prefix = "0x";
        else if (conv == 'X')
            prefix = "0X";
    }
    // A given precision turns off the '0' flag, as C does: %08.3d of 5 pads with spaces to "
    // 005".
    Pad(out, spec, prefix, digits, spec.precision < 0);
}

// `conv` is one of f F e E g G; the upper-case forms are formatted in lower case and then
// upper-cased, NaN and infinity included.
void FormatFloating(std::string& out, const Spec& spec, char conv, double value)
{
    const bool upper = conv == 'F' || conv == 'E' || conv == 'G';
    const char lower = static_cast<char>(upper ? conv - 'A' + 'a' : conv);
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    // signbit, unlike value < 0, also marks -0.0, so %.1f of -0.0 prints "-0.0".
    const bool negative = std::signbit(value);
    const double magnitude = negative ? -value : value;

    char buf[400];
    std::string digits;
    // Only NaN compares unequal to itself.
    if (value != value) {
        digits = "nan";
    } else if (magnitude > 1.7976931348623157e308) {
        digits = "inf";
    } else {
        std::chars_format fmt = std::chars_format::fixed;
        if (lower == 'e')
            fmt = std::chars_format::scientific;
        else if (lower == 'g')
            fmt = std::chars_format::general;
        // %g with precision 0 means 1 significant digit, as in C.
        const int p = (lower == 'g' && precision == 0) ? 1 : precision;
        // to_chars in a given format and precision writes what printf does in the C locale; 400
        // bytes hold the 309 integer digits of the largest double in fixed format plus a moderate
        // precision.
        auto res = std::to_chars(buf, buf + sizeof buf, magnitude, fmt, p);
        if (res.ec != std::errc{}) {
            // Only a precision too long for the buffer gets here.
            digits = "inf";
        } else {
            digits.assign(buf, res.ptr);
        }
        if (spec.alt) {
            // "#" forces a decimal point (trailing zeros of %#g are not kept).
            if (digits.find('.') == std::string::npos) {
                const std::size_t e = digits.find('e');
                if (e == std::string::npos)
                    digits += '.';
                else
                    digits.insert(digits.begin() + static_cast<std::ptrdiff_t>(e), '.');
            }
        }
    }
    if (upper)
        for (char& c : digits)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    std::string prefix;
    if (negative)
        prefix = "-";
    else if (spec.plus)
        prefix = "+";
    else if (spec.space)
        prefix = " ";
    // Zero padding is kept for finite numbers only; "nan" and "inf" are padded with spaces.
    const bool finite = value == value && magnitude <= 1.7976931348623157e308;
    Pad(out, spec, prefix, digits, finite);
}

// A format that ends inside a conversion stops the output there, through the '\0' case; every
// other character is copied.
void FormatV(std::string& out, const char* format, va_list args)
{
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // A '%' at the very end leaves `p` on the terminator, which falls through the parsing
        // below to the '\0' case.
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        Spec spec;
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '+')
                spec.plus = true;
            else if (*p == ' ')
                spec.space = true;
            else if (*p == '#')
                spec.alt = true;
            else if (*p == '0')
                spec.zero = true;
            else
                break;
        }
        if (*p == '*') {
            spec.width = va_arg(args, int);
            // A negative '*' width means the '-' flag with the absolute width; INT_MIN has no
            // positive counterpart and is clamped to INT_MAX.
            if (spec.width < 0) {
                spec.left = true;
                spec.width = spec.width == INT_MIN ? INT_MAX : -spec.width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                spec.width = spec.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            spec.precision = 0;
            if (*p == '*') {
                spec.precision = va_arg(args, int);
                // A negative '*' precision counts as none given.
                if (spec.precision < 0)
                    spec.precision = -1;
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    spec.precision = spec.precision * 10 + (*p++ - '0');
            }
        }
        // The length modifier decides which type va_arg reads; reading the wrong size would
        // misalign every later argument.
        enum { kInt, kChar, kShort, kLong, kLongLong, kSize } length = kInt;
        if (p[0] == 'h' && p[1] == 'h') {
            length = kChar;
            p += 2;
        } else if (p[0] == 'h') {
            length = kShort;
            ++p;
        } else if (p[0] == 'l' && p[1] == 'l') {
            length = kLongLong;
            p += 2;
        } else if (p[0] == 'l') {
            length = kLong;
            ++p;
        } else if (p[0] == 'z' || p[0] == 'j' || p[0] == 't') {
            length = kSize;
            ++p;
        } else if (p[0] == 'L') {
            ++p;  // long double is not used: treated as double
        }
        const char conv = *p;
        switch (conv) {
        case 'd':
        case 'i': {
            long long v = 0;
            switch (length) {
            case kChar: v = static_cast<signed char>(va_arg(args, int)); break;
            case kShort: v = static_cast<short>(va_arg(args, int)); break;
            case kLong: v = va_arg(args, long); break;
            case kLongLong: v = va_arg(args, long long); break;
            // z, j and t all read a pointer-sized value: signed conversions take ptrdiff_t,
            // unsigned ones size_t.
            case kSize: v = static_cast<long long>(va_arg(args, std::ptrdiff_t)); break;
            default: v = va_arg(args, int); break;
            }
            const bool negative = v < 0;
            // Negating in unsigned arithmetic handles LLONG_MIN, whose magnitude
            // 9223372036854775808 does not fit in long long.
            const std::uintmax_t magnitude =
                negative ? static_cast<std::uintmax_t>(0) - static_cast<std::uintmax_t>(v) : static_cast<std::uintmax_t>(v);
            FormatInteger(out, spec, conv, negative, magnitude);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            std::uintmax_t v = 0;
            switch (length) {
            case kChar: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case kShort: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case kLong: v = va_arg(args, unsigned long); break;
            case kLongLong: v = va_arg(args, unsigned long long); break;
            case kSize: v = va_arg(args, std::size_t); break;
            default: v = va_arg(args, unsigned); break;
            }
            FormatInteger(out, spec, conv, false, v);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            // float arguments arrive promoted to double through the varargs.
            FormatFloating(out, spec, conv, va_arg(args, double));
            break;
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            Pad(out, spec, {}, std::string_view(&c, 1), false);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            // A null string prints as "(null)" instead of being read.
            std::string_view text = s ? std::string_view(s) : std::string_view("(null)");
            if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
                text = text.substr(0, static_cast<std::size_t>(spec.precision));
            Pad(out, spec, {}, text, false);
            break;
        }
        // Returning here keeps the outer loop's ++p from stepping past the terminator.
        case '\0':
            return;
        default:
            // An unknown conversion is copied as it stands.
            out += '%';
            out += conv;
            break;
        }
    }
}

// Returns the count of leading blanks, which is also the index of the first non-blank byte.
std::size_t SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// Finds the extent of a decimal floating-point number at text[pos]: sign, digits,
// fraction, exponent. Returns the end, or pos when there is no number.
std::size_t ScanDecimal(std::string_view text, std::size_t pos)
{
    std::size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // At least one digit is needed before or after the point: ".5" and "5." are numbers, "." and
    // "-" are not.
    if (digits == 0)
        return pos;
    // The exponent is taken only with digits after it, so "1e" or "2e+" end before the 'e'.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    return i;
}

// Accepts decimal notation only, as ScanDecimal finds it; "inf", "nan" and hexadecimal are
// rejected.
template <typename T>
std::size_t ParseReal(std::string_view text, T& out)
{
    const std::size_t start = SkipBlanks(text);
    const std::size_t end = ScanDecimal(text, start);
    if (end == start)
        return 0;
    std::size_t first = start;
    if (text[first] == '+')
        ++first;  // from_chars takes no plus sign
    T value{};
    // The text is cut at `end` first, so from_chars must use all of it; a value out of the type's
    // range makes it report an error, and `out` stays as it was.
    const auto res = std::from_chars(text.data() + first, text.data() + end, value, std::chars_format::general);
    if (res.ec != std::errc{} || res.ptr != text.data() + end)
        return 0;
    out = value;
    return end;
}

}  // namespace

// Arguments must match the conversions in type, as for printf.
std::string Format(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    FormatV(out, format, args);
    va_end(args);
    return out;
}

// Writes a float as %g with six significant digits does, for text that must match other stream
// output byte for byte.
std::string FormatStreamFloat(float value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::general, 6);
    std::string text(buf, res.ptr);
    // The Windows runtime writes at least three exponent digits.
    const std::size_t e = text.find('e');
    // For "1e+05", e is 1 and two exponent digits follow the sign, so one '0' is inserted at index
    // 3, giving "1e+005".
    if (e != std::string::npos && e + 2 < text.size()) {
        const std::size_t digits = text.size() - (e + 2);
        if (digits < 3)
            text.insert(e + 2, 3 - digits, '0');
    }
    return text;
}

// The returned end counts from the start of `text`, leading blanks included, so it is never 0 for
// a number that was read.
std::size_t ParseInt(std::string_view text, int& out)
{
    const std::size_t start = SkipBlanks(text);
    std::size_t i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsStart = i;
    long long value = 0;
    // Once the magnitude passes 2147483648 (that of INT_MIN) accumulation stops, so long digit
    // strings cannot overflow long long; the digits are still scanned and the result is a failure.
    bool overflow = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (!overflow) {
            value = value * 10 + (text[i] - '0');
            if (value > 2147483648LL)
                overflow = true;
        }
        ++i;
    }
    if (i == digitsStart)
        return 0;
    if (negative)
        value = -value;
    // "2147483648" keeps its magnitude without the overflow flag and is rejected here as above
    // INT_MAX; "-2147483648" passes as INT_MIN.
    if (overflow || value > INT_MAX || value < INT_MIN)
        return 0;
    out = static_cast<int>(value);
    return i;
}

std::size_t ParseFloat(std::string_view text, float& out)
{
    return ParseReal(text, out);
}

std::size_t ParseDouble(std::string_view text, double& out)
{
    return ParseReal(text, out);
}

// Returns +0.0 when `value` would print at `decimals` places as zero, so a tiny negative does not
// show as "-0.000".
double WithoutNegativeZero(double value, int decimals)
{
    // printf rounds half to even on the exact binary value; comparing the text is exact.
    const std::string text = Format("%.*f", decimals, value);
    // Only signs, zeros and points in the text mean zero: -0.0004 at three decimals gives "-0.000"
    // and returns 0.0, while -0.0006 gives "-0.001" and is kept.
    return text.find_first_not_of("-0.") == std::string::npos ? 0.0 : value;
}

// The same six characters isspace accepts in the C locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Only bytes a to z change, so UTF-8 sequences pass through unchanged.
std::string ToUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Returns a view into `text`, valid only while `text`'s storage lives; all-blank text gives an
// empty view.
std::string_view TrimBlanks(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

}  // namespace platform
