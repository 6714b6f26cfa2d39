#pragma once

// Survey folders for the project tests, written byte by byte the way files arrive from
// Windows machines: CR LF, upper-case extensions, names in any case.

#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/quarvisproject.h"

#include "platform/core/textnumbers.h"
#include "testsupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace projectfixtures {

struct ProfileFiles {
    int samples = 4;
    int traces = 3;
    bool data32 = false;
    bool upperCase = true;    // LINE01.RD3, LINE01.RAD, ... instead of LINE01.rd3
    bool header = true;       // write the .rad
    bool data = true;         // write the sample file
    std::string markers;      // marker lines after the version line; none: no .mrk
    std::string coordinates;  // the .cor text; empty: no .cor
    std::string site = "Test site";
    std::string headerLines;  // more ".rad" lines, each ending in CR LF
};

inline std::string Ext(const ProfileFiles& f, const char* lower)
{
    return f.upperCase ? platform::ToUpperAscii(lower) : std::string(lower);
}

// The files of profile `name` in `dir`; the samples count up from `seed`.
inline void WriteProfile(const std::string& dir, const std::string& name, const ProfileFiles& f = {}, int seed = 1)
{
    const std::string base = dir + "/" + name;
    if (f.header)
        testsupport::WriteFile(base + Ext(f, ".rad"),
                               "SAMPLES:" + std::to_string(f.samples) +
                                   "\r\nFREQUENCY:1000.000     \r\nDISTANCE FLAG:1\r\nTIME FLAG:0\r\n"
                                   "DISTANCE INTERVAL:0.500        \r\nSITE:" +
                                   f.site + "\r\nLAST TRACE:" + std::to_string(f.traces) + "\r\n" + f.headerLines);
    if (f.data) {
        std::string bytes;
        const int width = f.data32 ? 4 : 2;
        for (int i = 0; i < f.samples * f.traces; ++i) {
            const auto v = static_cast<std::uint32_t>(seed + i);
            for (int b = 0; b < width; ++b)
                bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
        }
        testsupport::WriteFile(base + Ext(f, f.data32 ? ".rd7" : ".rd3"), bytes);
    }
    if (!f.markers.empty())
        testsupport::WriteFile(base + Ext(f, ".mrk"), "HEADER VERSION:100\r\n" + f.markers);
    if (!f.coordinates.empty())
        testsupport::WriteFile(base + Ext(f, ".cor"), f.coordinates);
}

// Profile `name` of `traces` traces of `samples` samples counting up from `seed`, with
// the given marker lines (none: no marker file).
inline void WriteLine(const std::string& dir, const std::string& name, int traces, int samples, int seed,
                      const std::string& markers = "")
{
    ProfileFiles f;
    f.traces = traces;
    f.samples = samples;
    f.markers = markers;
    WriteProfile(dir, name, f, seed);
}

// A version 1 project file as this program writes it: one baseline from (0, 0) to
// (10, 0) and the given lines across it at 90 degrees, the n-th (from 1) n metres along.
inline std::string OneBaselineProject(const std::vector<std::string>& lines)
{
    std::string text = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                       "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:" +
                       std::to_string(lines.size()) + "\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + platform::Format("\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:%zu.000\r\n", i + 1);
    return text;
}

// One fix line of a coordinate file.
inline std::string Fix(int trace, double latitude, double longitude, double altitude)
{
    return platform::Format("%d\t2024-03-05\t07:08:09\t%-14.11f\tN\t%-14.11f\tE\t%-5.1f\tM\t0.0\r\n", trace, latitude,
                            longitude, altitude);
}

// The samples of every trace of the profile, as its data view would get them.
inline std::string Samples(const KRadarProfile& p)
{
    const int traces = p.m_header.m_lastTrace;
    const std::size_t n = static_cast<std::size_t>(std::max(traces, 0)) * static_cast<std::size_t>(p.m_header.m_samples);
    std::string text;
    if (p.IsData32()) {
        std::vector<int> values(n);
        p.GetTraces32(values.data(), 0, traces, false);
        for (const int v : values)
            text += " " + std::to_string(v);
    } else {
        std::vector<short> values(n);
        p.GetTraces16(values.data(), 0, traces, false);
        for (const short v : values)
            text += " " + std::to_string(v);
    }
    return text;
}

// Everything a project holds that its files carry, as text: two projects that read
// the same files describe alike.
inline std::string Describe(const KQuarvisProject& project)
{
    std::string text = platform::Format("version %d channels %d sets %zu\n", project.m_nVersion, project.m_nChannels,
                                        project.m_sets.size());
    for (const auto& set : project.m_sets) {
        const KProfileMatrix& m = set->m_matrix;
        text += platform::Format("set rows %d current %d\n", m.GetChannelCount(), m.m_nCurChannel);
        for (int row = 0; row < m.GetChannelCount(); ++row)
            for (std::size_t c = 0; c < m.m_channels[static_cast<std::size_t>(row)].size(); ++c) {
                const KRadarProfile* p = m.GetProfileAt(row, static_cast<int>(c));
                text += platform::Format("  [%d,%zu] %s %s samples %d traces %d site '%s' loaded %d\n", row, c,
                                         p->GetTypeName().c_str(), p->GetDataPath().c_str(), p->m_header.m_samples,
                                         p->m_header.m_lastTrace, p->m_header.m_site.c_str(), p->IsLoaded() ? 1 : 0);
                text += "    samples" + Samples(*p) + "\n";
                if (const auto* b = dynamic_cast<const KBaseLineProfile*>(p))
                    text += platform::Format("    start %.3f %.3f %.3f end %.3f %.3f %.3f length %.3f angle %.3f "
                                             "dist %.3f\n",
                                             b->m_start.x, b->m_start.y, b->m_start.z, b->m_end.x, b->m_end.y,
                                             b->m_end.z, b->m_dLength, b->m_dAngle, b->m_dDist2Base);
                if (const auto* g = dynamic_cast<const KGPSProfile*>(p))
                    for (const CCoord& fix : g->m_coords)
                        text += platform::Format("    fix %d %.9f %.9f %.2f\n", fix.trace, fix.latitude, fix.longitude,
                                                 fix.altitude);
                for (const KMarker& mk : p->m_markerList.m_markers)
                    text += platform::Format("    marker %d %d %d '%s'\n", mk.m_nTrace, mk.m_nSample, mk.m_nType,
                                             mk.m_strComment.c_str());
            }
    }
    return text;
}

}  // namespace projectfixtures
