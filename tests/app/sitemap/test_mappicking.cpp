// Working with the site map in the program: clicks bring profiles and markers into the
// data view and the marker list, double clicks edit, the context menu offers what the
// project allows, comment tips follow the mouse, and the status panes describe the map.

#include "app/dataview/childframe.h"
#include "app/markers/mrkdlg.h"
#include "app/shell/commandids.h"
#include "app/project/propdlg.h"
#include "app/shell/mainframe.h"
#include "app/sitemap/mapframe.h"
#include "app/sitemap/mapview.h"
#include "app/markers/markerlistwidget.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"

#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/popupmenu.h"

#include "../../model/projectfixtures.h"
#include "../appfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using projectfixtures::Fix;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

// Six lines LINE01..LINE06 cross a baseline along x at 2, 4, .. 12 m and run up 20
// traces of 0.5 m. LINE03 has a marker at trace 10 with a two-line comment written
// later; LINE05 has a hidden-later marker at trace 4 and one at trace 16.
std::string SixLines(const std::string& dir)
{
    std::string project =
        "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y:0.000\r\nSTOP_X:14.000\r\n"
        "STOP_Y:0.000\r\nNUMBER_OF_PROFILES:6\r\n";
    for (int i = 1; i <= 6; ++i) {
        ProfileFiles f;
        f.traces = 20;
        if (i == 3)
            f.markers = "10\t2\t1\tburied pipe\r\n";
        if (i == 5)
            f.markers = "4\t1\t2\tfirst\r\n16\t3\t4\tsecond\r\n";
        const std::string name = "LINE0" + std::to_string(i);
        WriteProfile(dir, name, f);
        project += name + "\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:" + std::to_string(2 * i) + ".000\r\n";
    }
    return testsupport::WriteFile(dir + "/Six.qvx", project);
}

// One GPS line G of 41 traces north-east from 59.91 N 10.75 E, with a marker at trace 21;
// with channels 2 the files are G_1 and G_2 (both read G_1's fixes).
std::string GpsLine(const std::string& dir, int channels = 1)
{
    ProfileFiles f;
    f.traces = 41;
    for (int i = 0; i < 5; ++i)
        f.coordinates += Fix(1 + 10 * i, 59.9100 + 0.0002 * i, 10.7500 + 0.0003 * i, 40.0);
    f.markers = "21\t2\t5\tcable\r\n";
    if (channels == 1) {
        WriteProfile(dir, "G", f);
        return testsupport::WriteFile(dir + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
    }
    WriteProfile(dir, "G_1", f);
    WriteProfile(dir, "G_2", f);
    return testsupport::WriteFile(dir + "/Gps2.qvx", "VERSION:4\r\nCHANNELS:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
}

// One entry of a context menu as the user sees it.
struct Entry {
    std::string path;  // "Export/DXF"
    bool enabled = false;
    bool checked = false;
    friend bool operator==(const Entry&, const Entry&) = default;
};

void Collect(const QMenu& menu, const std::string& prefix, std::vector<Entry>& out)
{
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator())
            continue;
        const std::string path = prefix + a->text().toStdString();
        out.push_back({path, a->isEnabled(), a->isChecked()});
        if (a->menu())
            Collect(*a->menu(), path + "/", out);
    }
}

