// Tools > Convert project BL to GPS: the coordinate dialog and the conversion of a small
// baseline project written by the test.

#include "app/document/convertdlg.h"
#include "app/document/quarvisdoc.h"
#include "app/shell/commandids.h"

#include "model/appsettings.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/pathhelpers.h"
#include "model/utm.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/copyprogressdlg.h"
#include "platform/gui/filedlg.h"

#include "../../model/projectfixtures.h"
#include "../appfixtures.h"
#include "filedlgtesting.h"
#include "testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

class ConvertDoc : public CQuarvisDoc {
public:
    explicit ConvertDoc(AppSettings& settings) : CQuarvisDoc(settings) {}

    int RunConvertDialog(CConvertDlg& dialog) override
    {
        ++dialogs;
        dialog.InitDialog();
        if (!accept)
            return platform::IDCANCEL;
        dialog.m_startLat = startLat;
        dialog.m_startLon = startLon;
        dialog.m_endLat = endLat;
        dialog.m_endLon = endLon;
        return platform::IDOK;
    }
    void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }
    void RedrawSiteMap(int, int reinit) override { reinits += reinit; }

    CConvertDlg::Angle startLat, startLon, endLat, endLon;
    bool accept = true;
    int dialogs = 0;
    int reinits = 0;
    std::vector<std::string> recent;
};

CConvertDlg::Angle Dms(int degrees, int minutes, double seconds)
{
    CConvertDlg::Angle a;
    a.m_nDegrees = degrees;
    a.m_nMinutes = minutes;
    a.m_dSeconds = seconds;
    return a;
}

struct Line {
    std::string name;
    double dist;
    double angle;
    double length;
};

// A version 1 project: one block per baseline, each with its lines.
std::string BaselineProject(const std::vector<std::pair<std::string, std::vector<Line>>>& blocks)
{
    std::string text = platform::Format("VERSION:1\r\nNUMBER_OF_BASELINES:%zu\r\n", blocks.size());
    int b = 0;
    for (const auto& [points, lines] : blocks) {
        text += platform::Format("BASELINE:%d\r\n", ++b) + points;
        text += platform::Format("NUMBER_OF_PROFILES:%zu\r\n", lines.size());
        for (const Line& l : lines)
            text += platform::Format("%s\r\nX_LENGTH:%.3f\r\nX_ANGLE:%.3f\r\nX_DIST2BASE:%.3f\r\n", l.name.c_str(), l.length,
                                     l.angle, l.dist);
    }
    return text;
}

std::string Points(double x0, double y0, double x1, double y1)
{
    return platform::Format("START_X:%.3f\r\nSTART_Y: %.3f\r\nSTOP_X:%.3f\r\nSTOP_Y:%.3f\r\n", x0, y0, x1, y1);
}

ProfileFiles Traces(int traces, const std::string& markers = "")
{
    ProfileFiles f;
    f.traces = traces;
    f.markers = markers;
    return f;
}

// Every entry of a folder by name, files with their bytes and folders as "name/": a
// temporary folder left behind shows too.
std::map<std::string, std::string> FolderState(const std::string& dir)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory())
            state[name + "/"] = "";
        else
            state[name] = testsupport::ReadFile(entry.path().string());
    }
    return state;
}

// The entries of `after` that `before` has, with the bytes `after` gives them.
std::map<std::string, std::string> Kept(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after)
{
    std::map<std::string, std::string> kept;
    for (const auto& [name, bytes] : before)
        if (const auto it = after.find(name); it != after.end())
            kept[name] = it->second;
    return kept;
}

const char kReplaceQuestion[] = "These files already exist and would be replaced by the converted project:\n";

class ConvertTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        dir = testsupport::ScratchDir();
        settings.m_nOrientation = 1;
        // A baseline of 20 m due north of 59 30' N, 17 45' 30" E (0.6469" of latitude).
        doc.startLat = Dms(59, 30, 0.0);
        doc.startLon = Dms(17, 45, 30.0);
        doc.endLat = Dms(59, 30, 0.6469);
        doc.endLon = Dms(17, 45, 30.0);
    }

    // Two baselines of 20 m; three lines of 11 traces 0.5 m apart. P1 carries markers,
    // P2 the optional .add and .em files.
    void OpenSite()
    {
        WriteProfile(dir, "P1", Traces(11, "3\t1\t2\tpipe\r\n"));
        WriteProfile(dir, "P2", Traces(11));
        WriteProfile(dir, "P3", Traces(11));
        testsupport::WriteFile(dir + "/P2.ADD", "add");
        testsupport::WriteFile(dir + "/P2.EM", "em");
        const std::string qvx = testsupport::WriteFile(
            dir + "/Site.qvx", BaselineProject({{Points(0, 0, 20, 0), {{"P1", 5, 90, 0}, {"P2", 12, 270, 1}}},
                                                {Points(0, 30, 20, 30), {{"P3", 8, 90, 0.5}}}}));
        ASSERT_EQ(1, doc.OnOpenDocument(qvx));
    }

    AppSettings settings;
    ConvertDoc doc{settings};
    std::string dir;
    testsupport::FileDialogAnswers files;
};

