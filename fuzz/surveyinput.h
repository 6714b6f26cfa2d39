#pragma once

// Shared by the harnesses of the writers and the renderers: turns fuzzing input into a
// survey folder written the way the files arrive (project, headers, markers,
// coordinates, samples), and into the settings the program may hold. Everything the
// writers and renderers then see came through the program's own readers, so any value
// they meet is one a user's files can give.

#include "fuzzsupport.h"

#include "model/appsettings.h"
#include "platform/core/palettedata.h"
#include "platform/core/textnumbers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace surveyinput {

// A number as the files may give one: small and round, ordinary, tiny, huge, -0, or
// any double at all.
inline double Number(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return 0.0;
    case 1:
        return in.ConsumeIntegralInRange(-1000, 1000);
    case 2:
        return in.ConsumeFloatingPoint<double>();
    case 3:
        return in.ConsumeFloatingPointInRange(-1e6, 1e6);
    case 4:
        return in.ConsumeFloatingPointInRange(-1.0, 1.0) * 1e-300;
    case 5:
        return (in.ConsumeBool() ? -1.0 : 1.0) * in.ConsumeFloatingPointInRange(1e300, 1.7e308);
    case 6:
        return -0.0;
    default:
        return in.ConsumeFloatingPointInRange(-100.0, 100.0);
    }
}

// An integer as the files may give one: small, or anywhere in the 32-bit range.
inline int Count(FuzzedDataProvider& in, int lo, int hi)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(lo, hi) : in.ConsumeIntegral<int>();
}

inline std::string Text(double v)
{
    return platform::Format("%.17g", v);
}