// A mouse move over the view as the window system delivers it (QTest moves the cursor,
// which an offscreen screen does not follow reliably).
void MoveTo(QWidget& view, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

class MapPickingTest : public appfixtures::ProgramTest {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        appfixtures::ResetSiteMapSettings();
        ProgramTest::SetUp();
        app->m_settings.m_nOrientation = 1;
        app->m_settings.m_nUnits = 0;
    }
    void TearDown() override { platform::SetPopupMenuResponder({}); }

    // Opens the project; the map shows in the default view and is the active window.
    CMapView& Open(const std::string& path)
    {
        doc = app->OpenDocumentFile(path);
        EXPECT_NE(doc, nullptr);
        EXPECT_NE(doc->m_pMapFrame, nullptr);
        CMapView& v = *doc->m_pMapFrame->GetView();
        QCoreApplication::processEvents();  // the frames take their final sizes
        v.OnDefaultView();
        frame->GetMdiClient()->setActiveSubWindow(doc->m_pMapFrame);
        return v;
    }

    KRadarProfile& Line(int column) const { return *doc->m_pProject->m_sets[0]->m_matrix.GetProfile(column); }
    // Where trace `trace` of profile `column` lies on the map.
    QPoint At(const CMapView& v, int column, int trace) const
    {
        return v.WorldToScreen(Line(column).GetTracePosition(trace));
    }
    // The entries of the map's context menu at `point`, none chosen; empty when no menu.
    std::vector<Entry> MenuAt(CMapView& v, QPoint point, int choose = 0)
    {
        std::vector<Entry> entries;
        platform::SetPopupMenuResponder([&](QMenu& menu) {
            Collect(menu, "", entries);
            return choose;
        });
        QTest::mouseClick(&v, Qt::RightButton, {}, point);
        platform::SetPopupMenuResponder({});
        return entries;
    }
    static Entry Find(const std::vector<Entry>& entries, const std::string& path)
    {
        for (const Entry& e : entries)
            if (e.path == path)
                return e;
        return {"(missing) " + path};
    }
    bool Selected(int row) const { return frame->GetMarkerList()->IsRowSelected(row); }

    // A double click arrives as a click, then the double click in place of the second press.
    static void DoubleClick(CMapView& v, QPoint at)
    {
        QTest::mouseClick(&v, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&v, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&v, Qt::LeftButton, {}, at);
    }

    CQuarvisDoc* doc = nullptr;
};

TEST_F(MapPickingTest, ClicksBringProfilesAndMarkersIntoTheDataView)
{
    CMapView& v = Open(SixLines(testsupport::ScratchDir()));
    CQuarvisView& data = *frame->GetDataView();
    ASSERT_EQ(data.Windows().RowCount(), 4);  // LINE01..LINE04

    // A click on LINE04: the data view starts with it (and shows the three left).
    QTest::mouseClick(&v, Qt::LeftButton, {}, At(v, 3, 6));
    EXPECT_EQ(doc->m_nCurSet, 0);
    EXPECT_EQ(doc->m_nCurProfile, 3);
    EXPECT_EQ(doc->m_nFirstVisibleProfile, 3);
    EXPECT_EQ(data.Windows().RowCount(), 3);
    EXPECT_EQ(doc->m_nCurMarker, -1);

    // A click on LINE05's second marker (row 2 of the list: LINE03's, then LINE05's two).
    QTest::mouseClick(&v, Qt::LeftButton, {}, At(v, 4, 16));
    EXPECT_EQ(doc->m_nCurMarker, 2);
    EXPECT_EQ(doc->m_pCurMarker, &Line(4).m_markerList.m_markers[1]);
    EXPECT_EQ(doc->m_nFirstVisibleProfile, 4);
    EXPECT_TRUE(Selected(2));
    EXPECT_EQ(v.m_bMarkerPicked, 1);

    // Ctrl adds LINE03's marker to the selection; a Ctrl+click on empty ground keeps it.
    const QPoint ground = At(v, 0, 19) + QPoint(25, -40);
    QTest::mouseClick(&v, Qt::LeftButton, Qt::ControlModifier, At(v, 2, 10));
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(2));
    QTest::mouseClick(&v, Qt::LeftButton, Qt::ControlModifier, ground);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(2));
    EXPECT_EQ(v.m_bMarkerPicked, 0);
    // A plain click there clears it; the profile stays where it was.
    QTest::mouseClick(&v, Qt::LeftButton, {}, ground);
    EXPECT_FALSE(Selected(0));
    EXPECT_FALSE(Selected(2));
    EXPECT_EQ(doc->m_nCurMarker, -1);
    EXPECT_EQ(doc->m_nFirstVisibleProfile, 2);

    // A hidden marker cannot be picked: the click lands on its line.
    Line(4).m_markerList.m_markers[0].m_bVisible = 0;
    QTest::mouseClick(&v, Qt::LeftButton, {}, At(v, 4, 4));
    EXPECT_EQ(doc->m_nCurMarker, -1);
    EXPECT_EQ(doc->m_nCurProfile, 4);

    // The frame of the scales takes no clicks; without scales the whole client does.
    QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(At(v, 0, 5).x(), 20));
    EXPECT_EQ(doc->m_nCurProfile, 4);
    v.OnShowScales();
    QTest::mouseClick(&v, Qt::LeftButton, {}, At(v, 0, 5));
    EXPECT_EQ(doc->m_nCurProfile, 0);
}

