#include "keyedvalue.h"

#include "platform/core/linereader.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"

#include <cstring>
#include <string>

namespace {

void ParseNumber(std::string_view text, int* value) { platform::ParseInt(text, *value); }
void ParseNumber(std::string_view text, float* value) { platform::ParseFloat(text, *value); }
void ParseNumber(std::string_view text, double* value) { platform::ParseDouble(text, *value); }

std::string FormatNumber(const int* value) { return std::to_string(*value); }
std::string FormatNumber(const float* value) { return platform::FormatStreamFloat(*value); }

// The colon is looked for among the first 80 characters only.
constexpr std::size_t kColonSearch = 80;

}  // namespace

template <typename T>
bool ReadValue(std::istream& in, const char* key, T* value)
{
    const std::size_t keyLength = std::strlen(key);
    std::string line;
    for (;;) {
        const platform::LineStatus status = platform::ReadLine(in, line, kKeyedLineMax);
        if (status == platform::LineStatus::End)
            return false;
        if (status == platform::LineStatus::TooLong)
            continue;
        if (line.compare(0, keyLength, key) == 0 && line.size() >= keyLength) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos && colon < kColonSearch)
                ParseNumber(std::string_view(line).substr(colon + 1), value);
            return true;
        }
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
template bool WriteValue<int>(std::ostream&, const char*, const int*);
template bool WriteValue<float>(std::ostream&, const char*, const float*);

void SetIntInRange(int* out, int v, int lo, int hi)
{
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