TEST_F(ConvertTest, ConvertedProjectReopensWithTracesAlongTheGivenBaseline)
{
    OpenSite();
    testsupport::WriteFile(dir + "/Project1.qvx", "VERSION:2\r\n");
    testsupport::WriteFile(dir + "/Project2.qvx", "VERSION:2\r\n");
    files.otherwise = dir + "/Geo.qvx";
    doc.OnConvertBaseLineToGPS();
    EXPECT_TRUE(testsupport::Boxes().empty()) << testsupport::Boxes()[0].text;

    ASSERT_EQ(1u, files.requests.size());
    testsupport::ExpectSaveDialog(files.requests[0], "qvx", dir + "/Project4",
                                  "Quarvis project files (*.qvx)|*.qvx|All files (*.*)|*.*||");

    // The document shows the new project, read back from its files.
    EXPECT_EQ(dir + "/Geo.qvx", doc.GetPathName());
    ASSERT_FALSE(doc.recent.empty());
    EXPECT_EQ(dir + "/Geo.qvx", doc.recent.back());
    EXPECT_EQ(1, doc.reinits);
    EXPECT_FALSE(doc.IsModified());
    const KQuarvisProject& project = *doc.m_pProject;
    EXPECT_EQ(2, project.m_nVersion);
    ASSERT_EQ(1u, project.m_sets.size());
    ASSERT_EQ(3, project.m_sets[0]->m_matrix.GetCount());
    EXPECT_EQ("VERSION:2\r\nNUMBER_OF_PROFILES:3\r\nGeo0001\r\nGeo0002\r\nGeo0003\r\n",
              testsupport::ReadFile(dir + "/Geo.qvx"));
    for (const char* name : {"Geo0001.rad", "Geo0001.rd3", "Geo0001.mrk", "Geo0001.cor", "Geo0002.add", "Geo0002.em",
                             "Geo0003.rd3"})
        EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(dir + "/Geo0001.add"));
    EXPECT_EQ("add", testsupport::ReadFile(dir + "/Geo0002.add"));
    EXPECT_EQ(testsupport::ReadFile(dir + "/P3.RD3"), testsupport::ReadFile(dir + "/Geo0003.rd3"));
    EXPECT_EQ("HEADER VERSION:100\r\n3\t1\t2\tpipe\r\n", testsupport::ReadFile(dir + "/Geo0001.mrk"));
    ASSERT_EQ(1u, project.m_sets[0]->m_matrix.GetProfile(0)->m_markerList.m_markers.size());

    // Trace positions, computed here from the baseline rules: the given ends in UTM, the
    // crossing at X_DIST2BASE along the baseline, the direction from X_ANGLE (with pi as
    // 3.141592, as baseline positions take it), traces 0.5 m apart less X_LENGTH.
    double sn = 59.5, se = 17.0 + 45.0 / 60.0 + 30.0 / 3600.0;
    double en = 59.5 + 0.6469 / 3600.0, ee = se;
    const std::string zone = ConvertLatLongToUtmPlain(sn, se);
    ConvertLatLongToUtmPlain(en, ee);
    const double length = std::hypot(en - sn, ee - se);
    const double bearing = std::atan2(en - sn, ee - se);
    struct Expected {
        int profile;
        double dist, angle, xLength;
    };
    const Expected lines[] = {{0, 5, 90, 0}, {1, 12, 270, 1}, {2, 8, 90, 0.5}};
    for (const Expected& line : lines) {
        const auto& gps = dynamic_cast<const KGPSProfile&>(*project.m_sets[0]->m_matrix.GetProfile(line.profile));
        ASSERT_EQ(2u, gps.m_coords.size());
        EXPECT_EQ(1, gps.m_coords[0].trace);
        EXPECT_EQ(11, gps.m_coords[1].trace);
        const double theta = bearing - (-180.0 - line.angle) * 3.141592 / 180.0;
        for (const int trace : {0, 4, 10}) {
            SCOPED_TRACE(platform::Format("profile %d trace %d", line.profile, trace));
            const double s = trace * 0.5 - line.xLength;
            const double east = se + (ee - se) * line.dist / length + std::cos(theta) * s;
            const double north = sn + (en - sn) * line.dist / length + std::sin(theta) * s;
            const point3D p = gps.GetLatLongPosition(true, trace + 1);
            double n = p.y, e = p.x;
            EXPECT_EQ(zone, ConvertLatLongToUtmPlain(n, e));
            EXPECT_NEAR(east, e, 0.01);
            EXPECT_NEAR(north, n, 0.01);
        }
    }
}