TEST_F(MapPickingTest, DoubleClicksEditTheMarkerOrTheProfile)
{
    CMapView& v = Open(SixLines(testsupport::ScratchDir()));
    int trace = -1;
    EXPECT_TRUE(appfixtures::RunModal<CMrkDlg>([&] { DoubleClick(v, At(v, 2, 10)); },
                                               [&](CMrkDlg& dialog) { trace = dialog.m_nTrace; }));
    EXPECT_EQ(trace, 10);
    EXPECT_EQ(v.m_bMarkerPicked, 0);

    std::string profile;
    EXPECT_TRUE(appfixtures::RunModal<CPropDlg>([&] { DoubleClick(v, At(v, 5, 12)); },
                                                [&](CPropDlg& dialog) { profile = dialog.m_strProfile; }));
    EXPECT_EQ(profile, "PROFILE: LINE06.RD3");
    EXPECT_FALSE(doc->IsModified());

    // On the scales' frame nothing opens.
    DoubleClick(v, QPoint(20, 20));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MapPickingTest, ContextMenuEntriesFollowTheProject)
{
    CMapView& v = Open(SixLines(testsupport::ScratchDir()));
    const std::vector<Entry> ground = MenuAt(v, At(v, 0, 19) + QPoint(25, -40));
    const std::vector<Entry> expected{
        {"Edit marker", false, false}, {"Properties", true, false},  {"Export", true, false},
        {"Export/DXF", true, false},   {"Export/ASCII", true, false},
    };
    EXPECT_EQ(ground, expected);
    EXPECT_TRUE(Find(MenuAt(v, At(v, 2, 10)), "Edit marker").enabled);
    EXPECT_TRUE(MenuAt(v, QPoint(10, 10)).empty());  // the scales' frame: no menu

    // The click that closes the menu picks nothing: it waits in the queue and is dropped.
    platform::SetPopupMenuResponder([&](QMenu&) {
        const QPoint elsewhere = At(v, 0, 5);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(&v, new QMouseEvent(type, elsewhere, v.mapToGlobal(elsewhere), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        return 0;
    });
    QTest::mouseClick(&v, Qt::RightButton, {}, At(v, 3, 5));
    platform::SetPopupMenuResponder({});
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->m_nCurProfile, 3);

    // Edit marker from the menu opens the marker dialog of the marker under the click.
    int trace = -1;
    EXPECT_TRUE(appfixtures::RunModal<CMrkDlg>([&] { MenuAt(v, At(v, 4, 16), ID_MAP_EDIT_MARKER); },
                                               [&](CMrkDlg& dialog) { trace = dialog.m_nTrace; }));
    EXPECT_EQ(trace, 16);

    // Export > ASCII writes the markers selected: a right click adds to the selection
    // as a Ctrl+click does, so a plain click on the ground starts it anew.
    QTest::mouseClick(&v, Qt::LeftButton, {}, At(v, 0, 19) + QPoint(25, -40));
    const std::string table = testsupport::ScratchDir() + "/markers.txt";
    files.answers.push_back(table);
    MenuAt(v, At(v, 4, 16), ID_MAP_EXPORT_ASCII);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].defaultExtension, "txt");
    const std::string written = testsupport::ReadFile(table);
    EXPECT_NE(written.find("second"), std::string::npos) << written;
    EXPECT_EQ(written.find("buried pipe"), std::string::npos) << written;
}

