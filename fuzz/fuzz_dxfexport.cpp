// The DXF export of a survey read from fuzzed files, with fuzzed settings and choices
// (what to draw, circle radius, axis order, which markers are selected). The drawing is
// read back group by group: it must be a well-formed R12 drawing (pairs of group code
// and value on CR LF lines, the four sections, an entity's layer in the layer table,
// unique handles, finite numbers) that holds exactly the baselines and the two circles
// of every selected marker at the places the model gives, in the display unit and the
// axis order asked for.
//
// With QUARVIS_FUZZ_DXF_OUT set to a folder, each drawing that holds an entity is also
// written there, for the audit of a CAD reader (tests/app/dxfaudit.py) that
// scripts/fuzz.sh runs over the corpus.

#include "fuzzqt.h"
#include "surveyinput.h"

#include "app/export/dxfobject.h"
#include "app/document/quarvisdoc.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/profileorder.h"
#include "model/quarvisproject.h"
#include "model/utm.h"
#include "platform/core/messagetarget.h"
#include "platform/core/textnumbers.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Selection : platform::MessageTarget {
    std::vector<bool> rows;
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM) override
    {
        return msg == UM_IS_MARKER_SELECTED && wParam < rows.size() && rows[wParam] ? 1 : 0;
    }
};

struct Pair {
    int code;
    std::string value;
};

struct Entity {
    std::string kind;
    std::map<int, std::string> groups;
};

double Value(const std::string& text)
{
    double v = 0.0;
    if (platform::ParseDouble(text, v) != text.size() || !std::isfinite(v))
        std::fprintf(stderr, "not a finite number: \"%s\"\n", text.c_str());
    FUZZ_CHECK(platform::ParseDouble(text, v) == text.size());
    FUZZ_CHECK(std::isfinite(v));
    return v;
}

// The drawing as pairs: every line ends in CR LF, every code is a number.
std::vector<Pair> Pairs(const std::string& text)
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
    FUZZ_CHECK(lines.size() % 2 == 0);
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        std::string code = lines[i];
        while (!code.empty() && code.front() == ' ')
            code.erase(code.begin());
        int number = -1;
        FUZZ_CHECK(!code.empty() && platform::ParseInt(code, number) == code.size() && number >= 0);
        pairs.push_back({number, lines[i + 1]});
    }
    return pairs;
}

