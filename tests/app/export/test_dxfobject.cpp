// The DXF drawing of baselines, tracks and selected markers, on projects written by the test.

#include "app/export/dxfobject.h"

#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/radarprofile.h"
#include "model/utm.h"
#include "platform/core/textnumbers.h"

#include "../../model/projectfixtures.h"
#include "../exportfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

// The main frame's side of the marker list: the rows in `rows` are selected.
using SelectionProbe = exportfixtures::SelectionFrame;

// Builds profile files of three traces with the given marker rows and optional coordinate text.
// Every project here has three traces, so on a baseline line of length 1 trace 1 lands halfway, at
// 0.5.
ProfileFiles Files(const std::string& markers, const std::string& coordinates = "")
{
    ProfileFiles f;
    f.traces = 3;
    f.markers = markers;
    f.coordinates = coordinates;
    return f;
}

// Each test writes its own project into a scratch directory and opens it through the fixture's
// document. Tests then set the frame's selected rows and export.
class DxfTest : public testing::Test {
protected:
    // The handle counter keeps counting across exports, so it is put back to 1 here; the golden
    // texts number their handles from 1. The depths in the expectations are computed from velocity
    // 0.1.
    void SetUp() override
    {
        testsupport::ResetBoxes();
        dir = testsupport::ScratchDir();
        settings.m_dVelocity = 0.1;
        CDXFObject::SetNextHandle(1);
    }

    // Baseline (0,0)-(10,0); line A crosses at 2, line B at 6, both forward from the
    // baseline (the angle's sine and cosine carry the small error of the six-decimal pi
    // that baseline positions use).
    // A: markers of types 4 and 1; B: one of type 4 and one of type 0.
    void OpenBaselineProject()
    {
        // Marker rows read as trace, sample, type and name, as the golden coordinates show. For
        // example, A's "1 2 4 pipe" is trace 1, sample 2, type 4, and B's "2 3 4" is trace 2,
        // sample 3.
        WriteProfile(dir, "A", Files("1\t2\t4\tpipe\r\n0\t1\t1\t\r\n"));
        WriteProfile(dir, "B", Files("2\t3\t4\t\r\n1\t0\t0\tstone\r\n"));
        const std::string qvx = testsupport::WriteFile(
            dir + "/Site.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y:0.000\r\n"
                               "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
                               "A\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n"
                               "B\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:6.000\r\n");
        ASSERT_EQ(1, doc.OnOpenDocument(qvx));
        // Sampling is set after opening because the profile headers exist only once the project is
        // loaded.
        SetSampling();
    }

