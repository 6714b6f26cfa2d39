// Project files (.qvx) with their profiles and side files, as File > Open meets them.
// The input is split at lines "#%#" into the project file, then the header, markers,
// coordinates and samples of profile "P" (the same files serve "P_1" and "P_2", the
// channels of line "P"), and the filter list "filters.dat". A project that opened is
// saved, opened again, saved again and opened a third time: from the second save on,
// saving and opening change nothing.

#include "fuzzsupport.h"

#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/quarvisproject.h"

#include "platform/core/textnumbers.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

enum Part { kProject, kHeader, kMarkers, kCoordinates, kSamples, kFilters, kParts };

std::vector<std::string> Split(std::string_view input)
{
    std::vector<std::string> parts;
    static constexpr std::string_view kSeparator = "\n#%#\n";
    for (;;) {
        const std::size_t at = input.find(kSeparator);
        if (at == std::string_view::npos || parts.size() + 1 == kParts) {
            parts.emplace_back(input);
            break;
        }
        parts.emplace_back(input.substr(0, at));
        input.remove_prefix(at + kSeparator.size());
    }
    parts.resize(kParts);
    return parts;
}

void WriteFiles(const std::vector<std::string>& parts)
{
    fuzzsupport::ClearScratch();
    fuzzsupport::WriteFile("site.qvx", parts[kProject]);
    // A profile always has some samples, so that its header, not a missing data file,
    // decides whether it opens.
    const std::string samples = parts[kSamples].empty() ? std::string(16, '\1') : parts[kSamples];
    for (const char* name : {"P", "P_1", "P_2"}) {
        const std::string base = name;
        fuzzsupport::WriteFile(base + ".rad", parts[kHeader].empty() ? "SAMPLES:4\r\n" : parts[kHeader]);
        fuzzsupport::WriteFile(base + ".rd3", samples);
        if (!parts[kMarkers].empty())
            fuzzsupport::WriteFile(base + ".mrk", parts[kMarkers]);
        if (!parts[kCoordinates].empty())
            fuzzsupport::WriteFile(base + ".cor", parts[kCoordinates]);
    }
    if (!parts[kFilters].empty())
        fuzzsupport::WriteFile("filters.dat", parts[kFilters]);
}

// The data view's reads: a window across the start of every profile, as it is and
// through the project's filter list.
void ReadWindows(const KQuarvisProject& project)
{
    for (const auto& set : project.m_sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row) {
                const std::size_t n = 6 * static_cast<std::size_t>(profile->m_header.m_samples);
                std::vector<short> out16(n);
                std::vector<int> out32(n);
                for (const bool filtered : {false, true}) {
                    profile->GetTraces16(out16.data(), -2, 6, filtered);
                    profile->GetTraces32(out32.data(), -2, 6, filtered);
                }
                std::vector<point3D> points;
                (void)profile->GetPoints(points, 0, profile->m_header.m_lastTrace < 64 ? profile->m_header.m_lastTrace : 64);
                (void)profile->DistanceTo(point3D(1.0, 2.0, 0.0));
            }
}

// What a project holds that its files carry.
std::string Describe(const KQuarvisProject& project)
{
    std::string text = platform::Format("version %d channels %d sets %zu\n", project.m_nVersion,
                                        project.m_nChannels, project.m_sets.size());
    for (const auto& set : project.m_sets) {
        const KProfileMatrix& m = set->m_matrix;
        text += platform::Format("set %d\n", m.GetChannelCount());
        for (int row = 0; row < m.GetChannelCount(); ++row)
            for (std::size_t c = 0; c < m.m_channels[static_cast<std::size_t>(row)].size(); ++c) {
                const KRadarProfile* p = m.GetProfileAt(row, static_cast<int>(c));
                text += platform::Format(" %s %s %d %d\n", p->GetTypeName().c_str(), p->GetDataPath().c_str(),
                                         p->m_header.m_samples, p->m_header.m_lastTrace);
                if (const auto* b = dynamic_cast<const KBaseLineProfile*>(p))
                    text += platform::Format("  %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", b->m_start.x, b->m_start.y,
                                             b->m_end.x, b->m_end.y, b->m_dLength, b->m_dAngle, b->m_dDist2Base);
                if (const auto* g = dynamic_cast<const KGPSProfile*>(p))
                    text += platform::Format("  fixes %zu\n", g->m_coords.size());
                for (const KMarker& mk : p->m_markerList.m_markers)
                    text += platform::Format("  %d %d %d %s\n", mk.m_nTrace, mk.m_nSample, mk.m_nType,
                                             mk.m_strComment.c_str());
            }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::SilenceMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteFiles(Split(std::string_view(reinterpret_cast<const char*>(data), size)));
    const std::string path = fuzzsupport::ScratchDir() + "/site.qvx";
    AppSettings settings;
    std::string described[3];
    {
        KQuarvisProject project(settings);
        if (!project.Read(path, platform::MessageBoxReporter()))
            return 0;
        for (const auto& set : project.m_sets)
            set->ArrangeProfiles();
        ReadWindows(project);
        for (int round = 0; round < 3; ++round) {
            // File > Save, then File > Open of what was saved.
            if (!project.Write(0)) {
                std::fprintf(stderr, "save failed: %s\n", project.GetError().message.c_str());
                FUZZ_CHECK(!"a project that opened cannot be saved");
            }
            project.m_sets.clear();
            FUZZ_CHECK(project.Read(path, platform::MessageBoxReporter()));
            described[round] = Describe(project);
        }
    }
    FUZZ_CHECK(described[1] == described[2]);
    return 0;
}