TEST_F(ConvertTest, BaselineLengthQuestionAndEmptySets)
{
    // 10 m of baseline against 20 m given: asked, and No ends the command.
    WriteProfile(dir, "P1", Traces(3));
    std::string qvx = testsupport::WriteFile(dir + "/Short.qvx",
                                             BaselineProject({{Points(0, 0, 10, 0), {{"P1", 5, 90, 0}}}}));
    ASSERT_EQ(1, doc.OnOpenDocument(qvx));
    files.otherwise = dir + "/Geo.qvx";
    testsupport::QueueAnswer(platform::IDNO);
    doc.OnConvertBaseLineToGPS();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Coordinates for base line can be wrong because its counted length differs more than 1 meter from the "
              "given one! Do you want to proceed anyway?",
              testsupport::Boxes()[0].text);
    EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
    EXPECT_FALSE(fs::exists(dir + "/Geo.qvx"));
    EXPECT_EQ(qvx, doc.GetPathName());

    // 19.5 m is near enough: no question.
    testsupport::ResetBoxes();
    doc.OnCloseDocument();
    qvx = testsupport::WriteFile(dir + "/Near.qvx", BaselineProject({{Points(0, 0, 19.5, 0), {{"P1", 5, 90, 0}}}}));
    ASSERT_EQ(1, doc.OnOpenDocument(qvx));
    doc.OnConvertBaseLineToGPS();
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(dir + "/Geo.qvx", doc.GetPathName());

    // A first set without profiles skips the check (its baseline of 5 m is not asked about).
    testsupport::ResetBoxes();
    doc.OnCloseDocument();
    qvx = testsupport::WriteFile(dir + "/Gap.qvx", BaselineProject({{Points(0, 0, 5, 0), {}},
                                                                    {Points(0, 0, 20, 0), {{"P1", 5, 90, 0}}}}));
    ASSERT_EQ(1, doc.OnOpenDocument(qvx));
    files.otherwise = dir + "/Gap2.qvx";
    doc.OnConvertBaseLineToGPS();
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(dir + "/Gap2.qvx", doc.GetPathName());
    EXPECT_EQ(1, doc.m_pProject->m_sets[0]->m_matrix.GetCount());

    // No profile at all: a message and nothing else.
    testsupport::ResetBoxes();
    doc.OnCloseDocument();
    qvx = testsupport::WriteFile(dir + "/Empty.qvx", BaselineProject({{Points(0, 0, 5, 0), {}}}));
    ASSERT_EQ(1, doc.OnOpenDocument(qvx));
    files.requests.clear();
    doc.OnConvertBaseLineToGPS();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("There are no profiles in this project to convert!", testsupport::Boxes()[0].text);
    EXPECT_TRUE(files.requests.empty());
    EXPECT_EQ(qvx, doc.GetPathName());
}

TEST_F(ConvertTest, CancelAndOtherVersionsChangeNothing)
{
    OpenSite();
    const std::string before = projectfixtures::Describe(*doc.m_pProject);
    files.otherwise.reset();
    doc.OnConvertBaseLineToGPS();
    EXPECT_EQ(0, doc.dialogs);
    files.otherwise = dir + "/Geo.qvx";
    doc.accept = false;
    doc.OnConvertBaseLineToGPS();
    EXPECT_EQ(1, doc.dialogs);
    EXPECT_FALSE(fs::exists(dir + "/Geo.qvx"));
    EXPECT_FALSE(fs::exists(dir + "/Geo0001.rad"));
    EXPECT_EQ(before, projectfixtures::Describe(*doc.m_pProject));

    // A GPS project is no baseline project.
    doc.accept = true;
    doc.m_pProject->m_nVersion = 2;
    EXPECT_FALSE(doc.CanConvertBaseLineToGPS());
    files.requests.clear();
    doc.OnConvertBaseLineToGPS();
    EXPECT_TRUE(files.requests.empty());
}

// A copy that fails part-way: the second line's header cannot be written.
TEST_F(ConvertTest, AFailedCopyLeavesTheOriginalOpenAndNoNewProject)
{
    OpenSite();
    const std::string before = projectfixtures::Describe(*doc.m_pProject);
    const std::string path = doc.GetPathName();
    fs::create_directory(dir + "/Geo0002.rad");
    files.otherwise = dir + "/Geo.qvx";
    doc.OnConvertBaseLineToGPS();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Error", testsupport::Boxes()[0].caption);
    EXPECT_EQ(0u, testsupport::Boxes()[0].text.find("Cannot write the file " + dir + "/Geo0002.rad"))
        << testsupport::Boxes()[0].text;
    EXPECT_EQ(before, projectfixtures::Describe(*doc.m_pProject));
    EXPECT_EQ(path, doc.GetPathName());
    EXPECT_TRUE(doc.recent.empty() || doc.recent.back() == path);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find("Geo0001")) << e.path();
    EXPECT_FALSE(fs::exists(dir + "/Geo.qvx"));

    // A folder nothing can be written to fails at the first copy.
    const std::string locked = testsupport::ScratchDir() + "/locked";
    fs::create_directory(locked);
    chmod(locked.c_str(), 0555);
    const bool lockedWorks = !platform::WriteFileAtomically(locked + "/probe", "x");
    const std::string target = lockedWorks ? locked : std::string("/proc");
    testsupport::ResetBoxes();
    files.otherwise = target + "/Geo.qvx";
    doc.OnConvertBaseLineToGPS();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(0u, testsupport::Boxes()[0].text.find("Cannot write the file " + target + "/Geo0001.rad"));
    EXPECT_EQ(before, projectfixtures::Describe(*doc.m_pProject));
    EXPECT_FALSE(fs::exists(target + "/Geo.qvx"));
}