    // One GPS line of three fixes with one marker at trace 1, 1.5 m below the antenna.
    void OpenGpsProject()
    {
        // Three fixes at traces 1 to 3. The third moves east and is 1 m higher, so the two track
        // lines differ in every coordinate; the same latitude, longitude and altitude values
        // reappear in the golden test's own fix table.
        const std::string cor = projectfixtures::Fix(1, 52.5, 13.4, 40.0) + projectfixtures::Fix(2, 52.5001, 13.4, 40.0) +
                                projectfixtures::Fix(3, 52.5002, 13.4001, 41.0);
        WriteProfile(dir, "G", Files("1\t4\t2\t\r\n", cor));
        const std::string qvx =
            testsupport::WriteFile(dir + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
        ASSERT_EQ(1, doc.OnOpenDocument(qvx));
        SetSampling();
        // The antenna height is set on the single loaded line G, after SetSampling. The golden
        // expectation takes the marker's surface as the fix altitude less this height.
        doc.m_pProject->m_sets[0]->m_matrix.GetProfile(0)->m_header.m_gpsHeight = 1.5;
    }

    // Sampling frequency 2: with velocity 0.1 one sample is 0.025 deep.
    void SetSampling()
    {
        // Every profile of every set gets the same header values, so one sample means the same
        // depth on all lines.
        for (const auto& set : doc.m_pProject->m_sets)
            for (int c = 0; c < set->m_matrix.GetCount(); ++c) {
                KHeaderInfo& h = set->m_matrix.GetProfile(c)->m_header;
                h.m_frequencySteps = 1;
                h.m_systemCalibration = 0.5;
            }
    }

    // Returns the drawing as a string without touching a file. Radius and axis order default to 1
    // and 0, and each call takes its handles from the shared counter.
    std::string Export(int flags, int radius = 1, int axisOrder = 0)
    {
        CDXFObject dxf(doc, &frame, flags, radius, axisOrder);
        return dxf.WriteText();
    }

    // Must stay declared before doc: doc is built from it, and members are initialised in
    // declaration order.
    AppSettings settings;
    CQuarvisDoc doc{settings};
    // Tests fill frame.rows before exporting; an empty set stands for no selected marker.
    SelectionProbe frame;
    std::string dir;
};

// All three parts of a drawing. The GPS test shows kBaseLines adds nothing where the project has
// no baseline.
constexpr int kAll = CDXFObject::kBaseLines | CDXFObject::kProfileTracks | CDXFObject::kMarkers;

// Tables and frame of a drawing whose handles start at 1, with `layers` after BaseLine
// and Profiles.
std::string Head(bool feet, const std::vector<std::pair<std::string, int>>& layers, int& handle)
{
    // $MEASUREMENT is written as 0 for feet and 1 for metres. `handle` is taken by reference so
    // the caller's entities continue from the last table handle. With four marker layers, VPORT
    // and LTYPE take 1 and 2, the six layers take 3 to 8, STYLE to DIMSTYLE take 9 to 13, and the
    // first entity gets 14.
    std::string t = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n  9\r\n$MEASUREMENT\r\n"
                    "  70\r\n";
    t += feet ? "  0\r\n" : "  1\r\n";
    t += "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n";
    auto table = [&](const char* name) {
        t += platform::Format("  0\r\nTABLE\r\n  2\r\n%s\r\n  5\r\n%d\r\n 70\r\n     0\r\n  0\r\nENDTAB\r\n", name,
                              handle++);
    };
    table("VPORT");
    table("LTYPE");
    // The LAYER table itself gets no handle; only its entries do.
    t += "  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n     3\r\n";
    // BaseLine (colour 1) and Profiles (colour 5) head the layer list in every expected drawing.
    // This holds even when nothing is drawn on them, as in the GPS project or with nothing
    // selected.
    std::vector<std::pair<std::string, int>> all = {{"BaseLine", 1}, {"Profiles", 5}};
    all.insert(all.end(), layers.begin(), layers.end());
    for (const auto& [name, colour] : all)
        t += platform::Format("  0\r\nLAYER\r\n  5\r\n%d\r\n  2\r\n%s\r\n 70\r\n     0\r\n 62\r\n     %d\r\n", handle++,
                              name.c_str(), colour);
    t += "  0\r\nENDTAB\r\n";
    for (const char* name : {"STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE"})
        table(name);
    t += "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    return t;
}

const char kTail[] = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

// The coordinates are passed as ready text, so each expectation spells out the exact digits the
// writer must produce.
std::string Line(int handle, const char* layer, int colour, const char* a[3], const char* b[3])
{
    return platform::Format("  0\r\nLINE\r\n  5\r\n%d\r\n  8\r\n%s\r\n 62\r\n     %d\r\n"
                            "           10\r\n%s\r\n 20\r\n%s\r\n 30\r\n%s\r\n"
                            "           11\r\n%s\r\n 21\r\n%s\r\n 31\r\n%s\r\n",
                            handle, layer, colour, a[0], a[1], a[2], b[0], b[1], b[2]);
}

// Like Line, but with one centre, the radius under group 40 and the 0,0,1 extrusion direction.
std::string Circle(int handle, const char* layer, int colour, const char* c[3], const char* radius)
{
    return platform::Format("  0\r\nCIRCLE\r\n  5\r\n%d\r\n  8\r\n%s\r\n 62\r\n     %d\r\n"
                            "           10\r\n%s\r\n 20\r\n%s\r\n 30\r\n%s\r\n 40\r\n%s\r\n"
                            "210\r\n0\r\n220\r\n0\r\n230\r\n1\r\n",
                            handle, layer, colour, c[0], c[1], c[2], radius);
}

TEST_F(DxfTest, BaselineProjectGolden)
{
    OpenBaselineProject();
    // Only type 1 gets a name. The type 4 markers fall back to "type #5", one more than their type
    // number.
    settings.m_strMarkerTypes[1] = "Cable";
    // Rows count markers across profiles in order: A's two markers are rows 0 and 1, and B's are
    // rows 2 and 3.
    frame.rows = {0, 1, 2};  // both markers of A, the type 4 marker of B
    const std::string path = dir + "/out.dxf";
    // A file already at the path is replaced. The comparison below finds only the new drawing in
    // it.
    testsupport::WriteFile(path, "old drawing");
    // Radius 3 comes out as 0.3 with float rounding ("3.000000119209e-01"), the same tenths seen
    // in the GPS test (10 gives 1.0) and the dialog test (5 gives 0.5).
    CDXFObject dxf(doc, &frame, kAll, 3, 0);
    std::string error;
    ASSERT_TRUE(dxf.WriteFile(path, &error)) << error;

    int h = 1;
    // All depth1 layers come first, then all depth2 layers. Within each group, types follow their
    // first selected marker: type 4 (A's first marker) before type 1.
    std::string expected = Head(false,
                                {{"Markers - type #5 depth1", 2},
                                 {"Markers - Cable depth1", 3},
                                 {"Markers - type #5 depth2", 2},
                                 {"Markers - Cable depth2", 3}},
                                h);
    const char* zero = "0.000000000000e+00";
    const char* radius = "3.000000119209e-01";
    {
        const char* a[] = {zero, zero, zero};
        const char* b[] = {"1.000000000000e+01", zero, zero};
        // After the tables come the baseline, then each profile's track followed by two circles
        // per selected marker. The first circle is at the marker's depth, the second at the same
        // place with z 0.
        expected += Line(h++, "BaseLine", 1, a, b);
    }
    {
        const char* a[] = {"2.000000000000e+00", zero, zero};
        const char* b[] = {"2.000000326795e+00", "-9.999999999999e-01", zero};
        expected += Line(h++, "Profiles", 5, a, b);
    }
    {
        // Trace 1, sample 2: 0.5 along the line, 0.05 deep.
        const char* depth[] = {"2.000000163397e+00", "-5.000000000000e-01", "-5.000000000000e-02"};
        const char* surface[] = {"2.000000163397e+00", "-5.000000000000e-01", zero};
        expected += Circle(h++, "Markers - type #5 depth1", 2, depth, radius);
        expected += Circle(h++, "Markers - type #5 depth2", 2, surface, radius);
    }
    {
        // A's type 1 marker is at trace 0, sample 1: the start of line A, 1 × 0.025 deep.
        const char* depth[] = {"2.000000000000e+00", zero, "-2.500000000000e-02"};
        const char* surface[] = {"2.000000000000e+00", zero, zero};
        expected += Circle(h++, "Markers - Cable depth1", 3, depth, radius);
        expected += Circle(h++, "Markers - Cable depth2", 3, surface, radius);
    }
    {
        const char* a[] = {"6.000000000000e+00", zero, zero};
        const char* b[] = {"6.000000326795e+00", "-9.999999999999e-01", zero};
        expected += Line(h++, "Profiles", 5, a, b);
    }
    {
        // B's marker is at trace 2, sample 3: the end of line B, 3 × 0.025 = 0.075 deep.
        const char* depth[] = {"6.000000326795e+00", "-9.999999999999e-01", "-7.500000000000e-02"};
        const char* surface[] = {"6.000000326795e+00", "-9.999999999999e-01", zero};
        expected += Circle(h++, "Markers - type #5 depth1", 2, depth, radius);
        expected += Circle(h++, "Markers - type #5 depth2", 2, surface, radius);
    }
    expected += kTail;
    EXPECT_EQ(expected, testsupport::ReadFile(path));
    // The counter now stands one past the last entity handle.
    EXPECT_EQ(h, CDXFObject::GetNextHandle());
}

TEST_F(DxfTest, GpsProjectGoldenInFeetNorthingFirst)
{
    OpenGpsProject();
    // Units 1 selects feet: each coordinate and the radius are divided by 0.3048, and the header's
    // $MEASUREMENT is 0.
    settings.m_nUnits = 1;
    frame.rows = {0};
    // No baseline in a GPS project even when asked for.
    const std::string text = Export(kAll, 10, 1);

    int h = 1;
    std::string expected = Head(true, {{"Markers - type #3 depth1", 2}, {"Markers - type #3 depth2", 2}}, h);
    // Formats like the writer does, with %.12e of the metre value over 0.3048.
    auto feet = [](double metres) { return platform::Format("%.12e", metres / 0.3048); };
    // UTM of the fixes; northing first.
    struct Fix {
        double lat, lon, alt;
    } fixes[] = {{52.5, 13.4, 40.0}, {52.5001, 13.4, 40.0}, {52.5002, 13.4001, 41.0}};
    std::vector<std::vector<std::string>> utm;
    for (const Fix& f : fixes) {
        double n = f.lat, e = f.lon;
        // ConvertLatLongToUtm overwrites n and e with northing and easting and returns the zone.
        // All three fixes fall in 33U. With axis order 1 the northing is the x value.
        EXPECT_EQ("33U", ConvertLatLongToUtm(n, e));
        utm.push_back({feet(n), feet(e), feet(f.alt)});
    }
    // Two track lines join the three fixes in turn. There is no BaseLine entity, even though kAll
    // is passed.
    for (int i = 0; i < 2; ++i) {
        const char* a[] = {utm[i][0].c_str(), utm[i][1].c_str(), utm[i][2].c_str()};
        const char* b[] = {utm[i + 1][0].c_str(), utm[i + 1][1].c_str(), utm[i + 1][2].c_str()};
        expected += Line(h++, "Profiles", 5, a, b);
    }
    // The marker at trace index 1 lies on the first fix (trace number 1); surface 40 - 1.5,
    // sample 4 is 0.1 deeper.
    const std::string depth = feet(38.4), surface = feet(38.5), radius = feet(1.0f);
    // Both circles of the marker share the first fix's northing and easting; only z differs.
    const char* d[] = {utm[0][0].c_str(), utm[0][1].c_str(), depth.c_str()};
    const char* s[] = {utm[0][0].c_str(), utm[0][1].c_str(), surface.c_str()};
    expected += Circle(h++, "Markers - type #3 depth1", 2, d, radius.c_str());
    expected += Circle(h++, "Markers - type #3 depth2", 2, s, radius.c_str());
    expected += kTail;
    EXPECT_EQ(expected, text);
    // Northing first: about 5.8e6 m, 1.9e7 ft.
    EXPECT_NE(std::string::npos, text.find("           10\r\n1.9"));
}

// Layer names and the entities of each kind, in order of writing.
struct Summary {
    std::vector<std::string> layers;    // "name/colour"
    std::vector<std::string> entities;  // "LINE layer" or "CIRCLE layer"
};

// Reads a drawing by group-code pairs. Each line loses its last character, the '\r' of "\r\n". At
// every "  0" line, the next line names the record. For LAYER, the name is 5 lines on and the
// colour 9 lines on; for LINE and CIRCLE, the layer is 5 lines on. This matches the field order
// built by Head, Line and Circle.
Summary Summarise(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.substr(0, l.size() - 1));
    Summary s;
    // The bound keeps lines[i + 1] in range. The larger offsets read further into the record that
    // follows.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != "  0")
            continue;
        const std::string& kind = lines[i + 1];
        if (kind == "LAYER")
            s.layers.push_back(lines[i + 5] + "/" + platform::TrimBlanks(lines[i + 9]).data());
        else if (kind == "LINE" || kind == "CIRCLE")
            s.entities.push_back(kind + " " + lines[i + 5]);
    }
    return s;
}

