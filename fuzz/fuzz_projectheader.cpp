// The project header reader (Add Project): version, channels and every baseline block
// with its profile entries, read as the merge reads them. Whatever the counts claim,
// the result holds no more than the file does.

#include "fuzzsupport.h"

#include "model/projectheader.h"

#include <algorithm>
#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzsupport::WriteFile("project.qvx", text);
    KProjectHeader header(path.c_str());
    (void)header.GetVersion();
    (void)header.GetChannels();
    const int blocks = header.GetBlockCount();
    const int baselines = std::min(header.GetBaselineCount(), blocks);
    FUZZ_CHECK(blocks <= static_cast<int>(size));
    std::size_t profiles = 0;
    for (int b = 1; b <= baselines; ++b) {
        const KProjectBaseline* baseline = header.ReadBaseline(b);
        if (!baseline)
            continue;
        FUZZ_CHECK(baseline->m_nProfiles <= 0 ||
                   baseline->m_profiles.size() <= static_cast<std::size_t>(baseline->m_nProfiles));
        for (const KProjectProfileEntry& entry : baseline->m_profiles) {
            FUZZ_CHECK(!entry.name.empty());
            FUZZ_CHECK(std::isfinite(entry.xLength) && std::isfinite(entry.xDist2Base));
        }
        profiles += baseline->m_profiles.size();
    }
    // Each line of the file is the name of one profile at most.
    FUZZ_CHECK(profiles <= size);
    for (int b : {0, -1, blocks + 1})
        (void)header.ReadBaseline(b);
    return 0;
}