// Bytes without line breaks: a text value of a line.
inline std::string LineText(FuzzedDataProvider& in, std::size_t max)
{
    std::string s = in.ConsumeRandomLengthString(max);
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

struct Survey {
    std::string projectPath;
    int version = 1;
    int profiles = 0;
};

// A project of version 1 to 4 with one to three lines in the scratch folder (emptied
// first). Headers take absurd values where the reader lets them through.
inline Survey WriteSurvey(FuzzedDataProvider& in)
{
    fuzzsupport::ClearScratch();
    const std::string dir = fuzzsupport::ScratchDir();
    Survey survey;
    survey.version = in.ConsumeIntegralInRange(1, 4);
    const bool gps = survey.version == 2 || survey.version == 4;
    const int channels = survey.version >= 3 ? 2 : 1;
    survey.profiles = in.ConsumeIntegralInRange(1, 3);

    std::string project = "VERSION:" + std::to_string(survey.version) + "\r\n";
    if (channels > 1)
        project += "CHANNELS:2\r\n";
    if (!gps)
        project += "NUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:" + Text(Number(in)) + "\r\nSTART_Y: " +
                   Text(Number(in)) + "\r\nSTOP_X:" + Text(Number(in)) + "\r\nSTOP_Y:" + Text(Number(in)) + "\r\n";
    project += "NUMBER_OF_PROFILES:" + std::to_string(survey.profiles) + "\r\n";

    for (int p = 0; p < survey.profiles; ++p) {
        const std::string line = "L" + std::to_string(p);
        project += line + "\r\n";
        if (!gps)
            project += "X_LENGTH:" + Text(Number(in)) + "\r\nX_ANGLE:" + Text(Number(in)) +
                       "\r\nX_DIST2BASE:" + Text(Number(in)) + "\r\n";
        for (int ch = 0; ch < channels; ++ch) {
            const std::string name = channels > 1 ? line + "_" + std::to_string(ch + 1) : line;
            const std::string base = dir + "/" + name;
            const int samples = in.ConsumeIntegralInRange(1, 24);
            const int traces = in.ConsumeIntegralInRange(1, 40);
            const bool timed = in.ConsumeBool();
            std::string header = "SAMPLES:" + std::to_string(samples) + "\r\n";
            header += "FREQUENCY:" + Text(Number(in)) + "\r\n";
            header += "FREQUENCY STEPS:" + std::to_string(Count(in, 0, 100)) + "\r\n";
            header += "SYSTEM CALIBRATION:" + Text(Number(in)) + "\r\n";
            header += "RAW SIGNAL POSITION:" + std::to_string(Count(in, 0, 1000)) + "\r\n";
            header += std::string(timed ? "TIME FLAG:1\r\nDISTANCE FLAG:0\r\n" : "TIME FLAG:0\r\nDISTANCE FLAG:1\r\n");
            header += "TIME INTERVAL:" + Text(Number(in)) + "\r\n";
            header += "DISTANCE INTERVAL:" + Text(Number(in)) + "\r\n";
            header += "START POSITION:" + Text(Number(in)) + "\r\n";
            header += "ANTENNA SEPARATION:" + Text(Number(in)) + "\r\n";
            header += "QV_GPS_HEIGHT:" + Text(Number(in)) + "\r\n";
            if (in.ConsumeBool())
                header += "LAST TRACE:" + std::to_string(Count(in, 0, 60)) + "\r\n";
            fuzzsupport::WriteFile(name + ".rad", header);

            // 16-bit samples: the bytes given, then a ramp.
            std::string bytes = in.ConsumeBytesAsString(static_cast<std::size_t>(traces * samples * 2));
            for (std::size_t i = bytes.size(); i < static_cast<std::size_t>(traces * samples * 2); ++i)
                bytes += static_cast<char>(i * 37);
            fuzzsupport::WriteFile(name + ".rd3", bytes);

            std::string markers = "HEADER VERSION:100\r\n";
            const int count = in.ConsumeIntegralInRange(0, 5);
            for (int m = 0; m < count; ++m)
                markers += std::to_string(Count(in, -2, 60)) + "\t" + std::to_string(Count(in, -2, 30)) + "\t" +
                           std::to_string(in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 15)
                                                           : in.ConsumeIntegralInRange(0, 65535)) +
                           "\t" + LineText(in, 40) + "\r\n";
            fuzzsupport::WriteFile(name + ".mrk", markers);

            if (gps) {
                std::string cor;
                const int fixes = in.ConsumeIntegralInRange(1, 4);
                for (int f = 0; f < fixes; ++f) {
                    const double lat = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(0.0, 90.0) : Number(in);
                    const double lon = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(0.0, 180.0) : Number(in);
                    cor += platform::Format("%d\t2024-03-05\t07:08:09\t%.11f\t%c\t%.11f\t%c\t%s\tM\t0.0\r\n",
                                            Count(in, 1, 60), lat, in.ConsumeBool() ? 'N' : 'S', lon,
                                            in.ConsumeBool() ? 'E' : 'W', Text(Number(in)).c_str());
                }
                fuzzsupport::WriteFile(name + ".cor", cor);
            }
        }
    }
    survey.projectPath = fuzzsupport::WriteFile("P.qvx", project);
    return survey;
}

// Settings as the program may hold them: every value in the range its loader keeps,
// marker type names of any bytes.
inline void FillSettings(FuzzedDataProvider& in, AppSettings& s)
{
    s.m_nUnits = in.ConsumeIntegralInRange(0, 1);
    s.m_dVelocity = in.ConsumeBool() ? 100.0 : in.ConsumeFloatingPointInRange(1e-9, AppSettings::kMaxVelocity);
    s.m_nZeroLevel = in.ConsumeIntegralInRange(-AppSettings::kMaxZeroLevel, AppSettings::kMaxZeroLevel);
    s.m_nVertScale = in.ConsumeIntegralInRange(0, 1);
    s.m_nOrientation = in.ConsumeIntegralInRange(0, 1);
    s.m_nCoordOrder = in.ConsumeIntegralInRange(0, 1);
    s.m_nMaxProfile = in.ConsumeIntegralInRange(1, 10);
    s.m_nProfSize = 0;
    s.m_palette.contrast = in.ConsumeBool() ? 1.0f : in.ConsumeFloatingPointInRange(1e-30f, PaletteData::kMaxContrast);
    for (std::string& name : s.m_strMarkerTypes)
        name = in.ConsumeBool() ? std::string() : in.ConsumeRandomLengthString(48);
}

}  // namespace surveyinput
