// Locale-free number reading and writing: every number of every file goes through it.
// Reading any text ends within the text and takes a number only where one stands; a
// number written by the formatter reads back as itself (ints, doubles at full
// precision) or as a value that writes the same text again (the fixed columns and the
// stream float). The formatter itself writes what the C library writes in the C locale.

#include "fuzzsupport.h"

#include "platform/core/textnumbers.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckReading(std::string_view text)
{
    int i = 0;
    const std::size_t usedInt = platform::ParseInt(text, i);
    FUZZ_CHECK(usedInt <= text.size());
    if (usedInt > 0) {
        // The number stands on its own: what was taken reads the same alone, and the
        // value writes back as a number that reads as itself.
        int again = 0;
        FUZZ_CHECK(platform::ParseInt(text.substr(0, usedInt), again) == usedInt && again == i);
        const std::string written = platform::Format("%d", i);
        FUZZ_CHECK(platform::ParseInt(written, again) == written.size() && again == i);
    }

    double d = 0.0;
    const std::size_t usedDouble = platform::ParseDouble(text, d);
    FUZZ_CHECK(usedDouble <= text.size());
    if (usedDouble > 0) {
        FUZZ_CHECK(std::isfinite(d));
        double again = 0.0;
        FUZZ_CHECK(platform::ParseDouble(text.substr(0, usedDouble), again) == usedDouble && SameBits(again, d));
        const std::string exact = platform::Format("%.17g", d);
        FUZZ_CHECK(platform::ParseDouble(exact, again) == exact.size() && SameBits(again, d));
        // "%-13.3f", as the survey files are written: the value read back writes the
        // same text again.
        const std::string column = platform::Format("%-13.3f", d);
        FUZZ_CHECK(platform::ParseDouble(column, again) > 0);
        FUZZ_CHECK(platform::Format("%-13.3f", again) == column);
    }

    float f = 0.0f;
    const std::size_t usedFloat = platform::ParseFloat(text, f);
    FUZZ_CHECK(usedFloat <= text.size());
    if (usedFloat > 0) {
        FUZZ_CHECK(std::isfinite(f));
        const std::string stream = platform::FormatStreamFloat(f);
        float again = 0.0f;
        FUZZ_CHECK(platform::ParseFloat(stream, again) == stream.size());
        FUZZ_CHECK(platform::FormatStreamFloat(again) == stream);
    }

    const std::string_view trimmed = platform::TrimBlanks(text);
    FUZZ_CHECK(trimmed.size() <= text.size());
    FUZZ_CHECK(trimmed.empty() || (!platform::IsBlank(trimmed.front()) && !platform::IsBlank(trimmed.back())));
    FUZZ_CHECK(platform::ToUpperAscii(text).size() == text.size());
}

// The C library's text for one conversion, however long.
template <typename T>
std::string CFormat(const char* spec, T value)
{
    const int length = std::snprintf(nullptr, 0, spec, value);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, spec, value);
    return text;
}

// One conversion built from the input's bytes, written by the formatter and by the C
// library; both must agree. The width and precision stay small: a format is the
// program's own text, never a file's.
void CheckFormatting(const std::uint8_t* data, std::size_t size)
{
    if (size < 12)
        return;
    static const char kConversions[] = "dioxXucsfFeEgG";
    const char conv = kConversions[data[0] % (sizeof kConversions - 1)];
    std::string spec = "%";
    const std::uint8_t flags = data[1];
    if (flags & 1)
        spec += '-';
    if (flags & 2)
        spec += '+';
    if (flags & 4)
        spec += ' ';
    if ((flags & 8) && conv != 'g' && conv != 'G')  // "#g" keeps no trailing zeros here, on purpose
        spec += '#';
    if (flags & 16)
        spec += '0';
    if (flags & 32)
        spec += std::to_string(data[2] % 40);
    if (flags & 64)
        spec += "." + std::to_string(data[3] % 40);
    spec += conv;

    std::uint64_t bits = 0;
    std::memcpy(&bits, data + 4, sizeof bits);
    std::string expected;
    std::string actual;
    switch (conv) {
    case 'd':
    case 'i': {
        const int v = static_cast<int>(bits);
        expected = CFormat(spec.c_str(), v);
        actual = platform::Format(spec.c_str(), v);
        break;
    }
    case 'o':
    case 'x':
    case 'X':
    case 'u': {
        const unsigned v = static_cast<unsigned>(bits);
        expected = CFormat(spec.c_str(), v);
        actual = platform::Format(spec.c_str(), v);
        break;
    }
    case 'c': {
        const int v = static_cast<unsigned char>(bits) | 1;  // no NUL: it would end the C text
        expected = CFormat(spec.c_str(), v);
        actual = platform::Format(spec.c_str(), v);
        break;
    }
    case 's': {
        std::string text(reinterpret_cast<const char*>(data + 12), size - 12);
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        expected = CFormat(spec.c_str(), text.c_str());
        actual = platform::Format(spec.c_str(), text.c_str());
        break;
    }
    default: {
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        expected = CFormat(spec.c_str(), v);
        actual = platform::Format(spec.c_str(), v);
        break;
    }
    }
    if (actual != expected) {
        std::fprintf(stderr, "format \"%s\": C library \"%s\", platform \"%s\"\n", spec.c_str(), expected.c_str(),
                     actual.c_str());
        FUZZ_CHECK(actual == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckReading(text);
    CheckFormatting(data, size);
    return 0;
}
