/*
 * Writes and reads the key-value lines of the survey text files. A writer puts the key and its
 * formatted value on one line ended by CR LF and flushes. A reader passes over the key by its
 * length and scans the number's characters straight from the stream buffer. It then parses them
 * with the platform's text-number functions, so the stream's locale plays no part, and skips the
 * following white space so the next read starts at its key.
 */
#include "streamhelpers.h"

#include "platform/core/linereader.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <limits>

namespace {

using Traits = std::istream::traits_type;

// The C library's isspace set in the C locale, whatever locale the process has.
bool IsSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool WriteLine(std::ostream& out, std::string_view key, std::string_view value)
{
    out.write(key.data(), static_cast<std::streamsize>(key.size()));
    out.write(value.data(), static_cast<std::streamsize>(value.size()));
    out.write("\r\n", 2);
    // Flushing first lets good() also report a failed flush.
    out.flush();
    return out.good();
}

// "%-13.<decimals>f", except that a value that rounds to zero is written without a
// minus sign: "-0.000" would tell a reader there is a sign where there is none.
std::string FormatFixedColumn(double value, int decimals)
{
    // A negative number of decimals becomes 0, and more than 50 become 50.
    decimals = std::clamp(decimals, 0, 50);
    std::string text = platform::Format("%.*f", decimals, value);
    // Only zeros and points after the sign means the value rounded to zero: -0.0004 with 3
    // decimals gives "-0.000", which becomes "0.000".
    if (!text.empty() && text[0] == '-' &&
        text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    // Padded on the right to 13 columns; "12.500" gets 7 blanks, and longer text stays whole.
    if (text.size() < 13)
        text.append(13 - text.size(), ' ');
    return text;
}

// Collects the characters the stream extractor would take for a number: blanks and
// line ends before it, a sign, digits and, for real numbers, a fraction and an
// exponent. A runaway number is consumed but not kept.
bool ScanNumber(std::istream& in, bool real, std::string& token)
{
    token.clear();
    // A stream that is not good fails without its buffer being touched.
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::streambuf* buf = in.rdbuf();
    auto c = buf->sgetc();
    // Looks at the current character without consuming it; end of input matches nothing.
    auto at = [&](auto pred) { return !Traits::eq_int_type(c, Traits::eof()) && pred(Traits::to_char_type(c)); };
    while (at(IsSpaceChar))
        c = buf->snextc();

    // A token longer than 400 characters is still consumed to its end, but the read then fails.
    constexpr std::size_t kMaxToken = 400;
    bool tooLong = false;
    bool digits = false;
    auto take = [&] {
        if (token.size() < kMaxToken)
            token += Traits::to_char_type(c);
        else
            tooLong = true;
        c = buf->snextc();
    };
    auto takeDigits = [&] {
        while (at(IsDigit)) {
            digits = true;
            take();
        }
    };
    if (at([](char ch) { return ch == '+' || ch == '-'; }))
        take();
    takeDigits();
    if (real) {
        // A fraction may stand without integer digits: ".5" is taken. A lone "-" or "." is
        // consumed but has no digits and fails.
        if (at([](char ch) { return ch == '.'; })) {
            take();
            takeDigits();
        }
        // An exponent is taken only after at least one digit.
        if (digits && at([](char ch) { return ch == 'e' || ch == 'E'; })) {
            take();
            if (at([](char ch) { return ch == '+' || ch == '-'; }))
                take();
            while (at(IsDigit))
                take();
        }
    }
    // End of input sets eofbit, as the stream extractor does.
    if (Traits::eq_int_type(c, Traits::eof()))
        in.setstate(std::ios::eofbit);
    // Characters already consumed stay consumed on failure.
    if (!digits || tooLong) {
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

template <typename T, typename Parser>
void ReadKeyNumber(std::istream& in, std::string_view key, T& value, bool real, Parser parse)
{
    // Passes over key-length characters, stopping after a line feed if one comes first.
    in.ignore(static_cast<std::streamsize>(key.size()), '\n');
    std::string token;
    bool scanned = false;
    try {
        scanned = ScanNumber(in, real, token);
    } catch (...) {
        // A read error thrown by the buffer ScanNumber reads directly.
        in.setstate(std::ios::badbit);
        return;
    }
    if (scanned) {
        T parsed{};
        // A zero result from the parser, for example a number out of the type's range, leaves
        // `value` unchanged and fails the stream.
        if (parse(token, parsed) == 0) {
            in.setstate(std::ios::failbit);
            return;
        }
        value = parsed;
    }
    // After a failed scan the stream is already in its fail state, so this skips nothing.
    SkipSpaces(in);
}

}  // namespace

bool WriteKeyInt(std::ostream& out, std::string_view key, const std::int32_t& value)
{
    return WriteLine(out, key, platform::Format("%d", static_cast<int>(value)));
}

bool WriteKeyInt(std::ostream& out, std::string_view key, const std::uint32_t& value)
{
    return WriteLine(out, key, platform::Format("%u", static_cast<unsigned>(value)));
}

bool WriteKeyFloat(std::ostream& out, std::string_view key, const float& value)
{
    return WriteLine(out, key, platform::FormatStreamFloat(value));
}

bool WriteKeyDouble(std::ostream& out, std::string_view key, const double& value)
{
    return WriteLine(out, key, FormatFixedColumn(value, 3));
}

bool WriteKeyDoublePrec(std::ostream& out, std::string_view key, const double& value, int decimals)
{
    return WriteLine(out, key, FormatFixedColumn(value, decimals));
}

bool WriteKeyString(std::ostream& out, std::string_view key, const std::string& value)
{
    return WriteLine(out, key, value);
}

void ReadKeyInt(std::istream& in, std::string_view key, std::int32_t& value)
{
    ReadKeyNumber(in, key, value, false, [](std::string_view t, int& v) { return platform::ParseInt(t, v); });
}

void ReadKeyFloat(std::istream& in, std::string_view key, float& value)
{
    ReadKeyNumber(in, key, value, true, [](std::string_view t, float& v) { return platform::ParseFloat(t, v); });
}

void ReadKeyDouble(std::istream& in, std::string_view key, double& value)
{
    ReadKeyNumber(in, key, value, true, [](std::string_view t, double& v) { return platform::ParseDouble(t, v); });
}

void ReadKeyString(std::istream& in, std::string_view key, std::string& value)
{
    std::string line;
    // At the end of the stream nothing is assigned.
    if (platform::ReadLine(in, line, 255) == platform::LineStatus::End)
        return;
    // A line no longer than the key gives an empty value.
    std::string text = line.size() > key.size() ? line.substr(key.size()) : std::string();
    if (text.size() > 60)
        text.resize(60);
    // Trailing white space is removed after the cut to 60 characters, so the result may be shorter
    // than 60.
    while (!text.empty() && IsSpaceChar(text.back()))
        text.pop_back();
    value = text;
}

void SkipLine(std::istream& in)
{
    // Passes over everything up to and including the next line feed.
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    SkipSpaces(in);
}

void SkipSpaces(std::istream& in)
{
    while (!in.fail()) {
        const auto c = in.peek();
        // At end of input peek sets only eofbit, so the loop stops here and not on fail().
        if (Traits::eq_int_type(c, Traits::eof()) || !IsSpaceChar(Traits::to_char_type(c)))
            break;
        in.get();
    }
}
