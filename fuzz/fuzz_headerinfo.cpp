// Profile headers (.rad): any bytes are read or refused with a reason. A header that
// was read is written back (as Options > OK does) and that file is read again: nothing
// the program writes is refused by its own reader, and after one write the header is a
// fixed point (written again, the same bytes; read again, the same values).

#include "fuzzsupport.h"

#include "model/headerinfo.h"

#include <cmath>
#include <string>

namespace {

// Every value the header holds, as text that tells two headers apart.
std::string Values(const KHeaderInfo& h)
{
    std::string text;
    auto add = [&text](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            text += v;
        else
            text += std::to_string(v);
        text += '\n';
    };
    add(h.m_lastTrace), add(h.m_gpsHeight), add(h.m_distanceFlag), add(h.m_timeFlag), add(h.m_programFlag);
    add(h.m_externalFlag), add(h.m_samples), add(h.m_frequencySteps), add(h.m_rawSignalPosition);
    add(h.m_timeInterval), add(h.m_distanceInterval), add(h.m_operator), add(h.m_customer), add(h.m_site);
    add(h.m_antennas), add(h.m_antennaSeparation), add(h.m_comment), add(h.m_units), add(h.m_depthUnits);
    add(h.m_lengthUnits), add(h.m_material), add(h.m_stacks), add(h.m_startPosition), add(h.m_stopPosition);
    add(h.m_systemCalibration), add(h.m_shortFlag), add(h.m_intermediateFlag), add(h.m_longFlag);
    add(h.m_fixedMovesUp), add(h.m_fixedMovesDown), add(h.m_fixedPosition), add(h.m_fixedIncrement);
    add(h.m_wheelCalibration), add(h.m_positiveDirection);
    return text;
}

void CheckDerived(const KHeaderInfo& h)
{
    FUZZ_CHECK(std::isfinite(h.GetSamplingFrequency()));
    FUZZ_CHECK(std::isfinite(h.GetSignalPosition()));
    FUZZ_CHECK(std::isfinite(h.GetTimeWindow()));
    FUZZ_CHECK(std::isfinite(h.GetStackingTime()));
    (void)h.GetStackExponent();
    (void)h.GetAntennaFrequency();
    MeasureInfo info;
    h.GetMeasureInfo(info);
    FUZZ_CHECK(info.samples == h.m_samples && info.traces == h.m_lastTrace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::WriteFile("LINE.rad", text);
    const std::string base = fuzzsupport::ScratchDir() + "/LINE";
    KHeaderInfo header;
    if (!header.Read(base)) {
        FUZZ_CHECK(!header.GetError().message.empty());
        FUZZ_CHECK(header.m_samples == 0 && header.m_positiveDirection == 1);
        return 0;
    }
    FUZZ_CHECK(header.m_samples >= 1 && header.m_samples <= KHeaderInfo::kMaxSamples);
    FUZZ_CHECK(header.m_lastTrace >= 0 && header.m_stacks >= 0);
    CheckDerived(header);

    // Options > OK: the header is written back to its file, and read when the project
    // opens again. Each written file must read; from the second write on, reading and
    // writing change nothing.
    std::string written[3];
    std::string values[3];
    KHeaderInfo current = header;
    for (int round = 0; round < 3; ++round) {
        FUZZ_CHECK(current.Write());
        written[round] = fuzzsupport::ReadFile(current.GetPathName());
        KHeaderInfo next;
        if (!next.Read(base)) {
            std::fprintf(stderr, "written header refused: %s (line %d)\n", next.GetError().message.c_str(),
                         next.GetError().line);
            FUZZ_CHECK(!"a header the program wrote is refused by its reader");
        }
        CheckDerived(next);
        values[round] = Values(next);
        current = next;
    }
    FUZZ_CHECK(written[1] == written[2]);
    FUZZ_CHECK(values[1] == values[2]);
    return 0;
}
