// The marker exports (ASCII table, Trackfold file, DXF drawing) from the document, on a
// small baseline and a small GPS project written by the test.
//
// Golden files live in tests/app/golden; after a deliberate change of a format,
// regenerate them with QUARVIS_UPDATE_GOLDEN=1 app_tests --gtest_filter='MarkerExport*'
// and read the diff before committing it.

#include "app/export/colorcombobox.h"
#include "app/export/dxfobject.h"
#include "app/export/exportdlg.h"
#include "app/export/markexport.h"
#include "app/export/markertextexport.h"
#include "app/document/quarvisdoc.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/filedlg.h"
#include "views/radargramrenderer.h"

#include "../../model/projectfixtures.h"
#include "../exportfixtures.h"
#include "filedlgtesting.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

// The dialogs as a person meets them: initialised, then driven by the test; without a
// step they are left as they came up and confirmed.
class ExportDoc : public CQuarvisDoc {
public:
    explicit ExportDoc(AppSettings& settings) : CQuarvisDoc(settings) {}

    int RunExportDialog(CExportDlg& dialog) override
    {
        ++dialogs;
        dialog.InitDialog();
        if (exportStep)
            return exportStep(dialog);
        dialog.accept();
        return dialog.ModalResult();
    }
    int RunMarkExportDialog(CMarkExport& dialog) override
    {
        ++dialogs;
        dialog.InitDialog();
        if (typeStep)
            return typeStep(dialog);
        dialog.accept();
        return dialog.ModalResult();
    }
    bool IsMapUtmMode() const override { return utm; }

    std::function<int(CExportDlg&)> exportStep;
    std::function<int(CMarkExport&)> typeStep;
    bool utm = false;
    int dialogs = 0;
};

using exportfixtures::Files;
using exportfixtures::Golden;

// The bytes written must be the golden file's, byte for byte.
void ExpectGolden(const std::string& name, const std::string& actual)
{
    if (std::getenv("QUARVIS_UPDATE_GOLDEN"))
        testsupport::WriteFile(Golden(name), actual);
    EXPECT_EQ(testsupport::ReadFile(Golden(name)), actual) << "golden file " << name;
}

// Every entry of a folder (temporary files included).
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

class MarkerExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        dir = testsupport::ScratchDir();
        exportfixtures::SetExportSettings(settings);
        doc.m_pMainFrame = &frame;
        CDXFObject::SetNextHandle(1);
    }

    void OpenBaselineProject()
    {
        ASSERT_EQ(1, doc.OnOpenDocument(exportfixtures::WriteBaselineSite(dir)));
        // A comment typed in the marker dialog may hold line breaks.
        doc.GetMarkerAt(2)->m_strComment = "two\r\nlines";
    }

    void OpenGpsProject() { ASSERT_EQ(1, doc.OnOpenDocument(exportfixtures::WriteGpsSite(dir))); }

    std::string Ascii(bool utm)
    {
        const std::string path = dir + "/table.txt";
        doc.utm = utm;
        EXPECT_TRUE(doc.ExportAscii(path));
        return testsupport::ReadFile(path);
    }

    AppSettings settings;
    ExportDoc doc{settings};
    exportfixtures::SelectionFrame frame;
    std::string dir;
    testsupport::FileDialogAnswers files;
};

TEST_F(MarkerExportTest, AsciiLayoutsMatchTheirGoldenFiles)
{
    OpenBaselineProject();
    frame.rows = {0, 1, 2, 3};
    ExpectGolden("baseline.txt", Ascii(false));

    doc.OnCloseDocument();
    OpenGpsProject();
    frame.rows = {0, 1, 2};
    ExpectGolden("gps_latlong.txt", Ascii(false));
    ExpectGolden("gps_utm.txt", Ascii(true));
}

