// File > Export and Tools > Convert project BL to GPS in the running program: the menu
// commands, their questions and dialogs, driven as a user would drive them.

#include "app/shell/commandids.h"
#include "app/document/convertdlg.h"
#include "app/export/colorcombobox.h"
#include "app/export/exportdlg.h"
#include "app/shell/mainframe.h"
#include "app/sitemap/mapview.h"
#include "app/markers/markerlistwidget.h"
#include "app/export/markexport.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "app/shell/splashwnd.h"

#include "platform/core/messagebox.h"
#include "platform/gui/filedlg.h"

#include "../exportfixtures.h"
#include "filedlgtesting.h"
#include "modaltesting.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the whole application. Each test starts it, hides the splash window, applies the export
// settings and exits it in TearDown. `files` supplies queued answers to file dialogs and records
// each request, as the tests read it.
class ExportCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        dir = testsupport::ScratchDir();
        ASSERT_TRUE(app.InitInstance());
        frame = app.GetMainWnd();
        if (auto* splash = frame->findChild<CSplashWnd*>())
            splash->HideSplashScreen();
        exportfixtures::SetExportSettings(app.m_settings);
    }
    void TearDown() override { app.ExitInstance(); }

    void Open(const std::string& qvx) { ASSERT_NE(nullptr, app.OpenDocumentFile(qvx)); }

    bool Enabled(int id) const
    {
        // Command states are refreshed first, so the check sees the state for the project opened
        // last.
        frame->UpdateCommandStates();
        return frame->GetAction(id)->isEnabled();
    }

    // Runs the command; `step` gets its modal dialog of type Dialog once it is up.
    template <typename Dialog>
    void RunWithDialog(int id, const std::function<void(Dialog&)>& step)
    {
        // The command is triggered inside WithModalDialog, so `step` can work the dialog while the
        // command waits on it.
        testsupport::WithModalDialog<Dialog, bool>(
            [&] {
                frame->GetAction(id)->trigger();
                return true;
            },
            step);
    }

    CQuarvisApp app;
    CMainFrame* frame = nullptr;
    std::string dir;
    testsupport::FileDialogAnswers files;
};

TEST_F(ExportCommandsTest, CommandsFollowTheKindOfProject)
{
    // Before any project is open, each of these commands either has no action or is disabled.
    for (const int id : {ID_EXPORT_DXF, ID_EXPORT_ASCII, ID_EXPORT_TRACKFOLD, ID_CONVERT_BL_TO_GPS})
        EXPECT_TRUE(!frame->GetAction(id) || !Enabled(id)) << id;

    Open(exportfixtures::WriteBaselineSite(dir));
    EXPECT_TRUE(Enabled(ID_EXPORT_DXF));
    EXPECT_TRUE(Enabled(ID_EXPORT_ASCII));
    EXPECT_FALSE(Enabled(ID_EXPORT_TRACKFOLD));
    EXPECT_TRUE(Enabled(ID_CONVERT_BL_TO_GPS));

    // After this the checks concern the GPS site.
    Open(exportfixtures::WriteGpsSite(dir));
    EXPECT_TRUE(Enabled(ID_EXPORT_DXF));
    EXPECT_TRUE(Enabled(ID_EXPORT_TRACKFOLD));
    EXPECT_FALSE(Enabled(ID_CONVERT_BL_TO_GPS));
    EXPECT_EQ("Trackfold", frame->GetAction(ID_EXPORT_TRACKFOLD)->text().toStdString());
}

TEST_F(ExportCommandsTest, AsciiAsksToSelectEveryMarkerThenWritesTheTable)
{
    Open(exportfixtures::WriteGpsSite(dir));
    CMarkerList* list = frame->GetMarkerList();
    ASSERT_EQ(3, list->rowCount());
    // The queued Yes answers the single question box checked below.
    testsupport::QueueAnswer(platform::IDYES);
    files.answers.push_back(dir + "/table.txt");
    frame->GetAction(ID_EXPORT_ASCII)->trigger();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("There are no selected markers for export! Do you want to select all and continue?",
              testsupport::Boxes()[0].text);
    // Answering Yes selected every row before the table was written.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(list->IsRowSelected(row)) << row;
    ASSERT_EQ(1u, files.requests.size());
    // The dialog was offered the project's name with ".txt" in the project directory.
    EXPECT_EQ(dir + "/Gps.txt", files.requests[0].fileName);
    // No site map is open: latitude/longitude columns.
    EXPECT_EQ(testsupport::ReadFile(exportfixtures::Golden("gps_latlong.txt")),
              testsupport::ReadFile(dir + "/table.txt"));
}

TEST_F(ExportCommandsTest, AsciiColumnsFollowTheSiteMapsCoordinateMode)
{
    Open(exportfixtures::WriteGpsSite(dir));
    CQuarvisDoc* doc = app.GetActiveDocument();
    // The site map is opened only when FindMapView finds none.
    if (!doc->FindMapView())
        frame->ExecuteCommand(ID_SITE_MAP);
    CMapView* map = doc->FindMapView();
    ASSERT_NE(nullptr, map);
    EXPECT_FALSE(map->m_bUtmMode);
    // Switches the map from latitude/longitude to UTM, and the exported columns follow the map's
    // mode.
    map->OnCoordinateMode();
    // With every row selected beforehand, no question box comes up.
    for (int row = 0; row < 3; ++row)
        frame->GetMarkerList()->SelectRow(row, false);
    files.answers.push_back(dir + "/utm.txt");
    frame->GetAction(ID_EXPORT_ASCII)->trigger();
    EXPECT_EQ(testsupport::ReadFile(exportfixtures::Golden("gps_utm.txt")), testsupport::ReadFile(dir + "/utm.txt"));
}