TEST_F(DxfTest, SelectionAndFlagsDecideWhatIsWritten)
{
    OpenBaselineProject();
    settings.m_strMarkerTypes[0] = "Stone";
    const std::vector<std::string> base = {"BaseLine/1", "Profiles/5"};
    // Base layers followed by the case's marker layers.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = base;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // Selected rows decide which marker layers exist even without kMarkers: "tracks only" keeps
    // four marker layers but writes no circle and no baseline. Rows {3, 1} give A's type 1 marker
    // first, then B's type 0 marker named Stone. Row 4 lies past B's last marker (row 3), so it
    // selects nothing.
    struct Case {
        const char* name;
        int flags;
        std::set<int> rows;
        std::vector<std::string> layers;
        std::vector<std::string> entities;
    } cases[] = {
        {"nothing selected", kAll, {}, base,
         {"LINE BaseLine", "LINE Profiles", "LINE Profiles"}},
        {"tracks only, B's markers selected", CDXFObject::kProfileTracks, {2, 3},
         with({"Markers - type #5 depth1/2", "Markers - Stone depth1/3", "Markers - type #5 depth2/2",
               "Markers - Stone depth2/3"}),
         {"LINE Profiles", "LINE Profiles"}},
        {"markers only, order of appearance", CDXFObject::kMarkers, {3, 1},
         with({"Markers - type #2 depth1/2", "Markers - Stone depth1/3", "Markers - type #2 depth2/2",
               "Markers - Stone depth2/3"}),
         {"CIRCLE Markers - type #2 depth1", "CIRCLE Markers - type #2 depth2", "CIRCLE Markers - Stone depth1",
          "CIRCLE Markers - Stone depth2"}},
        {"a row beyond the markers", CDXFObject::kMarkers, {4}, base, {}},
    };
    // One opened project serves every case; only the rows and flags change. The handles move on
    // with each export, which Summarise ignores.
    for (const Case& c : cases) {
        frame.rows = c.rows;
        const Summary s = Summarise(Export(c.flags));
        EXPECT_EQ(c.layers, s.layers) << c.name;
        EXPECT_EQ(c.entities, s.entities) << c.name;
    }

    // Without a main frame nothing is selected.
    CDXFObject noFrame(doc, nullptr, kAll, 1, 0);
    // A null frame gives the same layers as an empty selection.
    EXPECT_EQ(base, Summarise(noFrame.WriteText()).layers);
}