TEST_F(MapPickingTest, GpsMenuSetsDirectionMapTypeAndOpacity)
{
    CMapView& v = Open(GpsLine(testsupport::ScratchDir()));
    const KGPSProfile& g = dynamic_cast<const KGPSProfile&>(Line(0));
    const QPoint onLine = v.WorldToScreen(g.GetScaledPosition(true, 8));

    std::vector<Entry> m = MenuAt(v, onLine);
    EXPECT_FALSE(Find(m, "Properties").enabled);
    EXPECT_TRUE(Find(m, "Export/Trackfold").path == "Export/Trackfold");
    EXPECT_EQ(Find(m, "Reverse profile"), (Entry{"Reverse profile", true, false}));
    EXPECT_TRUE(Find(m, "Google Map/Map type/Satellite").checked);
    EXPECT_FALSE(Find(m, "Google Map/Map type/Roadmap").checked);
    EXPECT_TRUE(Find(m, "Google Map/Opaqity/100%").checked);

    MenuAt(v, onLine, ID_MAP_REVERSE_PROFILE);
    EXPECT_FALSE(g.IsForward());
    EXPECT_TRUE(Find(MenuAt(v, onLine), "Reverse profile").checked);

    // 60 %: on at 153 of 255, its entry checked (11 + 60 / 20).
    MenuAt(v, onLine, 14);
    EXPECT_EQ(v.m_background.m_bEnabled, 1);
    EXPECT_EQ(v.m_background.m_nOpacity, 153);
    EXPECT_TRUE(Find(MenuAt(v, onLine), "Google Map/Opaqity/60%").checked);
    // Off: no map, also after a default view; 100 % brings it back.
    MenuAt(v, onLine, ID_MAP_OPACITY_OFF);
    EXPECT_EQ(v.m_background.m_bEnabled, 0);
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(v.m_background.m_bEnabled, 0);
    EXPECT_TRUE(Find(MenuAt(v, onLine), "Google Map/Opaqity/Off").checked);
    MenuAt(v, onLine, ID_MAP_OPACITY_100);
    EXPECT_EQ(v.m_background.m_bEnabled, 1);
    EXPECT_EQ(v.m_background.m_nOpacity, 255);

    // Terrain: the next request asks for it.
    MenuAt(v, onLine, 9);
    EXPECT_EQ(v.m_background.m_nMapType, 2);
    EXPECT_EQ(v.m_background.m_strMapType, "terrain");
    EXPECT_EQ(v.m_background.m_bLoaded, 0);
    EXPECT_TRUE(Find(MenuAt(v, onLine), "Google Map/Map type/Terrain").checked);
}

// The background's type and opacity outlive the map: the next map of this run, and the
// next run of the program, start with them.
TEST_F(MapPickingTest, MapTypeAndOpacityAreKeptForTheNextMap)
{
    const std::string path = GpsLine(testsupport::ScratchDir());
    auto choose = [&](int id) {
        CMapView& v = Open(path);
        const KGPSProfile& g = dynamic_cast<const KGPSProfile&>(Line(0));
        MenuAt(v, v.WorldToScreen(g.GetScaledPosition(true, 8)), id);
    };
    auto reopened = [&](int type, int opacity, const char* checked) {
        app->OnFileClose();
        CMapView& v = Open(path);
        const KGPSProfile& g = dynamic_cast<const KGPSProfile&>(Line(0));
        EXPECT_EQ(v.m_background.m_nMapType, type) << checked;
        EXPECT_EQ(v.m_background.m_bEnabled, opacity > 0 ? 1 : 0) << checked;
        if (opacity > 0)
            EXPECT_EQ(v.m_background.m_nOpacity, opacity) << checked;
        EXPECT_TRUE(Find(MenuAt(v, v.WorldToScreen(g.GetScaledPosition(true, 8))), checked).checked) << checked;
    };
    choose(9);   // Terrain
    choose(13);  // 40 %
    reopened(2, 102, "Google Map/Opaqity/40%");
    reopened(2, 102, "Google Map/Map type/Terrain");
    choose(ID_MAP_OPACITY_OFF);
    reopened(2, 0, "Google Map/Opaqity/Off");

    // Written at exit, read at the next start.
    app->ExitInstance();
    {
        const platform::Settings store;
        EXPECT_EQ(store.GetInt(AppSettings::kMapType, -1), 2);
        EXPECT_EQ(store.GetInt(AppSettings::kMapOpacity, -1), 0);
    }
    Start();
    reopened(2, 0, "Google Map/Opaqity/Off");
    choose(7);  // Roadmap
    choose(ID_MAP_OPACITY_100);
    app->ExitInstance();
    Start();
    reopened(0, 255, "Google Map/Map type/Roadmap");
}