// The places a writer that works must have put into the drawing, from the model.
struct Expected {
    struct Circle {
        std::string layer;
        double x, y, z;
    };
    std::vector<point3D> baselines;  // start and end of each
    std::vector<Circle> circles;
};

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
    const int flags = in.ConsumeIntegralInRange(1, 7);
    const int radius = in.ConsumeIntegralInRange(0, 10000);
    const int axisOrder = in.ConsumeIntegralInRange(0, 1);
    Selection selection;
    ForEachProfile(*doc.m_pProject, [&](const KRadarProfile& profile) {
        for (std::size_t i = 0; i < profile.m_markerList.m_markers.size(); ++i)
            selection.rows.push_back(in.ConsumeBool());
    });

    CDXFObject::SetNextHandle(in.ConsumeIntegralInRange(1, 100));
    CDXFObject dxf(doc, &selection, flags, radius, axisOrder);
    const std::string text = dxf.WriteText();
    const std::vector<Pair> pairs = Pairs(text);

    // Sections in order, then EOF.
    std::vector<std::string> sections;
    std::set<std::string> layers;
    std::set<std::string> handles;
    std::vector<Entity> entities;
    std::size_t i = 0;
    auto at = [&](std::size_t k) -> const Pair& {
        FUZZ_CHECK(k < pairs.size());
        return pairs[k];
    };
    while (!(at(i).code == 0 && at(i).value == "EOF")) {
        FUZZ_CHECK(at(i).code == 0 && at(i).value == "SECTION");
        FUZZ_CHECK(at(i + 1).code == 2);
        const std::string section = at(i + 1).value;
        sections.push_back(section);
        i += 2;
        while (!(at(i).code == 0 && at(i).value == "ENDSEC")) {
            if (at(i).code == 0 && at(i).value != "TABLE" && at(i).value != "ENDTAB") {
                Entity e{at(i).value, {}};
                ++i;
                while (at(i).code != 0) {
                    FUZZ_CHECK(e.groups.count(at(i).code) == 0);
                    e.groups[at(i).code] = at(i).value;
                    ++i;
                }
                if (e.groups.count(5)) {
                    FUZZ_CHECK(handles.insert(e.groups[5]).second);
                }
                if (section == "TABLES" && e.kind == "LAYER") {
                    const std::string& name = e.groups[2];
                    FUZZ_CHECK(!name.empty() && name.size() <= 39);
                    // No character a CAD program refuses in a layer name.
                    for (const char c : name)
                        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && !std::strchr("<>/\\\":;?*|=,`", c));
                    FUZZ_CHECK(layers.insert(name).second);
                }
                if (section == "ENTITIES")
                    entities.push_back(std::move(e));
                continue;
            }
            if (at(i).code == 5)
                FUZZ_CHECK(handles.insert(at(i).value).second);
            ++i;
        }
        ++i;
    }
    FUZZ_CHECK(i + 1 == pairs.size());
    FUZZ_CHECK((sections == std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));

    // Every entity complete, on a layer of the table, at finite places.
    std::vector<const Entity*> lines, circles;
    for (const Entity& e : entities) {
        FUZZ_CHECK(e.kind == "LINE" || e.kind == "CIRCLE");
        FUZZ_CHECK(e.groups.count(5) && e.groups.count(8) && e.groups.count(62));
        FUZZ_CHECK(layers.count(e.groups.at(8)));
        for (const int code : {10, 20, 30})
            FUZZ_CHECK(e.groups.count(code) && (Value(e.groups.at(code)), true));
        if (e.kind == "LINE") {
            for (const int code : {11, 21, 31})
                FUZZ_CHECK(e.groups.count(code) && (Value(e.groups.at(code)), true));
            lines.push_back(&e);
        } else {
            FUZZ_CHECK(e.groups.count(40) && Value(e.groups.at(40)) >= 0.0);
            circles.push_back(&e);
        }
    }

    // The model's places, as the file must give them back.
    auto display = [&](double v) { return settings.ToDisplayUnits(v); };
    auto finite = [](const point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    auto writable = [&](const point3D& p) {
        return finite(p) && std::isfinite(display(p.x)) && std::isfinite(display(p.y)) && std::isfinite(display(p.z));
    };
    Expected expected;
    std::size_t markerIndex = 0;
    for (const auto& set : doc.m_pProject->m_sets) {
        const KProfileMatrix& matrix = set->m_matrix;
        if ((flags & CDXFObject::kBaseLines) && matrix.GetCount() > 0)
            if (const auto* first = dynamic_cast<const KBaseLineProfile*>(matrix.GetProfile(0)))
                if (writable(first->m_start) && writable(first->m_end)) {
                    expected.baselines.push_back(first->m_start);
                    expected.baselines.push_back(first->m_end);
                }
        for (int c = 0; c < matrix.GetCount(); ++c) {
            const KRadarProfile* profile = matrix.GetProfile(c);
            const bool gps = dynamic_cast<const KGPSProfile*>(profile) != nullptr;
            for (const KMarker& marker : profile->m_markerList.m_markers) {
                const bool selected = selection.rows[markerIndex++];
                if (!selected || !(flags & CDXFObject::kMarkers))
                    continue;
                point3D p = profile->GetTracePosition(marker.m_nTrace);
                const double surface = p.z - profile->m_header.m_gpsHeight;
                if (gps) {
                    double northing = p.y / GPS_POSITION_SCALE;
                    double easting = p.x / GPS_POSITION_SCALE;
                    if (ConvertLatLongToUtm(northing, easting).empty())
                        continue;
                    p.x = easting;
                    p.y = northing;
                }
                const double depth = surface - (static_cast<double>(marker.m_nSample) - settings.m_nZeroLevel) *
                                                   (settings.m_dVelocity * 0.5 /
                                                    profile->m_header.GetSamplingFrequency());
                for (const double z : {depth, surface}) {
                    const point3D at(p.x, p.y, z);
                    if (writable(at))
                        expected.circles.push_back({"", display(at.x), display(at.y), display(at.z)});
                }
            }
        }
    }

    // The circles of the selected markers, in order, at the same places (the file holds
    // 13 significant digits).
    FUZZ_CHECK(circles.size() == expected.circles.size());
    auto same = [](double a, double b) { return a == b || std::fabs(a - b) <= 1e-11 * std::max(std::fabs(a), std::fabs(b)); };
    for (std::size_t k = 0; k < circles.size(); ++k) {
        const Expected::Circle& want = expected.circles[k];
        const double first = Value(circles[k]->groups.at(10));
        const double second = Value(circles[k]->groups.at(20));
        FUZZ_CHECK(same(axisOrder == 1 ? want.y : want.x, first));
        FUZZ_CHECK(same(axisOrder == 1 ? want.x : want.y, second));
        FUZZ_CHECK(same(want.z, Value(circles[k]->groups.at(30))));
    }
    // The baselines, on their layer, in order.
    std::vector<const Entity*> baselines;
    for (const Entity* line : lines)
        if (line->groups.at(8) == "BaseLine")
            baselines.push_back(line);
    FUZZ_CHECK(2 * baselines.size() == expected.baselines.size());
    for (std::size_t k = 0; k < baselines.size(); ++k)
        for (int end = 0; end < 2; ++end) {
            const point3D& want = expected.baselines[2 * k + static_cast<std::size_t>(end)];
            const double x = display(want.x), y = display(want.y), z = display(want.z);
            FUZZ_CHECK(same(axisOrder == 1 ? y : x, Value(baselines[k]->groups.at(10 + end))));
            FUZZ_CHECK(same(axisOrder == 1 ? x : y, Value(baselines[k]->groups.at(20 + end))));
            FUZZ_CHECK(same(z, Value(baselines[k]->groups.at(30 + end))));
        }

    if (const char* out = std::getenv("QUARVIS_FUZZ_DXF_OUT"); out && *out && !entities.empty()) {
        static int n = 0;
        std::ofstream file(std::string(out) + "/drawing-" + std::to_string(n++) + ".dxf", std::ios::binary);
        file << text;
    }
    return 0;
}