TEST_F(ExportCommandsTest, DxfThroughItsDialog)
{
    Open(exportfixtures::WriteBaselineSite(dir));
    frame->GetMarkerList()->SelectRow(1, false);
    files.answers.push_back(dir + "/site.dxf");
    RunWithDialog<CExportDlg>(ID_EXPORT_DXF, [](CExportDlg& dialog) {
        EXPECT_EQ("Export to DXF", dialog.windowTitle().toStdString());
        // One selected marker out of four.
        EXPECT_EQ("(1 / 4)", dialog.m_wndCount->text().toStdString());
        EXPECT_TRUE(dialog.m_wndBaseLine->isVisible());
        // Radius 5 is written as 0.5, as the group 40 check below shows.
        dialog.m_wndRadius->setValue(5);
        dialog.m_okButton->click();
    });
    const std::string text = testsupport::ReadFile(dir + "/site.dxf");
    EXPECT_EQ(0u, text.find("  0\r\nSECTION\r\n  2\r\nHEADER\r\n")) << text.substr(0, 100);
    // One selected marker of type 1: its two circles of radius 0.5.
    EXPECT_NE(std::string::npos, text.find("  2\r\nMarkers - Cable depth1\r\n"));
    EXPECT_NE(std::string::npos, text.find(" 40\r\n5.000000000000e-01\r\n"));
    // The export ran without any message box.
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(ExportCommandsTest, TrackfoldThroughTheTypeChoice)
{
    Open(exportfixtures::WriteGpsSite(dir));
    for (int row = 0; row < 3; ++row)
        frame->GetMarkerList()->SelectRow(row, false);
    files.answers.push_back(dir + "/pipes.tkx");
    RunWithDialog<CMarkExport>(ID_EXPORT_TRACKFOLD, [](CMarkExport& dialog) {
        EXPECT_EQ(14, dialog.m_wndType->count());
        // Index 2 of the 14 type choices. The proposed file name below joins the project name with
        // that type's name.
        dialog.m_wndType->setCurrentIndex(2);
        dialog.m_okButton->click();
    });
    ASSERT_EQ(1u, files.requests.size());
    EXPECT_EQ(dir + "/Gps_Pipe.tkx", files.requests[0].fileName);
    EXPECT_EQ(testsupport::ReadFile(exportfixtures::Golden("gps_type3.tkx")), testsupport::ReadFile(dir + "/pipes.tkx"));
}

TEST_F(ExportCommandsTest, ConvertTurnsTheOpenProjectIntoAGpsProject)
{
    Open(exportfixtures::WriteBaselineSite(dir));
    files.answers.push_back(dir + "/Geo.qvx");
    // 10 m of baseline given as 59 30' N 17 45' 30" E to 0.3235" further north.
    RunWithDialog<CConvertDlg>(ID_CONVERT_BL_TO_GPS, [](CConvertDlg& dialog) {
        EXPECT_EQ("Convert baseline project to GPS project", dialog.windowTitle().toStdString());
        // Each row ties one angle's degree, minute and second edits to the text typed into them.
        const struct {
            CConvertDlg::AngleEdits& edits;
            const char* d;
            const char* m;
            const char* s;
        } rows[] = {{dialog.m_wndStartLat, "59", "30", "0"},
                    {dialog.m_wndStartLon, "17", "45", "30"},
                    {dialog.m_wndEndLat, "59", "30", "0.3235"},
                    {dialog.m_wndEndLon, "17", "45", "30"}};
        for (const auto& r : rows) {
            r.edits.degrees->setText(QString::fromLatin1(r.d));
            r.edits.minutes->setText(QString::fromLatin1(r.m));
            r.edits.seconds->setText(QString::fromLatin1(r.s));
        }
        dialog.m_okButton->click();
    });
    // The conversion finished without any message box.
    EXPECT_TRUE(testsupport::Boxes().empty());
    CQuarvisDoc* doc = app.GetActiveDocument();
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(dir + "/Geo.qvx", doc->GetPathName());
    EXPECT_EQ(2, doc->m_pProject->m_nVersion);
    EXPECT_NE(std::string::npos, frame->windowTitle().toStdString().find("Geo.qvx"));
    // The converted project still shows the four markers.
    EXPECT_EQ(4, frame->GetMarkerList()->rowCount());
    // The open project is now a GPS project, so the commands switch as they did for the GPS site.
    EXPECT_FALSE(Enabled(ID_CONVERT_BL_TO_GPS));
    EXPECT_TRUE(Enabled(ID_EXPORT_TRACKFOLD));
    EXPECT_TRUE(fs::exists(dir + "/Geo0002.cor"));
}

}  // namespace
