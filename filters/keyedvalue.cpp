/*
 * Reads and writes the "key:value" lines of filter files and reports each line read to a listener
 * attached to the stream. ReadValue reads bounded lines until it finds its key, the end, or the
 * next "FILTER:" line. The ParseNumber overloads choose the integer, float or double parser by the
 * value's type. The listener pointer lives in a word slot of the stream itself, so
 * ListenToKeyedLines must be given the same stream object ReadValue reads. The range setters store
 * values inside a half-open range or warn with a message box.
 */
#include "keyedvalue.h"

#include "platform/core/linereader.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"

#include <cstring>
#include <string>

namespace {

// A return of zero means no number; ReadValue then reports the line as NoNumber.
std::size_t ParseNumber(std::string_view text, int* value) { return platform::ParseInt(text, *value); }
std::size_t ParseNumber(std::string_view text, float* value) { return platform::ParseFloat(text, *value); }
std::size_t ParseNumber(std::string_view text, double* value) { return platform::ParseDouble(text, *value); }

std::string FormatNumber(const int* value) { return std::to_string(*value); }
std::string FormatNumber(const float* value) { return platform::FormatStreamFloat(*value); }

// The colon is looked for among the first 80 characters only.
constexpr std::size_t kColonSearch = 80;

// Where a stream keeps its listener: the listener travels with the stream the filters
// read, whose interface has no room for it.
int ListenerSlot()
{
    // The static local allocates the index once, so every stream uses the same slot; a stream that
    // was never given a listener holds null there and tells nobody.
    static const int slot = std::ios_base::xalloc();
    return slot;
}

void Tell(std::istream& in, const std::string& text, KeyedLine what)
{
    if (auto* listener = static_cast<KeyedLineListener*>(in.pword(ListenerSlot())))
        listener->OnKeyedLine(text, what);
}

}  // namespace

void ListenToKeyedLines(std::istream& in, KeyedLineListener* listener)
{
    in.pword(ListenerSlot()) = listener;
}

template <typename T>
bool ReadValue(std::istream& in, const char* key, T* value)
{
    const std::size_t keyLength = std::strlen(key);
    std::string line;
    for (;;) {
        const platform::LineStatus status = platform::ReadLine(in, line, kKeyedLineMax);
        if (status == platform::LineStatus::End)
            return false;
        if (status == platform::LineStatus::TooLong) {
            // An overlong line is never matched, even when it begins with the key.
            Tell(in, line, KeyedLine::PassedOver);
            continue;
        }
        if (line.compare(0, keyLength, key) == 0 && line.size() >= keyLength) {
            const std::size_t colon = line.find(':');
            // Only the line's first colon counts; when it lies at position 80 or beyond, the line
            // is reported as NoNumber.
            const bool taken = colon != std::string::npos && colon < kColonSearch &&
                               ParseNumber(std::string_view(line).substr(colon + 1), value) > 0;
            Tell(in, line, taken ? KeyedLine::Taken : KeyedLine::NoNumber);
            return true;
        }
        Tell(in, line, KeyedLine::PassedOver);
        // The "FILTER:" line has already been consumed and reported when reading stops.
        if (line.compare(0, 7, "FILTER:") == 0)
            return false;
    }
}

template <typename T>
bool WriteValue(std::ostream& out, const char* key, const T* value)
{
    out << key << ':' << FormatNumber(value) << "\r\n";
    return out.good();
}

template bool ReadValue<int>(std::istream&, const char*, int*);
template bool ReadValue<float>(std::istream&, const char*, float*);
template bool ReadValue<double>(std::istream&, const char*, double*);
// There is no double formatter, so WriteValue exists for int and float only.
template bool WriteValue<int>(std::ostream&, const char*, const int*);
template bool WriteValue<float>(std::ostream&, const char*, const float*);

void SetIntInRange(int* out, int v, int lo, int hi)
{
    // The range is half-open: with lo 0 and hi 500, 499 is stored, while 500 is refused and
    // reported as between 0 and 500.
    if (lo <= v && v < hi)
        *out = v;
    else
        ShowIntRangeError(v, lo, hi);
}

void SetFloatInRange(float* out, float v, float lo, float hi)
{
    if (lo <= v && v < hi)
        *out = v;
    else
        ShowFloatRangeError(v, lo, hi);
}

void ShowIntRangeError(int, int lo, int hi)
{
    platform::MessageBox(platform::Format("Value must be between %d and %d", lo, hi), "Invalid number",
                         platform::MB_OK | platform::MB_ICONWARNING);
}

void ShowFloatRangeError(double, double lo, double hi)
{
    platform::MessageBox(platform::Format("Value must be between %lf and %lf", lo, hi), "Invalid number",
                         platform::MB_OK | platform::MB_ICONWARNING);
}