TEST_F(DxfTest, ManyMarkerTypesAndOddNames)
{
    // Nine types, unknown ones among them: every selected marker gets its layers.
    std::string markers;
    // Nine markers, all at trace 0, sample 1, on the one line A.
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 13, 200};
    for (int t : types)
        markers += platform::Format("0\t1\t%d\t\r\n", t);
    WriteProfile(dir, "A", Files(markers));
    const std::string qvx = testsupport::WriteFile(
        dir + "/Many.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0\r\nSTART_Y:0\r\n"
                           "STOP_X:10\r\nSTOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\nA\r\nX_LENGTH:0\r\nX_ANGLE:270\r\n"
                           "X_DIST2BASE:1\r\n");
    ASSERT_EQ(1, doc.OnOpenDocument(qvx));
    SetSampling();
    // The CR LF pair in this name is turned into two '_'.
    settings.m_strMarkerTypes[0] = "Pipe\r\nA very long marker type name";
    // Characters a layer name may not hold in a CAD program (the DXF audit of the
    // fuzzed export found them) become '_'.
    settings.m_strMarkerTypes[5] = "Void: 1/2";
    settings.m_strMarkerTypes[13] = "Void: 1/2";
    // Rows 0 to 8 select all nine markers.
    for (int i = 0; i < 9; ++i)
        frame.rows.insert(i);

    // Types 5 and 13 share "Void: 1/2", type 200 shares type 0's name: seven layer pairs.
    const Summary s = Summarise(Export(CDXFObject::kMarkers));
    // 10 characters of prefix, "Pipe__" and "A very long mark" make 32 characters; " depth1"
    // brings the layer name to 39.
    const std::string longName = "Markers - Pipe__A very long mark";
    EXPECT_EQ(39u, (longName + " depth1").size());
    EXPECT_EQ((std::vector<std::string>{"BaseLine/1", "Profiles/5", longName + " depth1/2", "Markers - type #2 depth1/3",
                                        "Markers - type #3 depth1/5", "Markers - type #4 depth1/7",
                                        "Markers - type #5 depth1/4", "Markers - Void_ 1_2 depth1/6",
                                        "Markers - type #7 depth1/8", longName + " depth2/2",
                                        "Markers - type #2 depth2/3", "Markers - type #3 depth2/5",
                                        "Markers - type #4 depth2/7", "Markers - type #5 depth2/4",
                                        "Markers - Void_ 1_2 depth2/6", "Markers - type #7 depth2/8"}),
              s.layers);
    // 9 markers × 2 circles. There is no line because only kMarkers is set.
    ASSERT_EQ(18u, s.entities.size());
    // Each marker writes depth1 then depth2. So entry 14 is the eighth marker's depth1 (type 13),
    // and entry 17 is the ninth marker's depth2 (type 200, under type 0's name).
    EXPECT_EQ("CIRCLE Markers - Void_ 1_2 depth1", s.entities[14]);
    EXPECT_EQ("CIRCLE " + longName + " depth2", s.entities[17]);
}