// Lines named like the numbered copies of a project "S" (S0002, S0001, S0003): the
// copies take the next numbers that are no file of the baseline project, whose files
// keep their bytes, and the converted project opens with all three lines.
class ConvertProgramTest : public appfixtures::ProgramTest {};

void EnterBaseline(CConvertDlg& dialog)
{
    auto enter = [](const CConvertDlg::AngleEdits& e, const char* degrees, const char* minutes, const char* seconds) {
        e.degrees->setText(QString::fromLatin1(degrees));
        e.minutes->setText(QString::fromLatin1(minutes));
        e.seconds->setText(QString::fromLatin1(seconds));
    };
    enter(dialog.m_wndStartLat, "59", "30", "0");
    enter(dialog.m_wndStartLon, "17", "45", "30");
    enter(dialog.m_wndEndLat, "59", "30", "0.6469");
    enter(dialog.m_wndEndLon, "17", "45", "30");
    dialog.accept();
}

TEST_F(ConvertProgramTest, LinesNamedLikeTheNumberedCopiesStayAsTheyWere)
{
    for (const bool upperCase : {false, true}) {
        SCOPED_TRACE(upperCase ? "S0002.RAD, ..." : "S0002.rad, ...");
        if (upperCase)
            Start();
        testsupport::ResetBoxes();
        const std::string dir = testsupport::ScratchDir();
        const std::vector<std::string> names = {"S0002", "S0001", "S0003"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            ProfileFiles f = Traces(11, names[i] == "S0001" ? "2\t1\t0\tmine\r\n" : "");
            f.upperCase = upperCase;
            WriteProfile(dir, names[i], f, 100 * static_cast<int>(i + 1));
        }
        const std::string qvx = testsupport::WriteFile(
            dir + "/Site.qvx",
            BaselineProject(
                {{Points(0, 0, 20, 0), {{"S0002", 5, 90, 0}, {"S0001", 10, 90, 0}, {"S0003", 15, 90, 0}}}}));
        const auto before = FolderState(dir);
        AppSettings readerSettings;
        KQuarvisProject baseline(readerSettings);
        testsupport::RecordingReporter reporter;
        ASSERT_TRUE(baseline.Read(qvx, reporter));
        const std::string description = projectfixtures::Describe(baseline);

        CQuarvisDoc* doc = app->OpenDocumentFile(qvx);
        ASSERT_NE(nullptr, doc);
        files.otherwise = dir + "/S.qvx";
        EXPECT_TRUE(appfixtures::RunModal<CConvertDlg>(
            [&] { frame->GetAction(ID_CONVERT_BL_TO_GPS)->trigger(); }, EnterBaseline));
        for (const auto& box : testsupport::Boxes())
            ADD_FAILURE() << box.text;

        const auto after = FolderState(dir);
        EXPECT_EQ(before, Kept(before, after));
        EXPECT_EQ(dir + "/S.qvx", doc->GetPathName());
        EXPECT_EQ("VERSION:2\r\nNUMBER_OF_PROFILES:3\r\nS0004\r\nS0005\r\nS0006\r\n",
                  testsupport::ReadFile(dir + "/S.qvx"));
        ASSERT_EQ(1u, doc->m_pProject->m_sets.size());
        const KProfileMatrix& lines = doc->m_pProject->m_sets[0]->m_matrix;
        ASSERT_EQ(3, lines.GetCount());
        // Each copy holds the samples of one line; the line with the marker brings it.
        std::vector<std::string> sources, copies;
        for (const std::string& name : names)
            sources.push_back(after.at(name + (upperCase ? ".RD3" : ".rd3")));
        for (int i = 0; i < 3; ++i) {
            const KRadarProfile& copy = *lines.GetProfile(i);
            EXPECT_EQ(dir + "/S000" + std::to_string(4 + i), GetPathWithoutExtension(copy.GetDataPath()));
            const std::string& bytes = after.at("S000" + std::to_string(4 + i) + ".rd3");
            copies.push_back(bytes);
            EXPECT_EQ(bytes == sources[1] ? 1u : 0u, copy.m_markerList.m_markers.size());
        }
        std::sort(sources.begin(), sources.end());
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(sources, copies);

        // The baseline project reads as it did.
        KQuarvisProject reread(readerSettings);
        ASSERT_TRUE(reread.Read(qvx, reporter));
        EXPECT_EQ(description, projectfixtures::Describe(reread));
        EXPECT_TRUE(reporter.entries.empty());
    }
}