// The menu reads the direction of the channel shown: the document's channel stays.
TEST_F(MapPickingTest, TwoChannelGpsMenuKeepsTheChannel)
{
    CMapView& v = Open(GpsLine(testsupport::ScratchDir(), 2));
    KProfileMatrix& matrix = doc->m_pProject->m_sets[0]->m_matrix;
    ASSERT_EQ(matrix.GetChannelCount(), 2);
    auto& first = dynamic_cast<KGPSProfile&>(*matrix.GetProfileAt(0, 0));
    auto& second = dynamic_cast<KGPSProfile&>(*matrix.GetProfileAt(1, 0));
    matrix.m_nCurChannel = 1;
    second.m_bForward = false;
    const QPoint onLine = v.WorldToScreen(second.GetScaledPosition(true, 8));

    EXPECT_TRUE(Find(MenuAt(v, onLine), "Reverse profile").checked);
    EXPECT_EQ(matrix.m_nCurChannel, 1);
    MenuAt(v, onLine, ID_MAP_REVERSE_PROFILE);
    EXPECT_EQ(matrix.m_nCurChannel, 1);
    EXPECT_TRUE(first.IsForward());
    EXPECT_TRUE(second.IsForward());
}

TEST_F(MapPickingTest, CommentTipsFollowTheMouse)
{
    CMapView& v = Open(SixLines(testsupport::ScratchDir()));
    KMarker& marker = Line(2).m_markerList.m_markers[0];
    marker.m_strComment = "a\nbc";
    const QPoint at = At(v, 2, 10);
    MoveTo(v, at + QPoint(2, -3));
    ASSERT_EQ(v.Tips().size(), 1u);
    EXPECT_EQ(v.Tips()[0].text, QStringLiteral("A\nBC"));
    EXPECT_EQ(v.Tips()[0].point, at + QPoint(10, 10));
    EXPECT_EQ(v.m_nTipMarker, 0);
    const QImage shown = v.grab().toImage();
    EXPECT_EQ(shown.pixelColor(at + QPoint(14, 14)), QColor(255, 255, 179));

    // Any redraw removes the tip: a resize, a move of the frame (tiling, cascading), the
    // document's update; the next mouse move over the marker brings it back.
    const auto redraws = std::vector<std::pair<const char*, std::function<void()>>>{
        {"resize", [&] { doc->m_pMapFrame->resize(doc->m_pMapFrame->size() + QSize(0, 1)); }},
        {"move", [&] { doc->m_pMapFrame->move(doc->m_pMapFrame->pos() + QPoint(3, 2)); }},
        {"tile", [&] { frame->ExecuteCommand(ID_WINDOW_TILE_VERT); }},
        {"cascade", [&] { frame->ExecuteCommand(ID_WINDOW_CASCADE); }},
        {"document", [&] { doc->UpdateAllViews(); }},
    };
    for (const auto& [name, redraw] : redraws) {
        SCOPED_TRACE(name);
        MoveTo(v, At(v, 2, 10) + QPoint(1, 1));
        ASSERT_EQ(v.Tips().size(), 1u);
        v.grab();
        redraw();
        const QImage after = v.grab().toImage();
        EXPECT_TRUE(v.Tips().empty());
        EXPECT_NE(after.pixelColor(At(v, 2, 10) + QPoint(14, 14)), QColor(255, 255, 179));
    }
    MoveTo(v, At(v, 2, 10));
    EXPECT_EQ(v.Tips().size(), 1u);

    MoveTo(v, at + QPoint(30, 0));
    EXPECT_TRUE(v.Tips().empty());
    EXPECT_EQ(v.m_nTipMarker, -1);
    // Hidden markers and markers without a comment show none.
    marker.m_bVisible = 0;
    MoveTo(v, at);
    EXPECT_TRUE(v.Tips().empty());
    marker.m_bVisible = 1;
    marker.m_strComment.clear();
    MoveTo(v, at + QPoint(1, 0));
    EXPECT_TRUE(v.Tips().empty());
}