TEST_F(MarkerExportTest, AsciiRowsFollowTheSelectionTheUnitsAndTheComments)
{
    OpenBaselineProject();
    frame.rows = {1, 2};
    std::string text = Ascii(false);
    // Header, blank line, two rows: no tab or line break of a comment starts a column or row.
    EXPECT_EQ(4, std::count(text.begin(), text.end(), '\n')) << text;
    EXPECT_EQ(std::string::npos, text.find("pipe"));
    EXPECT_NE(std::string::npos, text.find("\t\t\told cable\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\t\t\ttwo  lines\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("B.RD3                           \t\t 4   \t\t2    \t\t3    \t\t"))
        << text;
    // Nor does one of a marker type's name, and a NUL byte does not cut it short (the
    // fuzzed export found both).
    settings.m_strMarkerTypes[3] = std::string("gas\tmain\r\nold\0duct", 18);
    text = Ascii(false);
    EXPECT_EQ(4, std::count(text.begin(), text.end(), '\n')) << text;
    EXPECT_NE(std::string::npos,
              text.find("B.RD3                           \t\t gas main  old duct\t\t2    \t\t3    \t\t"))
        << text;
    settings.m_strMarkerTypes[3].clear();

    // Feet: the unit in the header and every length divided by 0.3048.
    settings.m_nUnits = 1;
    text = Ascii(false);
    EXPECT_EQ(0u, text.find("Profile                         \t\t Type \t\tTrace\t\tSample\t\tX [ft]\t\t\tY [ft]\t\t\tZ "
                            "[ft]\t\t\t\tComment\r\n\r\n"))
        << text;
    // Marker 1: trace 0 of A at (2, 0), sample 1 = zero level.
    EXPECT_NE(std::string::npos, text.find(platform::Format("%-10.3f\t\t%-10.3f\t\t%-10.3f", 2.0 / 0.3048, 0.0, 0.0)))
        << text;

    // GPS tables always speak metres.
    doc.OnCloseDocument();
    OpenGpsProject();
    frame.rows = {0};
    text = Ascii(true);
    EXPECT_NE(std::string::npos, text.find("Depth [m]\t\t\tGPS altitude [m]")) << text;
}

TEST_F(MarkerExportTest, TrackfoldWritesTheSelectedMarkersOfOneType)
{
    OpenGpsProject();
    frame.rows = {0, 1, 2};
    const std::string path = dir + "/out.tkx";
    ASSERT_TRUE(doc.ExportTrackfold(path, 2));
    ExpectGolden("gps_type3.tkx", testsupport::ReadFile(path));

    // The layout of one line: latitude, longitude, depth right-aligned.
    const MarkerTextExport table(*doc.m_pProject, settings, {true, true, true});
    const std::string text = table.TrackfoldText(5);
    // Marker 1: trace 2, sample 8 with zero level 1.
    EXPECT_EQ(platform::Format("%12.6f\t%12.6f\t%9.2f\r\n", 52.5001, 13.4, 7 * 0.1 * 0.5 / 2.0), text);

    // Unselected markers of the type stay out; with none selected the file is empty.
    frame.rows = {1};
    ASSERT_TRUE(doc.ExportTrackfold(path, 2));
    EXPECT_EQ("", testsupport::ReadFile(path));
}

// A number a hair below zero, as the trigonometry leaves it for a marker on the x = 0
// line, is written without its minus, as the status panes show it; a number that is
// negative at the written precision keeps its minus.
TEST_F(MarkerExportTest, NumbersThatRoundToZeroAreWrittenWithoutAMinus)
{
    // "-0.000", "-0.00", "-0.000000" and the like, not "-0.025".
    const std::regex negativeZero("-0\\.0+(?![0-9])");
    struct Case {
        const char* name;
        bool gps;
        int kind;  // 0 ASCII in local or latitude/longitude columns, 1 ASCII in UTM, 2 Trackfold
        const char* kept;  // a true negative that stays, or null
    };
    const Case cases[] = {
        {"baseline table", false, 0, "-0.500"},
        {"latitude/longitude table", true, 0, nullptr},
        {"UTM table", true, 1, nullptr},
        {"Trackfold", true, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir = testsupport::ScratchDir();
        if (c.gps)
            OpenGpsProject();
        else
            OpenBaselineProject();
        KRadarProfile* first = doc.m_pProject->m_sets[0]->m_matrix.GetProfile(0);
        if (auto* line = dynamic_cast<KBaseLineProfile*>(first)) {
            // Line A now runs down the x = 0 line, as the arithmetic of its position
            // leaves it: a hair to the left.
            line->m_dDist2Base = -1e-6;
            ASSERT_LT(line->GetTracePosition(1).x, 0.0);
        } else if (auto* track = dynamic_cast<KGPSProfile*>(first)) {
            // At the crossing of the equator and the prime meridian, the antenna a hair
            // above its height over the ground.
            for (CCoord& fix : track->m_coords) {
                fix.latitude = -1e-9;
                fix.longitude = -1e-9;
                fix.altitude = 40.0;
            }
            track->m_header.m_gpsHeight = 40.0 + 1e-7;
        }
        frame.rows = {0, 1, 2, 3};
        std::string text;
        if (c.kind == 2) {
            const std::string path = dir + "/out.tkx";
            ASSERT_TRUE(doc.ExportTrackfold(path, 2));
            text = testsupport::ReadFile(path);
            EXPECT_EQ(platform::Format("%12.6f\t%12.6f\t%9.2f\r\n", 0.0, 0.0, 3 * 0.1 * 0.5 / 2.0),
                      text.substr(0, text.find('\n') + 1));
        } else {
            text = Ascii(c.kind == 1);
        }
        EXPECT_FALSE(std::regex_search(text, negativeZero)) << text;
        if (c.kept) {
            EXPECT_NE(std::string::npos, text.find(c.kept)) << text;
        }
        doc.OnCloseDocument();
    }
}

// A profile whose header gives no sampling frequency (no calibration, or no steps) has no
// depth scale: its markers' depths are written as 0, as Edit Marker shows them, never as
// "inf" or "nan".
TEST_F(MarkerExportTest, DepthsWithoutASamplingFrequencyAreNoInfinities)
{
    for (const bool gps : {false, true}) {
        SCOPED_TRACE(gps ? "GPS" : "baseline");
        dir = testsupport::ScratchDir();
        if (gps)
            OpenGpsProject();
        else
            OpenBaselineProject();
        for (const auto& set : doc.m_pProject->m_sets)
            for (int i = 0; i < set->m_matrix.GetCount(); ++i)
                set->m_matrix.GetProfile(i)->m_header.m_systemCalibration = 0.0;
        frame.rows = {0, 1, 2};
        std::string text = Ascii(gps);
        if (gps) {
            const std::string path = dir + "/out.tkx";
            ASSERT_TRUE(doc.ExportTrackfold(path, 2));
            text += testsupport::ReadFile(path);
            EXPECT_NE(std::string::npos, text.find(platform::Format("%9.2f\r\n", 0.0))) << text;
        }
        for (const char* word : {"inf", "nan", "INF", "NAN"})
            EXPECT_EQ(std::string::npos, text.find(word)) << text;
        doc.OnCloseDocument();
    }
}

TEST_F(MarkerExportTest, FilesDoNotDependOnTheLocale)
{
    OpenGpsProject();
    frame.rows = {0, 1, 2};
    testsupport::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "the setup script builds de_DE.UTF-8";
    ExpectGolden("gps_latlong.txt", Ascii(false));
    ExpectGolden("gps_utm.txt", Ascii(true));
    const std::string tkx = dir + "/out.tkx";
    ASSERT_TRUE(doc.ExportTrackfold(tkx, 2));
    ExpectGolden("gps_type3.tkx", testsupport::ReadFile(tkx));
    files.otherwise = dir + "/drawing.dxf";
    CDXFObject::SetNextHandle(1);
    doc.ExportMarkers(0);
    ExpectGolden("gps.dxf", testsupport::ReadFile(dir + "/drawing.dxf"));

    doc.OnCloseDocument();
    OpenBaselineProject();
    frame.rows = {0, 1, 2, 3};
    ExpectGolden("baseline.txt", Ascii(false));
    frame.rows = {0, 1, 3};
    doc.exportStep = [](CExportDlg& dialog) {
        dialog.m_wndRadius->setValue(3);
        dialog.accept();
        return dialog.ModalResult();
    };
    CDXFObject::SetNextHandle(1);
    doc.ExportMarkers(0);
    ExpectGolden("baseline.dxf", testsupport::ReadFile(dir + "/drawing.dxf"));
}

TEST_F(MarkerExportTest, DxfThroughTheExportDialog)
{
    OpenBaselineProject();
    frame.rows = {0, 1, 3};
    std::string count;
    bool baseLineShown = false;
    doc.exportStep = [&](CExportDlg& dialog) {
        count = dialog.m_wndCount->text().toStdString();
        baseLineShown = !dialog.m_wndBaseLine->isHidden();
        dialog.m_wndRadius->setValue(3);
        dialog.accept();
        return dialog.ModalResult();
    };
    files.otherwise = dir + "/drawing.dxf";
    doc.ExportMarkers(0);
    EXPECT_EQ("(3 / 4)", count);
    EXPECT_TRUE(baseLineShown);
    ASSERT_EQ(1u, files.requests.size());
    testsupport::ExpectSaveDialog(files.requests[0], "dxf", dir + "/Site.dxf",
                                  "AutoCAD file (*.dxf)|*.dxf|All files (*.*)|*.*||");
    ExpectGolden("baseline.dxf", testsupport::ReadFile(dir + "/drawing.dxf"));
    EXPECT_TRUE(testsupport::Boxes().empty());

    // A GPS project hides "Base Line" and writes no baseline even with the box ticked.
    doc.OnCloseDocument();
    OpenGpsProject();
    frame.rows = {0, 1, 2};
    CDXFObject::SetNextHandle(1);
    doc.exportStep = [&](CExportDlg& dialog) {
        baseLineShown = !dialog.m_wndBaseLine->isHidden();
        EXPECT_TRUE(dialog.m_wndBaseLine->isChecked());
        dialog.accept();
        return dialog.ModalResult();
    };
    doc.ExportMarkers(0);
    EXPECT_FALSE(baseLineShown);
    const std::string gps = testsupport::ReadFile(dir + "/drawing.dxf");
    EXPECT_EQ(std::string::npos, gps.find("  8\r\nBaseLine\r\n"));
    ExpectGolden("gps.dxf", gps);
}

TEST_F(MarkerExportTest, DxfOfNineMarkerTypesInFeetNorthingFirst)
{
    // Every type gets its own pair of layers, also beyond the seventh.
    std::string markers;
    for (int type = 0; type < 9; ++type)
        markers += platform::Format("%d\t%d\t%d\t\r\n", type % 3, type + 1, type);
    WriteProfile(dir, "M", Files(markers));
    const std::string qvx = testsupport::WriteFile(
        dir + "/Many.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:1.000\r\nSTART_Y:2.000\r\n"
                           "STOP_X:1.000\r\nSTOP_Y:12.000\r\nNUMBER_OF_PROFILES:1\r\n"
                           "M\r\nX_LENGTH:0.500\r\nX_ANGLE:90.000\r\nX_DIST2BASE:3.000\r\n");
    ASSERT_EQ(1, doc.OnOpenDocument(qvx));
    settings.m_nUnits = 1;
    settings.m_nCoordOrder = 1;
    testsupport::QueueAnswer(platform::IDYES);  // select all
    files.otherwise = dir + "/many.dxf";
    doc.ExportMarkers(0);
    const std::string text = testsupport::ReadFile(dir + "/many.dxf");
    for (int type = 0; type < 9; ++type) {
        const std::string name = type < 3 ? settings.m_strMarkerTypes[static_cast<std::size_t>(type)]
                                          : platform::Format("type #%d", type + 1);
        EXPECT_NE(std::string::npos, text.find("  2\r\nMarkers - " + name + " depth1\r\n")) << name;
        EXPECT_NE(std::string::npos, text.find("  8\r\nMarkers - " + name + " depth2\r\n")) << name;
    }
    ExpectGolden("manytypes.dxf", text);
}

TEST_F(MarkerExportTest, DxfDialogChoices)
{
    OpenBaselineProject();
    frame.rows = {0};
    files.otherwise = dir + "/drawing.dxf";

    // Nothing ticked: no save dialog, no file.
    doc.exportStep = [](CExportDlg& dialog) {
        dialog.m_wndBaseLine->setChecked(false);
        dialog.m_wndProfiles->setChecked(false);
        dialog.m_wndMarkers->click();
        EXPECT_FALSE(dialog.m_wndRadius->isEnabled());
        dialog.accept();
        return dialog.ModalResult();
    };
    doc.ExportMarkers(0);
    EXPECT_TRUE(files.requests.empty());

    // Cancel in the dialog or in the save dialog: no file.
    doc.exportStep = [](CExportDlg& dialog) {
        dialog.reject();
        return dialog.ModalResult();
    };
    doc.ExportMarkers(0);
    doc.exportStep = nullptr;
    files.otherwise.reset();
    doc.ExportMarkers(0);
    EXPECT_EQ(1u, files.requests.size());
    EXPECT_FALSE(fs::exists(dir + "/drawing.dxf"));

    // The radius stays within 1 to 1000 and follows the Markers box.
    CExportDlg dialog;
    dialog.m_nRadius = 5000;
    dialog.m_bMarkers = 0;
    dialog.InitDialog();
    EXPECT_EQ(1000, dialog.m_wndRadius->value());
    EXPECT_FALSE(dialog.m_wndRadius->isEnabled());
    dialog.m_wndMarkers->click();
    EXPECT_TRUE(dialog.m_wndRadius->isEnabled());
    dialog.m_wndRadius->stepDown();
    dialog.accept();
    EXPECT_EQ(platform::IDOK, dialog.ModalResult());
    EXPECT_EQ(999, dialog.m_nRadius);
}

TEST_F(MarkerExportTest, SelectionQuestions)
{
    OpenGpsProject();
    files.otherwise = dir + "/all.txt";

    // Nothing selected, No: nothing happens.
    testsupport::QueueAnswer(platform::IDNO);
    doc.ExportMarkers(1);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("There are no selected markers for export! Do you want to select all and continue?",
              testsupport::Boxes()[0].text);
    EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
    EXPECT_TRUE(files.requests.empty());

    // Yes: every row is selected in the list and exported.
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    doc.ExportMarkers(1);
    EXPECT_EQ((std::set<int>{0, 1, 2}), frame.rows);
    ASSERT_EQ(1u, files.requests.size());
    testsupport::ExpectSaveDialog(files.requests[0], "txt", dir + "/Gps.txt",
                                  "ASCII textfile (*.txt)|*.txt|All files (*.*)|*.*||");
    ExpectGolden("gps_latlong.txt", testsupport::ReadFile(dir + "/all.txt"));

    // A project without markers: Yes gives the header and the blank line only.
    for (const auto& set : doc.m_pProject->m_sets)
        set->m_matrix.GetProfile(0)->m_markerList.m_markers.clear();
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDNO);
    testsupport::QueueAnswer(platform::IDYES);
    files.requests.clear();
    doc.ExportMarkers(1);
    EXPECT_TRUE(files.requests.empty());
    doc.ExportMarkers(1);
    ASSERT_EQ(2u, testsupport::Boxes().size());
    EXPECT_EQ("There are no markers in this project! Do you want to continue anyway?", testsupport::Boxes()[1].text);
    const std::string golden = testsupport::ReadFile(Golden("gps_latlong.txt"));
    EXPECT_EQ(golden.substr(0, golden.find("\r\n\r\n") + 4), testsupport::ReadFile(dir + "/all.txt"));
}

TEST_F(MarkerExportTest, TrackfoldTypeChoice)
{
    OpenGpsProject();
    frame.rows = {0, 1, 2};
    files.otherwise = dir + "/pipes.tkx";
    std::vector<std::string> items;
    doc.typeStep = [&](CMarkExport& dialog) {
        items.clear();
        for (int i = 0; i < dialog.m_wndType->count(); ++i)
            items.push_back(dialog.m_wndType->itemText(i).toStdString());
        EXPECT_EQ(0, dialog.m_wndType->currentIndex());
        dialog.m_wndType->setCurrentIndex(2);
        dialog.accept();
        return dialog.ModalResult();
    };
    doc.ExportMarkers(2);
    ASSERT_EQ(14u, items.size());
    EXPECT_EQ("Void", items[0]);
    EXPECT_EQ("Pipe", items[2]);
    EXPECT_EQ("Type 14", items[13]);
    ASSERT_EQ(1u, files.requests.size());
    testsupport::ExpectSaveDialog(files.requests[0], "tkx", dir + "/Gps_Pipe.tkx",
                                  "Trackfold file (*.tkx)|*.tkx|All files (*.*)|*.*||");
    ExpectGolden("gps_type3.tkx", testsupport::ReadFile(dir + "/pipes.tkx"));

    // A type without markers: the message and no save dialog. A nameless type is "Type<n>".
    doc.typeStep = [](CMarkExport& dialog) {
        dialog.m_wndType->setCurrentIndex(3);
        dialog.accept();
        return dialog.ModalResult();
    };
    doc.ExportMarkers(2);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("There are no markers of such type!", testsupport::Boxes()[0].text);
    EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
    EXPECT_EQ(1u, files.requests.size());
    doc.typeStep = [](CMarkExport& dialog) {
        dialog.m_wndType->setCurrentIndex(5);
        dialog.accept();
        return dialog.ModalResult();
    };
    files.otherwise.reset();
    doc.ExportMarkers(2);
    ASSERT_EQ(2u, files.requests.size());
    EXPECT_EQ(dir + "/Gps_Type6.tkx", files.requests[1].fileName);

    // A type name holding what no file name can hold gives a name that can be written.
    const struct {
        const char* typeName;
        const char* proposed;
    } names[] = {
        {"Pipe/Cable: 1", "Gps_Pipe_Cable_ 1.tkx"},
        {"a\\b?*|\"<>", "Gps_a_b______.tkx"},
        {"Fibre, 2m; old", "Gps_Fibre, 2m; old.tkx"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.typeName);
        settings.m_strMarkerTypes[2] = n.typeName;
        doc.typeStep = [](CMarkExport& dialog) {
            dialog.m_wndType->setCurrentIndex(2);
            dialog.accept();
            return dialog.ModalResult();
        };
        files.otherwise = dir + "/named.tkx";
        const std::size_t before = files.requests.size();
        doc.ExportMarkers(2);
        ASSERT_EQ(before + 1, files.requests.size());
        EXPECT_EQ(dir + "/" + n.proposed, files.requests.back().fileName);
        EXPECT_TRUE(fs::exists(dir + "/named.tkx"));
        fs::remove(dir + "/named.tkx");
    }
    files.otherwise.reset();
    const std::size_t requestsSoFar = files.requests.size();

    // Baseline projects have no Trackfold export: nothing is asked, nothing written.
    doc.OnCloseDocument();
    OpenBaselineProject();
    testsupport::ResetBoxes();
    const int dialogsBefore = doc.dialogs;
    EXPECT_FALSE(doc.CanExportTrackfold());
    doc.ExportMarkers(2);
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(dialogsBefore, doc.dialogs);
    EXPECT_EQ(requestsSoFar, files.requests.size());
}

// A folder no file can be created in, whoever runs the test.
std::string UnwritableFolder()
{
    const std::string dir = testsupport::ScratchDir() + "/locked";
    fs::create_directory(dir);
    chmod(dir.c_str(), 0555);
    if (!platform::WriteFileAtomically(dir + "/probe", "x"))
        return dir;
    // The superuser writes anywhere the permissions are concerned; a kernel folder is
    // read-only for everyone.
    fs::remove(dir + "/probe");
    return "/proc";
}

TEST_F(MarkerExportTest, FilesThatCannotBeWrittenAreReportedAndLeaveNothingBehind)
{
    OpenGpsProject();
    frame.rows = {0, 1, 2};
    doc.typeStep = [](CMarkExport& dialog) {
        dialog.m_wndType->setCurrentIndex(2);
        dialog.accept();
        return dialog.ModalResult();
    };
    const std::string locked = UnwritableFolder();
    const std::string readOnly = testsupport::WriteFile(dir + "/kept.txt", "the user's file");
    ASSERT_EQ(0, chmod(readOnly.c_str(), 0444));
    const std::string targets[] = {locked + "/markers.out", readOnly};
    for (const std::string& target : targets) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(target + " kind " + std::to_string(kind));
            testsupport::ResetBoxes();
            files.otherwise = target;
            doc.ExportMarkers(kind);
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ("Error", testsupport::Boxes()[0].caption);
            EXPECT_EQ(0u, testsupport::Boxes()[0].text.find("Cannot write the file " + target))
                << testsupport::Boxes()[0].text;
        }
    }
    EXPECT_FALSE(fs::exists(locked + "/markers.out"));
    if (locked != "/proc") {
        EXPECT_TRUE(Entries(locked).empty());
    }
    EXPECT_EQ("the user's file", testsupport::ReadFile(readOnly));
    for (const std::string& name : Entries(dir))
        EXPECT_NE('.', name[0]) << "a temporary file stays: " << name;
}