// Files of an earlier conversion under the names a new one takes (the project file was
// deleted, its lines stayed; one line has samples of the other width, which would be read
// in place of the copy): one question names them all; No writes nothing, Yes replaces
// them.
TEST_F(ConvertTest, LeftoversOfAnEarlierConversionAreAskedAboutOnce)
{
    OpenSite();
    const std::vector<std::string> leftovers = {"Project10001.rad", "Project10001.rd3", "Project10001.mrk",
                                                "Project10002.rd7", "Project10003.cor"};
    std::string question = kReplaceQuestion;
    for (const std::string& name : leftovers) {
        testsupport::WriteFile(dir + "/" + name, "earlier " + name);
        question += dir + "/" + name + "\n";
    }
    question += "Replace them?";
    const auto before = FolderState(dir);
    files.otherwise = dir + "/Project1.qvx";

    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer == platform::IDYES ? "Yes" : "No");
        testsupport::ResetBoxes();
        files.requests.clear();
        testsupport::QueueAnswer(answer);
        doc.OnConvertBaseLineToGPS();
        ASSERT_EQ(1u, files.requests.size());
        EXPECT_EQ(dir + "/Project1", files.requests[0].fileName);
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ(question, testsupport::Boxes()[0].text);
        EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
        EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2,
                  testsupport::Boxes()[0].flags);
        if (answer == platform::IDNO) {
            EXPECT_EQ(before, FolderState(dir));
            EXPECT_EQ(dir + "/Site.qvx", doc.GetPathName());
        }
    }

    EXPECT_EQ(dir + "/Project1.qvx", doc.GetPathName());
    const auto after = FolderState(dir);
    EXPECT_EQ(after.at("P1.RAD"), after.at("Project10001.rad"));
    EXPECT_EQ(after.at("P1.RD3"), after.at("Project10001.rd3"));
    EXPECT_EQ("HEADER VERSION:100\r\n3\t1\t2\tpipe\r\n", after.at("Project10001.mrk"));
    EXPECT_EQ(0u, after.count("Project10002.rd7"));
    EXPECT_EQ(0u, after.at("Project10003.cor").find("1\t"));
    const KProfileMatrix& lines = doc.m_pProject->m_sets[0]->m_matrix;
    ASSERT_EQ(3, lines.GetCount());
    EXPECT_FALSE(lines.GetProfile(1)->IsData32());
    EXPECT_EQ(dir + "/Project10002.rd3", lines.GetProfile(1)->GetDataPath());
    // The baseline project's own files are as they were.
    for (const auto& [name, bytes] : before)
        if (name.rfind("Project1", 0) != 0)
            EXPECT_EQ(bytes, after.at(name)) << name;
}

// Another project's file under the name typed in other letters, or under another
// extension (the project file takes ".qvx" in place of it): the save dialog asks only
// about the very name typed, and here that file is not there, so the conversion asks
// with the files it replaces; No writes nothing, Yes replaces it. Typed exactly, the
// dialog has asked and the question does not come twice. The responder answers as Qt's
// dialog does: the name typed in the folder shown, ".qvx" added only to a name without
// an extension.
TEST_F(ConvertTest, AnotherProjectsFileTypedOtherwiseIsAskedAbout)
{
    const char kOther[] = "VERSION:2\r\nNUMBER_OF_PROFILES:0\r\n";
    struct Case {
        const char* typed;
        bool asked;
    };
    const Case cases[] = {{"survey.qvx", true}, {"Survey.2024", true}, {"Survey", false}};
    for (const Case& c : cases)
        for (const int answer : {platform::IDNO, platform::IDYES}) {
            if (!c.asked && answer == platform::IDNO)
                continue;
            SCOPED_TRACE(std::string(c.typed) + (answer == platform::IDYES ? ", Yes" : ", No"));
            dir = testsupport::ScratchDir();
            OpenSite();
            const std::string survey = testsupport::WriteFile(dir + "/Survey.qvx", kOther);
            const auto before = FolderState(dir);
            testsupport::ResetBoxes();
            files.otherwise = platform::WithDefaultExtension(dir + "/" + c.typed, "qvx");
            if (c.asked)
                testsupport::QueueAnswer(answer);
            doc.OnConvertBaseLineToGPS();
            if (c.asked) {
                ASSERT_EQ(1u, testsupport::Boxes().size());
                EXPECT_EQ(std::string(kReplaceQuestion) + survey + "\nReplace them?", testsupport::Boxes()[0].text);
                EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2,
                          testsupport::Boxes()[0].flags);
            } else {
                EXPECT_TRUE(testsupport::Boxes().empty());
            }
            if (answer == platform::IDNO) {
                EXPECT_EQ(before, FolderState(dir));
                EXPECT_EQ(dir + "/Site.qvx", doc.GetPathName());
            } else {
                // The lines are named as typed.
                const std::string title = GetTitleOfPath(c.typed);
                EXPECT_EQ("VERSION:2\r\nNUMBER_OF_PROFILES:3\r\n" + title + "0001\r\n" + title + "0002\r\n" + title +
                              "0003\r\n",
                          testsupport::ReadFile(survey));
                EXPECT_EQ(survey, doc.GetPathName());
                EXPECT_FALSE(fs::exists(dir + "/survey.qvx"));
                EXPECT_FALSE(fs::exists(dir + "/Survey.2024"));
            }
            doc.OnCloseDocument();
        }
}

