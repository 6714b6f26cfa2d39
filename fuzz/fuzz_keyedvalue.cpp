// Keyed values of the filter library: a filter reading its keys from any text, and the
// library's own header reader (MeasureInfoLoad) on any file. Reading always ends within
// the text; a value written by WriteValue reads back as itself (ints) or as a value
// that writes the same text again (floats in the stream's six digits).

#include "fuzzsupport.h"

#include "keyedvalue.h"
#include "tracefx.h"

#include <cmath>
#include <sstream>
#include <string>

namespace {

const char* const kKeys[] = {"START", "END", "LINEAR", "EXPONENT", "GAIN", "UPPER", "LOWER", "FIRST", "LAST",
                             "FILE", "GRID", "SCALE", "WINDOW", "LEVEL", "LOW", "HIGH", "SAMPLES", "FREQUENCY"};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

void CheckIntRoundTrip(int value)
{
    std::ostringstream out;
    FUZZ_CHECK(WriteValue(out, "KEY", &value));
    std::istringstream in(out.str());
    int again = value ^ 1;
    FUZZ_CHECK(ReadValue(in, "KEY", &again));
    FUZZ_CHECK(again == value);
}

void CheckFloatRoundTrip(float value)
{
    if (!std::isfinite(value))
        return;
    std::ostringstream out;
    FUZZ_CHECK(WriteValue(out, "KEY", &value));
    std::istringstream in(out.str());
    float again = 0.0f;
    FUZZ_CHECK(ReadValue(in, "KEY", &again));
    std::ostringstream twice;
    FUZZ_CHECK(WriteValue(twice, "KEY", &again));
    FUZZ_CHECK(twice.str() == out.str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::SilenceMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The keys of the filters in a row, typed by the first byte, as Load reads them.
    std::istringstream in(text);
    const std::uint8_t pick = size > 0 ? data[0] : 0;
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        const char* key = kKeys[(k + pick) % kKeyCount];
        bool found = false;
        switch ((pick + k) % 3) {
        case 0: {
            int value = 0;
            found = ReadValue(in, key, &value);
            if (found)
                CheckIntRoundTrip(value);
            break;
        }
        case 1: {
            float value = 0.0f;
            found = ReadValue(in, key, &value);
            if (found)
                CheckFloatRoundTrip(value);
            break;
        }
        default: {
            double value = 0.0;
            found = ReadValue(in, key, &value);
            FUZZ_CHECK(!found || std::isfinite(value));
            break;
        }
        }
        // The end of the stream, or the next filter's line, ended the search.
        if (!found)
            in.clear();
    }

    MeasureInfo info;
    const int loaded = MeasureInfoLoad(&info, fuzzsupport::WriteFile("header.rad", text).c_str());
    FUZZ_CHECK(loaded == 0 || loaded == 1);
    FUZZ_CHECK(std::isfinite(info.samplingFrequency) && std::isfinite(info.traceInterval) &&
               std::isfinite(info.antennaSeparation));
    return 0;
}