// A number that would be written as "nan" or "inf" makes the drawing unreadable: its
// entity is left out. The fuzzed export found places that are finite in metres but
// not in feet (a baseline beyond 5.5e307 m).
TEST_F(DxfTest, NumbersThatCannotBeWrittenLeaveTheirEntityOut)
{
    struct Case {
        const char* name;
        // Edits the freshly opened project or the settings before the export.
        std::function<void(CQuarvisDoc&, AppSettings&)> change;
        std::vector<std::string> entities;
    };
    // With no frequency steps on A, row 0's marker has no depth: its depth1 circle is dropped and
    // its surface circle kept. In feet, 1e308 m / 0.3048 exceeds the largest double, so the
    // baseline line goes while both circles stay.
    const Case cases[] = {
        {"no sampling frequency: no depth, the surface circle stays",
         [](CQuarvisDoc& d, AppSettings&) { d.m_pProject->m_sets[0]->m_matrix.GetProfile(0)->m_header.m_frequencySteps = 0; },
         {"LINE BaseLine", "CIRCLE Markers - type #5 depth2"}},
        {"a baseline beyond what feet can hold",
         [](CQuarvisDoc& d, AppSettings& s) {
             s.m_nUnits = 1;
             // Both profiles of the set, reached through their baseline profile type.
             for (int c = 0; c < 2; ++c)
                 dynamic_cast<KBaseLineProfile*>(d.m_pProject->m_sets[0]->m_matrix.GetProfile(c))->m_end.x = 1e308;
         },
         {"CIRCLE Markers - type #5 depth1", "CIRCLE Markers - type #5 depth2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new directory, metres and a newly opened project, so one case's
        // edits don't reach the next.
        dir = testsupport::ScratchDir();
        settings.m_nUnits = 0;
        OpenBaselineProject();
        frame.rows = {0};
        c.change(doc, settings);
        // No tracks are requested, so only the baseline line and row 0's two circles can appear.
        const std::string text = Export(CDXFObject::kMarkers | CDXFObject::kBaseLines);
        EXPECT_EQ(c.entities, Summarise(text).entities);
        // The numbers are written in %e form, which spells non-finite values as "nan" or "inf".
        EXPECT_EQ(std::string::npos, text.find("nan"));
        EXPECT_EQ(std::string::npos, text.find("inf"));
    }
}

TEST_F(DxfTest, HandlesCountOnAcrossExports)
{
    OpenBaselineProject();
    // The first export takes its handles from 1, as set in SetUp.
    Export(kAll);
    const int next = CDXFObject::GetNextHandle();
    EXPECT_GT(next, 1);
    const std::string second = Export(kAll);
    // The second export's first handle, on VPORT, continues from the counter instead of going back
    // to 1.
    EXPECT_NE(std::string::npos, second.find(platform::Format("VPORT\r\n  5\r\n%d\r\n", next)));
}

TEST_F(DxfTest, FailedWriteKeepsTheOldFileAndSaysSo)
{
    OpenBaselineProject();
    std::string error;
    CDXFObject dxf(doc, &frame, kAll, 1, 0);
    // The parent folder does not exist. The call returns false with an error text and does not
    // create the folder.
    EXPECT_FALSE(dxf.WriteFile(dir + "/missing/out.dxf", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir + "/missing"));

    // A folder in the way is not replaced.
    fs::create_directory(dir + "/taken.dxf");
    // The error text is optional: no pointer is passed here.
    EXPECT_FALSE(dxf.WriteFile(dir + "/taken.dxf"));
    EXPECT_TRUE(fs::is_directory(dir + "/taken.dxf"));
}

}  // namespace