TEST_F(MapPickingTest, StatusPanesDescribeTheMapWhileItIsActive)
{
    CMapView& v = Open(SixLines(testsupport::ScratchDir()));
    const QLabel& profile = *frame->GetPane(ID_INDICATOR_DATA);
    const QLabel& position = *frame->GetPane(ID_INDICATOR_POSITION);
    QTest::mouseClick(&v, Qt::LeftButton, {}, At(v, 3, 6));
    EXPECT_EQ(profile.text(), QStringLiteral("Profile: LINE04.RD3 (16 bits)"));

    // At 10 pixels a metre from the origin (-100, -100), pixel (200, H - 200) is the
    // world point (10, 10) m: 32.8 ft each with feet as the unit.
    app->m_settings.m_nUnits = 1;
    v.m_dZoom = 10.0;
    v.m_nOffsetX = v.m_nOffsetY = -100;
    MoveTo(v, QPoint(200, v.height() - 200));
    EXPECT_EQ(position.text(), QStringLiteral("x = 32.8 ft : y = 32.8 ft"));
    app->m_settings.m_nUnits = 0;
    MoveTo(v, QPoint(200, v.height() - 200));
    EXPECT_EQ(position.text(), QStringLiteral("x = 10.0 m : y = 10.0 m"));

    // Without scales: the size of the current profile, at once (the mouse stays put).
    v.OnShowScales();
    EXPECT_EQ(position.text(), QStringLiteral("Samples [4] : Traces [20]"));
    v.OnShowScales();
    EXPECT_EQ(position.text(), QStringLiteral("x = 10.0 m : y = 10.0 m"));
    v.OnShowScales();
    MoveTo(v, QPoint(200, 200));
    EXPECT_EQ(position.text(), QStringLiteral("Samples [4] : Traces [20]"));

    // The data view fills the panes while it is the active window.
    frame->GetMdiClient()->setActiveSubWindow(frame->GetChildFrame());
    QCoreApplication::processEvents();
    EXPECT_EQ(position.text(), frame->GetDataView()->OnUpdateStatusPosition());
    EXPECT_EQ(profile.text(), frame->GetDataView()->OnUpdateStatusProfile());
    EXPECT_FALSE(position.text().startsWith(QStringLiteral("Samples")));
}

TEST_F(MapPickingTest, GpsPositionPaneInDegreesOrUtm)
{
    CMapView& v = Open(GpsLine(testsupport::ScratchDir()));
    const QLabel& position = *frame->GetPane(ID_INDICATOR_POSITION);
    // Where the map draws the first fix, 59.91 N 10.75 E (59 deg 54' 36'', 10 deg 45' 00'').
    const KRadarProfile& line = Line(0);
    const QPoint onLine = MapRenderer::ScreenTransform(v.BuildState())
                              .TraceToDevice(line, dynamic_cast<const KGPSProfile&>(line).GetScaledPosition(true, 1));
    MoveTo(v, onLine);
    const QRegularExpression firstFix(
        QStringLiteral("^Longitude = 10\u00B0(44'59|45'00)\\.\\d'' : Latitude = 59\u00B054'3[56]\\.\\d''$"));
    EXPECT_TRUE(position.text().contains(firstFix)) << position.text().toStdString();
    // The switch shows at once, with the mouse where it was.
    v.OnCoordinateMode();
    EXPECT_TRUE(position.text().startsWith(QStringLiteral("Zone: 32"))) << position.text().toStdString();
    EXPECT_TRUE(position.text().contains(QStringLiteral(" | Northing: 664"))) << position.text().toStdString();
    v.OnCoordinateMode();
    EXPECT_TRUE(position.text().contains(firstFix)) << position.text().toStdString();
}

}  // namespace
