// Tools > Convert project BL to GPS: the coordinate dialog and the conversion of a small
// baseline project written by the test.

#include "app/document/convertdlg.h"
#include "app/document/quarvisdoc.h"

#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/utm.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/filedlg.h"

#include "../../model/projectfixtures.h"
#include "filedlgtesting.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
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