// A file that appears under a name the conversion takes after the user was asked (another
// program converting to the same names, say) is no file the user agreed to replace: the
// conversion stops, says which file, and leaves it and every other file as they were.
// Here it appears while the second line is copied: under the name of a copy, or under
// one the conversion does not write, whose file would be read as the line's.
TEST_F(ConvertTest, AFileThatAppearsAfterTheQuestionStopsTheConversion)
{
    for (const char* name : {"Geo0003.rad", "Geo0003.rd7"}) {
        SCOPED_TRACE(name);
        dir = testsupport::ScratchDir();
        OpenSite();
        const std::string description = projectfixtures::Describe(*doc.m_pProject);
        auto before = FolderState(dir);
        const std::string appeared = dir + "/" + name;
        platform::SetCopyProgressResponder([&](const platform::CopyProgress& p) {
            if (p.target.find("/Geo0002.rad") != std::string::npos && !fs::exists(appeared))
                testsupport::WriteFile(appeared, "another program's");
            return true;
        });
        testsupport::ResetBoxes();
        files.otherwise = dir + "/Geo.qvx";
        doc.OnConvertBaseLineToGPS();
        platform::SetCopyProgressResponder({});
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("Cannot write the file " + appeared + "\ncannot write " + appeared + ": File exists",
                  testsupport::Boxes()[0].text);
        before[name] = "another program's";
        EXPECT_EQ(before, FolderState(dir));
        EXPECT_EQ(dir + "/Site.qvx", doc.GetPathName());
        EXPECT_EQ(description, projectfixtures::Describe(*doc.m_pProject));
        doc.OnCloseDocument();
    }
}

// The open project's own file is no target: the save dialog refuses it (before it would
// ask whether to replace it), whatever the spelling, link or extension typed (the project
// file takes ".qvx" in place of it), with the exports' words, and comes back with the
// name refused; Cancel there ends the command.
TEST_F(ConvertTest, TheOpenProjectsOwnFileIsRefused)
{
    OpenSite();
    fs::create_symlink(dir + "/Site.qvx", dir + "/Link.qvx");
    const auto before = FolderState(dir);
    const std::vector<std::string> chosen = {dir + "/Site.qvx", dir + "/SITE.QVX", dir + "/Link.qvx",
                                             dir + "/Site.2024"};
    files.answers.assign(chosen.begin(), chosen.end());
    files.answers.push_back(std::nullopt);
    doc.OnConvertBaseLineToGPS();
    ASSERT_EQ(chosen.size() + 1, files.requests.size());
    EXPECT_EQ(dir + "/Project1", files.requests[0].fileName);
    for (std::size_t i = 0; i < chosen.size(); ++i)
        EXPECT_EQ(chosen[i], files.requests[i + 1].fileName);
    ASSERT_TRUE(files.requests[0].refuse);
    EXPECT_EQ("", files.requests[0].refuse(dir + "/Geo.qvx"));
    const std::vector<std::string> refused = {dir + "/Site.qvx", dir + "/Site.qvx", dir + "/Link.qvx",
                                              dir + "/Site.qvx"};
    ASSERT_EQ(refused.size(), testsupport::Boxes().size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const std::string text = "The file " + refused[i] + " belongs to the open project. Choose another name.";
        EXPECT_EQ(text, testsupport::Boxes()[i].text);
        EXPECT_EQ(text, files.requests[0].refuse(chosen[i]));
        EXPECT_EQ("Warning", testsupport::Boxes()[i].caption);
        EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[i].flags);
    }
    EXPECT_EQ(0, doc.dialogs);
    EXPECT_EQ(before, FolderState(dir));
    EXPECT_EQ(dir + "/Site.qvx", doc.GetPathName());

    // Another name after a refusal goes on.
    testsupport::ResetBoxes();
    files.answers = {dir + "/Site.qvx", dir + "/Geo.qvx"};
    doc.OnConvertBaseLineToGPS();
    EXPECT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(dir + "/Geo.qvx", doc.GetPathName());
    EXPECT_EQ(before, Kept(before, FolderState(dir)));
}