TEST(ColorComboBox, ItemsShowTheirTextAndColour)
{
    CColorComboBox box;
    box.resize(200, 24);
    box.AddColorItem("Cable", 0x0000FF);
    box.AddColorItem("Pipe", 0x00FF00);
    ASSERT_EQ(2, box.count());
    EXPECT_EQ((std::vector<std::uint32_t>{0x0000FF, 0x00FF00}), box.m_colors);

    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        box.DrawItem(painter, QRect(0, 0, 200, 20), 0, false);
    }
    // The right half, 3 pixels in from every side, is the item's colour (COLORREF red).
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(104, 4));
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(196, 16));
    EXPECT_NE(qRgb(255, 0, 0), image.pixel(101, 10));
    EXPECT_NE(qRgb(255, 0, 0), image.pixel(150, 1));
    EXPECT_EQ(box.palette().color(QPalette::Base).rgb(), image.pixel(60, 1));
    {
        QPainter painter(&image);
        box.DrawItem(painter, QRect(0, 0, 200, 20), 1, true);
    }
    EXPECT_EQ(qRgb(0, 255, 0), image.pixel(150, 10));
    EXPECT_EQ(box.palette().color(QPalette::Highlight).rgb(), image.pixel(60, 1));
}

TEST(MarkExportDialog, ListsEveryTypeWithItsColourAndKeepsTheChoice)
{
    AppSettings settings;
    settings.m_strMarkerTypes[1] = std::string(60, 'n');
    CMarkExport dialog(settings);
    dialog.m_nType = 6;
    dialog.InitDialog();
    ASSERT_EQ(14, dialog.m_wndType->count());
    EXPECT_EQ("Type 1", dialog.m_wndType->itemText(0).toStdString());
    EXPECT_EQ(std::string(49, 'n'), dialog.m_wndType->itemText(1).toStdString());
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ(MarkerTypeColors[i], dialog.m_wndType->m_colors[i]);
    EXPECT_EQ(6, dialog.m_wndType->currentIndex());
    EXPECT_EQ("Choose marker type", dialog.windowTitle().toStdString());
    dialog.m_wndType->setCurrentIndex(11);
    dialog.accept();
    EXPECT_EQ(platform::IDOK, dialog.ModalResult());
    EXPECT_EQ(11, dialog.m_nType);
}

}  // namespace
