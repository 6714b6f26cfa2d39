// The ASCII table and the Trackfold file of a survey read from fuzzed files, with fuzzed
// settings, selection, coordinate mode and marker type. Both are read back: one row per
// selected marker, in order, whose columns give the marker's profile, type label,
// trace, sample and comment as they are and its numbers as the model computes them (to
// the decimals written); a value that is no number comes back as no number.

#include "fuzzqt.h"
#include "surveyinput.h"

#include "app/export/markertextexport.h"
#include "app/document/quarvisdoc.h"
#include "model/gpsprofile.h"
#include "model/profileorder.h"
#include "model/quarvisproject.h"
#include "model/utm.h"
#include "platform/core/textnumbers.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        FUZZ_CHECK(end != std::string::npos);
        lines.push_back(text.substr(start, end - start));
        FUZZ_CHECK(lines.back().find_first_of("\r\n") == std::string::npos);
        start = end + 2;
    }
    return lines;
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    return s;
}

// A column written with `decimals` decimals gives back the value; one that is no number
// (or none that fits a double) comes back as such.
void CheckNumber(const std::string& field, double value, int decimals)
{
    const std::string text = Trimmed(field);
    double parsed = 0.0;
    const std::size_t used = platform::ParseDouble(text, parsed);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(used == 0 || !std::isfinite(parsed));
        return;
    }
    FUZZ_CHECK(used == text.size() && !text.empty());
    FUZZ_CHECK(std::fabs(parsed - value) <= 0.5 * std::pow(10.0, -decimals) + std::fabs(value) * 1e-15);
}

// What the table makes of a comment or type name: a blank for each tab, line break or NUL.
std::string OneLine(std::string s)
{
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartQt<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const surveyinput::Survey survey = surveyinput::WriteSurvey(in);
    AppSettings settings;
    surveyinput::FillSettings(in, settings);
    CQuarvisDoc doc(settings);
    if (!doc.OnOpenDocument(survey.projectPath))
        return 0;
    const KQuarvisProject& project = *doc.m_pProject;
    const bool baseline = project.m_nVersion == 1 || project.m_nVersion == 3;
    const bool utm = in.ConsumeBool();
    const int trackfoldType = in.ConsumeIntegralInRange(0, 15);
    std::vector<bool> selected;
    ForEachProfile(project, [&](const KRadarProfile& profile) {
        for (std::size_t i = 0; i < profile.m_markerList.m_markers.size(); ++i)
            selected.push_back(in.ConsumeBool());
    });
    const MarkerTextExport table(project, settings, selected);

    const std::vector<std::string> ascii = Lines(table.AsciiText(utm));
    const std::vector<std::string> trackfold = Lines(table.TrackfoldText(trackfoldType));
    FUZZ_CHECK(ascii.size() >= 2 && ascii[1].empty());
    std::size_t row = 2, index = 0, track = 0;
    ForEachProfile(project, [&](const KRadarProfile& profile) {
        for (const KMarker& marker : profile.m_markerList.m_markers) {
            if (!selected[index++])
                continue;
            const point3D p = profile.GetTracePosition(marker.m_nTrace);
            const double depth = MarkerTextExport::MarkerDepth(profile, marker, settings);
            const double surface = p.z - profile.m_header.m_gpsHeight;

            FUZZ_CHECK(row < ascii.size());
            const std::string& line = ascii[row++];
            // The comment is everything after the last tab; the other columns are the
            // fields between tabs that are not empty.
            const std::size_t lastTab = line.rfind('\t');
            FUZZ_CHECK(lastTab != std::string::npos);
            FUZZ_CHECK(line.substr(lastTab + 1) == OneLine(marker.m_strComment));
            std::vector<std::string> fields;
            std::size_t start = 0;
            while (start < lastTab) {
                const std::size_t tab = line.find('\t', start);
                if (tab > start)
                    fields.push_back(line.substr(start, tab - start));
                start = tab + 1;
            }
            if (fields.size() != (baseline ? 7u : 8u))
                std::fprintf(stderr, "row of %zu columns: \"%s\"\n", fields.size(), line.c_str());
            FUZZ_CHECK(fields.size() == (baseline ? 7u : 8u));
            FUZZ_CHECK(Trimmed(fields[0]) == Trimmed(GetFileNameFromPath(profile.GetDataPath())));
            const std::string label = Trimmed(OneLine(MarkerTextExport::TypeLabel(marker.m_nType, settings)));
            if (Trimmed(fields[1]) != label)
                std::fprintf(stderr, "type column \"%s\" (%zu), label \"%s\" (%zu)\n", fields[1].c_str(), fields[1].size(), label.c_str(), label.size());
            FUZZ_CHECK(Trimmed(fields[1]) == label);
            int value = 0;
            FUZZ_CHECK(platform::ParseInt(Trimmed(fields[2]), value) > 0 && value == marker.m_nTrace);
            FUZZ_CHECK(platform::ParseInt(Trimmed(fields[3]), value) > 0 && value == marker.m_nSample);
            if (baseline) {
                CheckNumber(fields[4], settings.ToDisplayUnits(p.x), 3);
                CheckNumber(fields[5], settings.ToDisplayUnits(p.y), 3);
                CheckNumber(fields[6], settings.ToDisplayUnits(depth), 3);
            } else {
                double first = p.x / GPS_POSITION_SCALE;
                double second = p.y / GPS_POSITION_SCALE;
                if (utm)
                    ConvertLatLongToUtm(second, first);
                CheckNumber(fields[4], first, utm ? 3 : 6);
                CheckNumber(fields[5], second, utm ? 3 : 6);
                CheckNumber(fields[6], depth, 3);
                CheckNumber(fields[7], surface, 3);
            }

            if (marker.m_nType != trackfoldType)
                continue;
            FUZZ_CHECK(track < trackfold.size());
            const std::string& fix = trackfold[track++];
            std::vector<std::string> columns;
            start = 0;
            for (;;) {
                const std::size_t tab = fix.find('\t', start);
                columns.push_back(fix.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                if (tab == std::string::npos)
                    break;
                start = tab + 1;
            }
            FUZZ_CHECK(columns.size() == 3);
            CheckNumber(columns[0], p.y / GPS_POSITION_SCALE, 6);
            CheckNumber(columns[1], p.x / GPS_POSITION_SCALE, 6);
            CheckNumber(columns[2], settings.ToDisplayUnits(depth), 2);
        }
    });
    FUZZ_CHECK(row == ascii.size());
    FUZZ_CHECK(track == trackfold.size());
    return 0;
}