// A conversion that stops half way, after the user agreed to replace a file of an earlier
// one: every file holds its bytes, nothing is added, and the baseline project stays open.
TEST_F(ConvertTest, AFailureOrCancelHalfWayLeavesEveryFileAsItWas)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;  // after the project is open
        bool asked;                     // the question about the earlier file comes first
        std::string error;              // the start of the error box; empty: none
    };
    auto fullDiskOn = [](const std::string& name) {
        platform::SetWriteFaultHook([name](const std::string& target, std::uint64_t) {
            return target.size() >= name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0
                       ? ENOSPC
                       : 0;
        });
    };
    const std::vector<Case> cases = {
        {"the disk fills with the second line's samples", [&] { fullDiskOn("/Geo0002.rd3"); }, true,
         "Cannot write the file @/Geo0002.rd3\ncannot write @/Geo0002.rd3: No space left on device"},
        {"the third line's coordinates", [&] { fullDiskOn("/Geo0003.cor"); }, true,
         "Cannot write the file @/Geo0003.cor\ncannot write @/Geo0003.cor: No space left on device"},
        {"the project file", [&] { fullDiskOn("/Geo.qvx"); }, true, "Cannot write the file @/Geo.qvx\n"},
        {"Cancel while the second line is copied",
         [] {
             platform::SetCopyProgressResponder([](const platform::CopyProgress& p) {
                 return p.target.find("/Geo0002.rad") == std::string::npos;
             });
         },
         true, ""},
        {"a read-only file of an earlier conversion",
         [&] { chmod(testsupport::WriteFile(dir + "/Geo0002.rad", "earlier").c_str(), 0444); }, false,
         "Cannot write the file @/Geo0002.rad\nThe file is read-only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir = testsupport::ScratchDir();
        OpenSite();
        testsupport::WriteFile(dir + "/Geo0001.mrk", "earlier markers");
        c.arrange();
        const auto before = FolderState(dir);
        const std::string description = projectfixtures::Describe(*doc.m_pProject);
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);
        files.otherwise = dir + "/Geo.qvx";
        doc.OnConvertBaseLineToGPS();
        platform::SetWriteFaultHook({});
        platform::SetCopyProgressResponder({});

        std::vector<std::string> boxes;
        for (const auto& box : testsupport::Boxes())
            boxes.push_back(box.text);
        std::size_t next = 0;
        if (c.asked) {
            ASSERT_LT(next, boxes.size());
            EXPECT_EQ(0u, boxes[next++].find(kReplaceQuestion));
        }
        if (!c.error.empty()) {
            std::string error = c.error;
            for (std::size_t at = error.find('@'); at != std::string::npos; at = error.find('@'))
                error.replace(at, 1, dir);
            ASSERT_LT(next, boxes.size());
            EXPECT_EQ(0u, boxes[next].find(error)) << boxes[next];
            EXPECT_EQ(std::string::npos, boxes[next++].find(".qvtmp"));
        }
        EXPECT_EQ(next, boxes.size());
        EXPECT_EQ(before, FolderState(dir));
        EXPECT_EQ(dir + "/Site.qvx", doc.GetPathName());
        EXPECT_EQ(description, projectfixtures::Describe(*doc.m_pProject));
        doc.OnCloseDocument();
    }
}

// In its own folder the open project's filter list is the converted one's too: it stays
// as it is, and a change of the filters not saved yet stays on in the converted project,
// not saved. In another folder the filter list goes along, after the question when that
// folder's list holds other filters.
TEST_F(ConvertTest, TheFilterListOfTheOpenProjectStays)
{
    const std::string filters = testsupport::WriteFile(dir + "/filters.dat", "FILTER:1\r\nSTART:0\r\nEND:2\r\n");
    OpenSite();
    ASSERT_EQ(1, g_filterList.GetSize());
    const std::optional<std::string> saved = g_filterList.GetDefinitionText();
    ASSERT_TRUE(saved.has_value());
    const std::string before = testsupport::ReadFile(filters);
    ASSERT_TRUE(g_filterList.RemoveFilter(0));
    doc.SetModifiedFlag(true);
    files.otherwise = dir + "/Geo.qvx";
    doc.OnConvertBaseLineToGPS();
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(dir + "/Geo.qvx", doc.GetPathName());
    EXPECT_EQ(before, testsupport::ReadFile(filters));
    EXPECT_EQ(0, g_filterList.GetSize());
    EXPECT_TRUE(doc.IsModified());

    testsupport::QueueAnswer(platform::IDNO);  // not saved
    ASSERT_EQ(1, doc.OnCloseDocument());
    ASSERT_EQ(1, doc.OnOpenDocument(dir + "/Site.qvx"));
    ASSERT_EQ(1, g_filterList.GetSize());
    const std::string other = testsupport::ScratchDir();
    testsupport::WriteFile(other + "/filters.dat", "another project's filters");
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    files.otherwise = other + "/Geo.qvx";
    doc.OnConvertBaseLineToGPS();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(std::string(kReplaceQuestion) + other + "/filters.dat\nReplace them?", testsupport::Boxes()[0].text);
    EXPECT_EQ(other + "/Geo.qvx", doc.GetPathName());
    EXPECT_EQ(*saved, testsupport::ReadFile(other + "/filters.dat"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(before, testsupport::ReadFile(filters));
    doc.OnCloseDocument();
    while (g_filterList.GetSize() > 0)
        g_filterList.RemoveFilter(0);
}

// The conversion's boxes carry the program's full title, as the program's other boxes
// do, whatever the executable is called: its own refusals and those of a field that does
// not hold a number.
TEST(ConvertDialog, RefusalsCarryTheProgramsTitle)
{
    struct Case {
        const char* name;
        const char* degrees;
        const char* minutes;
    } cases[] = {
        {"minutes of 60", "59", "60"},
        {"a latitude past the pole", "91", "0"},
        {"letters for degrees", "5x", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        CConvertDlg dialog;
        dialog.InitDialog();
        dialog.m_wndStartLat.degrees->setText(QString::fromLatin1(c.degrees));
        dialog.m_wndStartLat.minutes->setText(QString::fromLatin1(c.minutes));
        dialog.accept();
        EXPECT_EQ(platform::IDCANCEL, dialog.ModalResult());
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("NVX Quarvis 2018", testsupport::Boxes()[0].caption);
    }
}

TEST(ConvertDialog, DegreesMinutesAndSecondsAreCheckedOnOk)
{
    struct Case {
        const char* degrees;
        const char* minutes;
        const char* seconds;
        const char* refusal;  // null: accepted
        double value;
    };
    const Case cases[] = {
        {"59", "30", "0", nullptr, 59.5},
        {"-59", "30", "0", nullptr, -59.5},
        {"-0", "30", "0", nullptr, -0.5},
        {"-90", "0", "0", nullptr, -90.0},
        {"12", "59", "59.5", nullptr, 12.0 + 59.0 / 60.0 + 59.5 / 3600.0},
        {"59", "60", "0", CConvertDlg::kSixtyMessage, 0},
        {"59", "0", "60", CConvertDlg::kSixtyMessage, 0},
        {"59", "-1", "0", CConvertDlg::kNegativeMessage, 0},
        {"59", "0", "-0.5", CConvertDlg::kNegativeMessage, 0},
        {"90", "0", "1", CConvertDlg::kLatitudeMessage, 0},
        {"-91", "0", "0", CConvertDlg::kLatitudeMessage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.degrees) + " " + c.minutes + " " + c.seconds);
        testsupport::ResetBoxes();
        CConvertDlg dialog;
        dialog.InitDialog();
        dialog.m_wndEndLat.degrees->setText(QString::fromLatin1(c.degrees));
        dialog.m_wndEndLat.minutes->setText(QString::fromLatin1(c.minutes));
        dialog.m_wndEndLat.seconds->setText(QString::fromLatin1(c.seconds));
        dialog.accept();
        if (c.refusal) {
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ(c.refusal, testsupport::Boxes()[0].text);
            EXPECT_EQ(platform::MB_OK, testsupport::Boxes()[0].flags);
            EXPECT_EQ(platform::IDCANCEL, dialog.ModalResult());
        } else {
            EXPECT_TRUE(testsupport::Boxes().empty());
            EXPECT_EQ(platform::IDOK, dialog.ModalResult());
            EXPECT_DOUBLE_EQ(c.value, CConvertDlg::ToDegrees(dialog.m_endLat));
        }
    }

    // Longitudes reach 180 either way.
    CConvertDlg dialog;
    dialog.InitDialog();
    dialog.m_wndStartLon.degrees->setText(QStringLiteral("-180"));
    dialog.accept();
    EXPECT_EQ(platform::IDOK, dialog.ModalResult());
    testsupport::ResetBoxes();
    CConvertDlg far;
    far.InitDialog();
    far.m_wndEndLon.degrees->setText(QStringLiteral("180"));
    far.m_wndEndLon.seconds->setText(QStringLiteral("0.5"));
    far.accept();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(CConvertDlg::kLongitudeMessage, testsupport::Boxes()[0].text);

    // Tab walks the fields in reading order, then OK.
    {
        CConvertDlg order;
        std::vector<QWidget*> expected;
        for (const CConvertDlg::AngleEdits* e :
             {&order.m_wndStartLat, &order.m_wndStartLon, &order.m_wndEndLat, &order.m_wndEndLon})
            expected.insert(expected.end(), {e->degrees, e->minutes, e->seconds});
        expected.push_back(order.m_okButton);
        std::vector<QWidget*> chain;
        for (QWidget* w = order.nextInFocusChain(); w != &order && chain.size() < expected.size();
             w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                chain.push_back(w);
        EXPECT_EQ(expected, chain);
    }

    // A "-0" given before comes back as such.
    CConvertDlg again;
    again.m_startLat = Dms(0, 30, 0);
    again.m_startLat.m_bNegative = true;
    again.InitDialog();
    EXPECT_EQ("-0", again.m_wndStartLat.degrees->text().toStdString());
    EXPECT_EQ("Convert baseline project to GPS project", again.windowTitle().toStdString());
}

}  // namespace
