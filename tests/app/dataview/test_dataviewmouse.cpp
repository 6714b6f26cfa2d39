// Working in the data view with the mouse and the keys, as a user does: real Qt mouse
// and key events sent to the view of a project open in the main frame. Marker tools,
// selection, marker and zero-level drags, double click, context menus, arrows, Delete,
// Ctrl+G and the status panes.

#include "app/dataview/childframe.h"
#include "app/markers/mrkdlg.h"
#include "app/shell/commandids.h"
#include "app/export/dxfobject.h"
#include "app/shell/framedocument.h"
#include "app/shell/mainframe.h"
#include "app/markers/markerlistwidget.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"
#include "app/dataview/remotesliderdialogbar.h"
#include "app/shell/splashwnd.h"

#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/gui/beep.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/popupmenu.h"
#include "views/radargramrenderer.h"

#include "../../model/projectfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 200;
// Three strips of 100 pixel rows in a data area 302 rows high: two rows below the
// last strip belong to none.
const QSize kClient(800, 402);

std::string Line(const std::string& name, double length, double angle, int dist)
{
    return name + "\r\nX_LENGTH:" + std::to_string(length) + "\r\nX_ANGLE:" + std::to_string(angle) +
           "\r\nX_DIST2BASE:" + std::to_string(dist) + ".000\r\n";
}

void WriteLine(const std::string& dir, const std::string& name, int traces, int seed, const std::string& markers)
{
    projectfixtures::WriteLine(dir, name, traces, kSamples, seed, markers);
}

// LINE01 drawn forward, LINE02 reversed (its angle), LINE03 shorter. The crossing
// points line up at display trace 100: LINE01 and LINE02 get the offset -100, so that
// their first traces show from column 100 on.
std::string WriteSite(const std::string& dir)
{
    WriteLine(dir, "LINE01", 1500, 1, "40\t30\t0\tPipe\r\n300\t60\t1\t\r\n");
    WriteLine(dir, "LINE02", 1500, 7001, "1400\t20\t2\tRock\r\n");
    WriteLine(dir, "LINE03", 500, 3001, "");
    return testsupport::WriteFile(dir + "/Site.qvx",
                                  "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                                  "START_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:3\r\n" +
                                      Line("LINE01", 0, 270, 1) + Line("LINE02", 750, 90, 2) +
                                      Line("LINE03", 50, 270, 3));
}

// The document as the program runs it, with the marker dialog answered by the test.
class TestDocument : public FrameDocument {
public:
    using FrameDocument::FrameDocument;
    int RunMarkerDialog(CMrkDlg& dialog) override
    {
        ++markerDialogs;
        lastTrace = dialog.m_nTrace;
        return platform::IDCANCEL;
    }
    int markerDialogs = 0;
    int lastTrace = -1;
};

// The texts, ids, enabled states and check marks of a popup menu, submenus flattened
// with their title before them.
struct MenuEntry {
    std::string text;
    int id = 0;
    bool enabled = true;
    bool checked = false;
    bool submenu = false;
};

std::vector<MenuEntry> Entries(const QMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            entries.push_back({"-"});
            continue;
        }
        entries.push_back({a->text().toStdString(), a->data().toInt(), a->isEnabled(), a->isChecked(), a->menu() != nullptr});
        if (const QMenu* sub = a->menu())
            for (const MenuEntry& e : Entries(*sub))
                entries.push_back({"  " + e.text, e.id, e.enabled, e.checked, e.submenu});
    }
    return entries;
}

const MenuEntry* Find(const std::vector<MenuEntry>& entries, const std::string& text)
{
    for (const MenuEntry& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

class DataViewMouseTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        CSplashWnd::EnableSplashScreen(false);
        platform::SetBeepResponder([this](unsigned frequency, unsigned duration) {
            beeps.push_back({frequency, duration});
        });
        frame = std::make_unique<CMainFrame>(settings);
        ASSERT_TRUE(frame->LoadFrame());
    }
    void TearDown() override
    {
        platform::SetBeepResponder({});
        platform::SetPopupMenuResponder({});
        if (frame)
            frame->SetActiveDocument(nullptr);
    }

    void Open(const std::string& path)
    {
        doc = std::make_unique<TestDocument>(settings, *frame);
        ASSERT_EQ(1, doc->OnOpenDocument(path));
        frame->SetActiveDocument(doc.get());
        ASSERT_NE(nullptr, frame->GetChildFrame());
        view = frame->GetDataView();
        view->resize(kClient);
        view->OnUpdate();
    }

    DataViewTransform Layout() { return view->BuildState(view->size()).view; }
    KRadarProfile* Profile(int row) { return doc->GetCurrentSet()->m_matrix.GetProfile(doc->m_nFirstVisibleProfile + row); }
    int Offset(int row)
    {
        return doc->m_profileOffsets[static_cast<std::size_t>(doc->m_nCurSet)]
                                    [static_cast<std::size_t>(doc->m_nFirstVisibleProfile + row)];
    }
    // Where the screen shows profile trace t, sample s of a displayed row.
    QPoint At(int row, int trace, int sample)
    {
        const KRadarProfile* p = Profile(row);
        const int n = p->m_header.m_lastTrace;
        const int display = doc->IsProfileForward(p) ? trace - Offset(row) : n - 1 - trace - Offset(row);
        return Layout().toScreen(row, display, sample).toPoint();
    }
    KMarker& MarkerOf(int row, std::size_t i) { return Profile(row)->m_markerList.m_markers[i]; }
    QPoint MarkerPoint(int row, std::size_t i) { return At(row, MarkerOf(row, i).m_nTrace, MarkerOf(row, i).m_nSample); }

    // Mouse moves without a button reach the view as the window system sends them.
    void Hover(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(view, &move);
    }
    void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Hover(p, modifiers);
        QTest::mousePress(view, Qt::LeftButton, modifiers, p);
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, p);
    }
    // The events of a double click: press, release, double click, release.
    void DoubleClick(QPoint p)
    {
        Click(p);
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, p);
    }
    void Drag(QPoint from, QPoint to)
    {
        Hover(from);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    }
    // A right click whose menu the test answers: it sees the entries and picks `choose`.
    std::vector<MenuEntry> RightClick(QPoint p, int choose = 0, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        std::vector<MenuEntry> seen;
        menus = 0;
        platform::SetPopupMenuResponder([&](QMenu& menu) {
            ++menus;
            seen = Entries(menu);
            return choose;
        });
        Hover(p, modifiers);
        QTest::mousePress(view, Qt::RightButton, modifiers, p);
        QTest::mouseRelease(view, Qt::RightButton, modifiers, p);
        platform::SetPopupMenuResponder({});
        return seen;
    }
    bool Selected(int index) { return platform::SendMessage(frame.get(), UM_IS_MARKER_SELECTED, static_cast<platform::WPARAM>(index), 1) != 0; }
    std::string Pane(int id) { return frame->GetPane(id)->text().toStdString(); }

    AppSettings settings;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<TestDocument> doc;
    CQuarvisView* view = nullptr;
    std::vector<std::pair<unsigned, unsigned>> beeps;
    int menus = 0;
};

TEST_F(DataViewMouseTest, EveryToolInsertsItsTypeAndSaveWritesTheMarkerFiles)
{
    const std::string dir = testsupport::ScratchDir();
    Open(WriteSite(dir));
    ASSERT_EQ(3, Layout().rows);
    ASSERT_EQ(100, Layout().StripHeight());
    ASSERT_TRUE(doc->IsProfileForward(Profile(0)));
    ASSERT_FALSE(doc->IsProfileForward(Profile(1)));

    // Tool k inserts type k - 1 where it is clicked; on the reversed profile the trace is
    // mirrored. The inserted marker is selected, and the tool stays active.
    for (int k = 1; k <= CQuarvisView::kMarkerTools; ++k) {
        view->SetMarkerTool(k);
        const int row = k % 2;  // LINE02 for odd tools
        const int trace = (row == 0 ? 500 : 1000) + 10 * k;
        Click(At(row, trace, 10 + k));
        const KMarker& added = Profile(row)->m_markerList.m_markers.back();
        EXPECT_EQ(trace, added.m_nTrace) << k;
        EXPECT_EQ(10 + k, added.m_nSample) << k;
        EXPECT_EQ(k - 1, added.m_nType) << k;
        EXPECT_EQ(doc->GetMarkerIndex(&added), doc->m_nCurMarker);
        EXPECT_TRUE(Selected(doc->m_nCurMarker));
        EXPECT_EQ(k, view->m_nMarkerTool);
    }
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(beeps.empty());
    EXPECT_EQ(10, frame->GetMarkerList()->rowCount());

    // Off the profile (past LINE03's 500 traces, before LINE01's first) a tool beeps
    // and inserts nothing; the list still selects the current marker.
    const int current = doc->m_nCurMarker;
    Click(Layout().toScreen(2, 600 - Offset(2), 20).toPoint());
    EXPECT_TRUE(Profile(2)->m_markerList.m_markers.empty());
    Click(Layout().toScreen(0, 50, 20).toPoint());
    EXPECT_EQ(5u, Profile(0)->m_markerList.m_markers.size());
    ASSERT_EQ(2u, beeps.size());
    EXPECT_EQ(std::make_pair(300u, 300u), beeps[0]);
    EXPECT_EQ(current, doc->m_nCurMarker);
    EXPECT_TRUE(Selected(current));

    ASSERT_EQ(1, doc->OnSaveDocument(doc->GetPathName()));
    EXPECT_EQ("HEADER VERSION:100\r\n40\t30\t0\tPipe\r\n300\t60\t1\t\r\n520\t12\t1\t\r\n540\t14\t3\t\r\n"
              "560\t16\t5\t\r\n",
              testsupport::ReadFile(dir + "/LINE01.MRK"));
    EXPECT_EQ("HEADER VERSION:100\r\n1400\t20\t2\tRock\r\n1010\t11\t0\t\r\n1030\t13\t2\t\r\n"
              "1050\t15\t4\t\r\n1070\t17\t6\t\r\n",
              testsupport::ReadFile(dir + "/LINE02.MRK"));
}

TEST_F(DataViewMouseTest, ClicksSelectCtrlAddsAndEmptySpaceClears)
{
    Open(WriteSite(testsupport::ScratchDir()));
    const QPoint a = MarkerPoint(0, 0);  // global index 0
    const QPoint b = MarkerPoint(1, 0);  // global index 2
    const QPoint empty = At(0, 200, 90);

    Click(a + QPoint(7, -8));  // the box reaches 8 pixels, right and bottom edges excluded
    EXPECT_TRUE(Selected(0));
    EXPECT_EQ(0, doc->m_nCurMarker);
    EXPECT_EQ(&MarkerOf(0, 0), doc->m_pCurMarker);
    Click(a + QPoint(8, 0));  // just outside: the selection goes
    EXPECT_FALSE(Selected(0));
    EXPECT_EQ(-1, doc->m_nCurMarker);

    Click(a);
    Click(b, Qt::ControlModifier);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(2));
    EXPECT_EQ(2, doc->m_nCurMarker);
    EXPECT_EQ(doc->m_nFirstVisibleProfile + 1, doc->m_nCurProfile);
    Click(empty, Qt::ControlModifier);  // Ctrl keeps what is selected
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(2));
    Click(empty);
    EXPECT_FALSE(Selected(0));
    EXPECT_FALSE(Selected(2));
    // A click only selects: the project is not changed by it.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DataViewMouseTest, ADraggedMarkerMovesWithinItsOwnProfileAndStrip)
{
    Open(WriteSite(testsupport::ScratchDir()));
    const DataViewTransform v = Layout();
    // Marker A in the forward strip, then B in the reversed one: B's profile is current.
    Click(MarkerPoint(0, 0));
    Click(MarkerPoint(1, 0), Qt::ControlModifier);
    ASSERT_EQ(doc->m_nFirstVisibleProfile + 1, doc->m_nCurProfile);

    // A goes to the trace and sample under the mouse in its own profile.
    const QPoint from = MarkerPoint(0, 0);
    const QPoint to = from + QPoint(30, 5);
    Hover(from);
    EXPECT_EQ(Qt::SizeAllCursor, view->cursor().shape());
    Drag(from, to);
    EXPECT_EQ(70, MarkerOf(0, 0).m_nTrace);
    EXPECT_EQ(35, MarkerOf(0, 0).m_nSample);
    EXPECT_EQ(to, MarkerPoint(0, 0));
    EXPECT_EQ(1400, MarkerOf(1, 0).m_nTrace);
    EXPECT_TRUE(doc->IsModified());
    CMarkerList* list = frame->GetMarkerList();
    EXPECT_EQ(" 70", list->item(0, 2)->text().toStdString());
    EXPECT_EQ(" 35", list->item(0, 3)->text().toStdString());

    // B, reversed: moving right lowers its trace.
    Drag(MarkerPoint(1, 0), MarkerPoint(1, 0) + QPoint(20, 0));
    EXPECT_EQ(1380, MarkerOf(1, 0).m_nTrace);
    EXPECT_EQ(70, MarkerOf(0, 0).m_nTrace);

    // Dropped above the strip: the first visible sample; below: the strip's last usable row.
    Drag(MarkerPoint(0, 0), MarkerPoint(0, 0) + QPoint(0, -200));
    EXPECT_EQ(v.firstSample, MarkerOf(0, 0).m_nSample);
    EXPECT_FALSE(view->m_bOverMarker);  // no longer under the mouse: a press there drags nothing
    Drag(MarkerPoint(0, 0), MarkerPoint(0, 0) + QPoint(0, 250));
    EXPECT_EQ(v.firstSample + v.StripHeight() - 2, MarkerOf(0, 0).m_nSample);
    // Left of the data area: the first visible trace, or the profile's first.
    Drag(MarkerPoint(0, 0), QPoint(5, MarkerPoint(0, 0).y()));
    EXPECT_EQ(std::max(0, v.firstTrace + Offset(0)), MarkerOf(0, 0).m_nTrace);

    // An unselected marker is not dragged by moving over it: the click selects it and the
    // drag starts at once.
    Click(At(0, 200, 90));
    Drag(MarkerPoint(0, 1), MarkerPoint(0, 1) + QPoint(-10, 0));
    EXPECT_EQ(290, MarkerOf(0, 1).m_nTrace);
}

TEST_F(DataViewMouseTest, TheZeroLevelDragsWithinTheTracesWithGuides)
{
    settings.m_nZeroLevel = 20;
    Open(WriteSite(testsupport::ScratchDir()));
    const DataViewTransform v = Layout();
    const QPoint mark(v.marginX - 25, v.marginY + 20 + v.StripHeight());  // beside the second strip
    Hover(mark + QPoint(0, 4));
    EXPECT_TRUE(view->m_bOverZeroMark);
    EXPECT_EQ(Qt::SizeVerCursor, view->cursor().shape());
    Hover(mark + QPoint(0, 5));
    EXPECT_FALSE(view->m_bOverZeroMark);

    Hover(mark);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, mark);
    QTest::mouseMove(view, mark + QPoint(0, 12));
    EXPECT_EQ(32, settings.m_nZeroLevel);
    ASSERT_EQ(3u, view->m_rcGuides.size());
    EXPECT_TRUE(view->m_bGuidesDrawn);
    EXPECT_EQ(QRect(v.marginX, v.marginY + 32 + v.StripHeight(), v.width, 1), view->m_rcGuides[1]);
    // The guide shows inverted across the data area.
    const QImage during = view->RenderPicture();
    view->m_bGuidesDrawn = false;
    const QImage without = view->RenderPicture();
    view->m_bGuidesDrawn = true;
    const QPoint onGuide(v.marginX + 100, v.marginY + 32 + v.StripHeight());
    EXPECT_EQ((without.pixel(onGuide) ^ 0x00FFFFFFu) & 0x00FFFFFFu, during.pixel(onGuide) & 0x00FFFFFFu);

    // Past both ends the zero level stays a sample of the traces.
    QTest::mouseMove(view, mark + QPoint(0, -5000));
    EXPECT_EQ(0, settings.m_nZeroLevel);
    QTest::mouseMove(view, mark + QPoint(0, 5000));
    EXPECT_EQ(kSamples - 1, settings.m_nZeroLevel);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, mark + QPoint(0, 5000));
    EXPECT_FALSE(view->m_bDragZeroLevel);
    EXPECT_EQ(kSamples - 1, settings.m_nZeroLevel);

    // With migration on and a tool active, the drag ends as well and the traces are
    // migrated with the new time zero.
    settings.m_nZeroLevel = 20;
    doc->m_bMigration = 1;
    view->LoadTraceWindow();
    view->SetMarkerTool(2);
    Hover(mark);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, mark);
    QTest::mouseMove(view, mark + QPoint(0, -100));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, mark + QPoint(0, -100));
    EXPECT_EQ(0, settings.m_nZeroLevel);
    EXPECT_FALSE(view->m_bDragZeroLevel);
    EXPECT_TRUE(Profile(0)->m_markerList.m_markers.size() == 2u);  // the tool inserted nothing
    view->RenderPicture();
}

TEST_F(DataViewMouseTest, ClicksBelowTheLastStripLieInNoRow)
{
    Open(WriteSite(testsupport::ScratchDir()));
    const DataViewTransform v = Layout();
    ASSERT_EQ(302, v.height);
    const QPoint below(v.marginX + 100, v.marginY + 300);  // inside the data area, in no strip
    std::vector<std::size_t> counts;
    for (int row = 0; row < 3; ++row)
        counts.push_back(Profile(row)->m_markerList.m_markers.size());

    view->SetMarkerTool(1);
    Click(below);
    view->SetMarkerTool(1);
    EXPECT_TRUE(beeps.empty());
    EXPECT_TRUE(RightClick(below, 10).empty());
    EXPECT_EQ(0, menus);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(counts[static_cast<std::size_t>(row)], Profile(row)->m_markerList.m_markers.size());
    EXPECT_FALSE(doc->IsModified());
    // One row up is the last strip's.
    EXPECT_FALSE(RightClick(below - QPoint(0, 1)).empty());
}

TEST_F(DataViewMouseTest, DeleteAsksAndDoubleClickEdits)
{
    Open(WriteSite(testsupport::ScratchDir()));
    QTest::keyClick(view, Qt::Key_Delete);  // no current marker: nothing asked
    EXPECT_TRUE(testsupport::Boxes().empty());

    Click(MarkerPoint(0, 0));
    testsupport::QueueAnswer(platform::IDNO);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Do you want to delete the marker?", testsupport::Boxes()[0].text);
    EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
    EXPECT_EQ(2u, Profile(0)->m_markerList.m_markers.size());

    Click(MarkerPoint(1, 0), Qt::ControlModifier);
    testsupport::QueueAnswer(platform::IDYES);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(2u, testsupport::Boxes().size());
    EXPECT_EQ("Do you want to delete the selected markers?", testsupport::Boxes()[1].text);
    EXPECT_EQ(1u, Profile(0)->m_markerList.m_markers.size());
    EXPECT_TRUE(Profile(1)->m_markerList.m_markers.empty());
    EXPECT_EQ(1, frame->GetMarkerList()->rowCount());
    EXPECT_EQ(-1, doc->m_nCurMarker);

    // Double click on a marker opens the marker dialog on it; elsewhere nothing.
    DoubleClick(MarkerPoint(0, 0));
    EXPECT_EQ(1, doc->markerDialogs);
    EXPECT_EQ(300, doc->lastTrace);
    DoubleClick(At(0, 200, 90));
    EXPECT_EQ(1, doc->markerDialogs);
}

TEST_F(DataViewMouseTest, TheContextMenuFollowsThePlaceTheMarkerAndTheProjectKind)
{
    settings.m_strMarkerTypes[0] = "Pipe";
    settings.m_strMarkerTypes[9] = "Cable";
    Open(WriteSite(testsupport::ScratchDir()));

    // On empty data: insert offered, nothing to edit, the baseline order checked at start.
    std::vector<MenuEntry> menu = RightClick(At(0, 200, 90));
    ASSERT_EQ(1, menus);
    std::vector<std::string> texts;
    for (const MenuEntry& e : menu)
        texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Insert marker", "  Pipe", "  Marker 2", "  Marker 3", "  Marker 4",
                                                "  Marker 5", "  Marker 6", "  Marker 7", "  Marker 8", "  Marker 9",
                                                "  Cable", "  Marker 11", "  Marker 12", "  Marker 13", "  Marker 14",
                                                "Edit marker", "Delete marker", "-", "Filters",
                                                "Order for baseline profiles", "  From baseline start",
                                                "  From baseline end"}));
    EXPECT_TRUE(Find(menu, "Insert marker")->enabled);
    EXPECT_EQ(10, Find(menu, "  Pipe")->id);
    EXPECT_EQ(16, Find(menu, "  Marker 7")->id);
    EXPECT_FALSE(Find(menu, "Edit marker")->enabled);
    EXPECT_FALSE(Find(menu, "Delete marker")->enabled);
    EXPECT_TRUE(Find(menu, "  From baseline start")->checked);
    EXPECT_FALSE(Find(menu, "  From baseline end")->checked);

    // The insert items put their type where the menu was opened.
    RightClick(At(2, 100, 40), 12);
    ASSERT_EQ(1u, Profile(2)->m_markerList.m_markers.size());
    EXPECT_EQ(100, Profile(2)->m_markerList.m_markers[0].m_nTrace);
    EXPECT_EQ(40, Profile(2)->m_markerList.m_markers[0].m_nSample);
    EXPECT_EQ(2, Profile(2)->m_markerList.m_markers[0].m_nType);
    RightClick(At(2, 110, 45), Find(menu, "  Cable")->id);
    EXPECT_EQ(9, Profile(2)->m_markerList.m_markers.back().m_nType);

    // On a marker: it is selected and can be edited or deleted.
    menu = RightClick(MarkerPoint(0, 0), 2);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Find(menu, "Edit marker")->enabled);
    EXPECT_TRUE(Find(menu, "Delete marker")->enabled);
    EXPECT_EQ(1, doc->markerDialogs);

    // Past the end of a profile nothing can be inserted.
    menu = RightClick(Layout().toScreen(2, 600 - Offset(2), 20).toPoint());
    EXPECT_FALSE(Find(menu, "Insert marker")->enabled);

    // The order from the baseline's end turns the profiles around.
    const QPoint data = At(0, 200, 90);
    RightClick(data, 26);
    EXPECT_EQ(1, doc->m_bBaselineFromEnd);
    EXPECT_FALSE(doc->IsProfileForward(Profile(0)));
    EXPECT_TRUE(doc->IsProfileForward(Profile(1)));
    menu = RightClick(data);
    ASSERT_NE(nullptr, Find(menu, "  From baseline end"));
    EXPECT_TRUE(Find(menu, "  From baseline end")->checked);
    RightClick(data, 25);
    EXPECT_EQ(0, doc->m_bBaselineFromEnd);
}

TEST_F(DataViewMouseTest, AGpsProjectOffersDirectionAndAlignment)
{
    const std::string dir = testsupport::ScratchDir();
    for (const char* name : {"GPS01", "GPS02"}) {
        projectfixtures::ProfileFiles f;
        f.traces = name[4] == '1' ? 800 : 600;
        f.samples = kSamples;
        f.coordinates = projectfixtures::Fix(1, 47.0, 8.0, 400.0) + projectfixtures::Fix(f.traces, 47.001, 8.0, 400.0);
        projectfixtures::WriteProfile(dir, name, f, 11);
    }
    Open(testsupport::WriteFile(dir + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nGPS01\r\nGPS02\r\n"));
    std::vector<MenuEntry> menu = RightClick(At(0, 100, 50));
    EXPECT_EQ(nullptr, Find(menu, "Order for baseline profiles"));
    ASSERT_NE(nullptr, Find(menu, "Direction for GPS profiles"));
    EXPECT_TRUE(Find(menu, "  Horizontal projection")->checked);
    EXPECT_FALSE(Find(menu, "  Vertical projection")->checked);
    EXPECT_TRUE(Find(menu, "  Left")->checked);
    EXPECT_EQ(24, Find(menu, "  Right")->id);

    RightClick(At(0, 100, 50), 24);
    EXPECT_EQ(1, doc->m_bGpsAlignRight);
    EXPECT_EQ(-200, Offset(1));  // the last traces line up
    RightClick(At(0, 100, 50), 22);
    EXPECT_EQ(1, doc->m_bGpsVerticalProjection);
    menu = RightClick(At(0, 100, 50));
    EXPECT_TRUE(Find(menu, "  Vertical projection")->checked);
    EXPECT_TRUE(Find(menu, "  Right")->checked);
}

TEST_F(DataViewMouseTest, ArrowKeysScrollWithinTheDataAndCtrlGJumps)
{
    Open(WriteSite(testsupport::ScratchDir()));
    const DataViewTransform v = Layout();
    ASSERT_EQ(680, v.width);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(10, doc->m_nFirstVisibleTrace);
    EXPECT_EQ(10, view->HorizontalBar()->value());
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(0, doc->m_nFirstVisibleTrace);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(10, doc->m_nFirstVisibleSample);
    EXPECT_EQ(10, view->VerticalBar()->value());
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    // Three strips of the samples left must fill the 302 rows: 3 x (200 - 98) >= 302.
    EXPECT_EQ(98, Layout().firstSample);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(88, doc->m_nFirstVisibleSample);
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(1600 - 680, doc->m_nFirstVisibleTrace);  // LINE01 ends at display trace 1600

    // Ctrl+G: 10000 units at 0.5 per trace is trace 20000, past the data: back to the start.
    EXPECT_EQ(QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+G"))}, frame->GetAccelerators(ID_COMMAND32808));
    EXPECT_TRUE(frame->ExecuteCommand(ID_COMMAND32808));
    EXPECT_EQ(0, doc->m_nFirstVisibleTrace);
    // At 20 per trace it is trace 500.
    Profile(0)->m_header.m_distanceInterval = 20.0;
    EXPECT_TRUE(frame->ExecuteCommand(ID_COMMAND32808));
    EXPECT_EQ(500, doc->m_nFirstVisibleTrace);
    EXPECT_EQ(500, view->HorizontalBar()->value());
}

TEST_F(DataViewMouseTest, StatusPanesShowTheProfileAndThePositionUnderTheMouse)
{
    Open(WriteSite(testsupport::ScratchDir()));
    // Before the mouse comes over a strip no position is known: the pane stays empty.
    EXPECT_EQ("Profile: LINE01.RD3 (16 bits)", Pane(ID_INDICATOR_DATA));
    EXPECT_EQ("", Pane(ID_INDICATOR_POSITION));
    EXPECT_EQ(QString(), view->OnUpdateStatusPosition());
    doc->m_nFirstVisibleSample = 7;
    view->OnUpdate();
    struct Case {
        int units, vertScale;
    };
    // The panes count traces and samples whatever the units and the vertical scale.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        settings.m_nUnits = c.units;
        settings.m_nVertScale = c.vertScale;
        Hover(At(0, 123, 45));
        EXPECT_EQ("Profile: LINE01.RD3 (16 bits)", Pane(ID_INDICATOR_DATA));
        EXPECT_EQ("Trace: 123   Sample: 45", Pane(ID_INDICATOR_POSITION));
        Hover(At(1, 1234, 60));  // reversed: the profile's own trace
        EXPECT_EQ("Profile: LINE02.RD3 (16 bits)", Pane(ID_INDICATOR_DATA));
        EXPECT_EQ("Trace: 1234   Sample: 60", Pane(ID_INDICATOR_POSITION));
    }
    // Past the end of LINE03 the position pane is empty; the profile is still named.
    Hover(Layout().toScreen(2, 600 - Offset(2), 20).toPoint());
    EXPECT_EQ("Profile: LINE03.RD3 (16 bits)", Pane(ID_INDICATOR_DATA));
    EXPECT_EQ("", Pane(ID_INDICATOR_POSITION));
    // A marker tool tracks the position too.
    view->SetMarkerTool(3);
    Hover(At(0, 77, 50));
    EXPECT_EQ("Trace: 77   Sample: 50", Pane(ID_INDICATOR_POSITION));
    EXPECT_EQ(Qt::BitmapCursor, view->cursor().shape());
    view->SetMarkerTool(3);

    // The hyperbola overlay shows its velocity and radius instead.
    settings.m_dVelocity = 80.0;
    view->OnInsertHyperbola();
    EXPECT_EQ("Velocity: 80.00 m/\xC2\xB5s  Radius:  0.00 m", Pane(ID_INDICATOR_DATA));
    view->OnInsertHyperbola();
    EXPECT_EQ("Profile: LINE01.RD3 (16 bits)", Pane(ID_INDICATOR_DATA));
}

// --- The hyperbola overlay over a radargram of point diffractors ----------------------

constexpr int kGroundSamples = 256;
constexpr int kGroundTraces = 1000;
constexpr double kTraceInterval = 0.02;  // m
constexpr int kZeroLevel = 20;
constexpr short kEcho = 30000;

// A point diffractor: its trace and its depth below time zero, in samples of ground of the
// velocity the radargram is written for.
struct Diffractor {
    int trace;
    int depth;
};

// Where the echo of a diffractor arrives at a trace `lateral` traces away, in samples:
// time zero plus the two-way path sqrt(d^2 + x^2) in samples of 1 ns (the file's
// sampling), for ground of `velocity` m/us.
double TravelSample(double velocity, const Diffractor& d, int lateral)
{
    const double metresPerSample = velocity * 1.0 / 2000.0;  // half the path of 1 ns
    const double depth = d.depth * metresPerSample;
    const double x = lateral * kTraceInterval;
    return kZeroLevel + std::sqrt(depth * depth + x * x) / metresPerSample;
}

// One baseline profile of 1000 traces of 256 samples (1 ns each, 0.02 m apart) holding
// nothing but the echoes of the diffractors, at the sample of their travel time and
// fading in the next, each over the 200 traces either side of its diffractor.
std::string WriteDiffractions(const std::string& dir, double velocity, const std::vector<Diffractor>& diffractors)
{
    testsupport::WriteFile(dir + "/GROUND.RAD", "SAMPLES:256\r\nFREQUENCY:1000.000\r\nFREQUENCY STEPS:10\r\n"
                                                "SYSTEM CALIBRATION:0.0001\r\nDISTANCE FLAG:1\r\nTIME FLAG:0\r\n"
                                                "DISTANCE INTERVAL:0.020\r\nLAST TRACE:1000\r\n");
    std::vector<short> samples(static_cast<std::size_t>(kGroundSamples) * kGroundTraces, 0);
    for (int t = 0; t < kGroundTraces; ++t)
        for (const Diffractor& d : diffractors) {
            if (std::abs(t - d.trace) > 200)
                continue;
            const int s = static_cast<int>(std::floor(TravelSample(velocity, d, t - d.trace)));
            for (const int k : {s, s + 1})
                if (k >= 0 && k < kGroundSamples)
                    samples[static_cast<std::size_t>(t) * kGroundSamples + static_cast<std::size_t>(k)] =
                        k == s ? kEcho : kEcho / 2;
        }
    std::string bytes;
    for (const short v : samples) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    testsupport::WriteFile(dir + "/GROUND.RD3", bytes);
    return testsupport::WriteFile(dir + "/Ground.qvx",
                                  "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                                  "START_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\n" +
                                      Line("GROUND", 0, 270, 1));
}

class HyperbolaTest : public DataViewMouseTest {
protected:
    void OpenGround(double velocity)
    {
        settings.m_nZeroLevel = kZeroLevel;
        settings.m_dVelocity = 100.0;
        Open(WriteDiffractions(testsupport::ScratchDir(), velocity, diffractors));
        view->resize(1000, kGroundSamples + 100);
        view->OnUpdate();
        // Room for the whole aperture of the second diffractor (650 + 200 traces) beside
        // the labels of up to 256 ns.
        ASSERT_GE(Layout().width, 860);
        ASSERT_EQ(kGroundSamples, Layout().StripHeight());
    }
    QPoint Apex(const Diffractor& d) { return Layout().toScreen(0, d.trace, kZeroLevel + d.depth).toPoint(); }
    static bool Curve(QRgb pixel) { return (pixel & 0xFFFFFFu) == 0xFFFF00u; }
    bool Echo(QRgb pixel) const
    {
        return pixel == (0xFF000000u | RadargramRenderer::ColorFromSample16(settings.m_palette, kEcho));
    }
    // How far the curve lies from the echo of its diffractor, in rows summed over the
    // curve's columns where the radargram (as it shows without the curve) holds an echo:
    // the curve pixel nearest to the middle of the echo counts.
    double Misfit(const QImage& base, const QImage& picture)
    {
        const DataViewTransform v = Layout();
        const int apex = view->m_pHyperbola->apexX;
        double misfit = 0.0;
        for (int x = std::max(v.marginX, apex - 200); x < std::min(v.marginX + v.width, apex + 200); ++x) {
            double sum = 0.0;
            int count = 0;
            for (int y = v.marginY; y < v.marginY + v.height; ++y)
                if (Echo(base.pixel(x, y))) {
                    sum += y;
                    ++count;
                }
            if (count == 0)
                continue;
            const double middle = sum / count;
            double nearest = v.height;
            for (int y = v.marginY; y < v.marginY + v.height; ++y)
                if (Curve(picture.pixel(x, y)))
                    nearest = std::min(nearest, std::abs(y - middle));
            misfit += nearest;
        }
        return misfit;
    }
    float Velocity() const { return view->m_pHyperbola->velocity; }

    const std::vector<Diffractor> diffractors{{250, 60}, {650, 100}};
};

TEST_F(HyperbolaTest, AtTheGroundsVelocityTheCurveLiesOnTheDiffractions)
{
    OpenGround(80.0);
    const QImage base = view->RenderPicture();
    const DataViewTransform v = Layout();
    view->OnInsertHyperbola();
    ASSERT_TRUE(view->m_bHyperbolaMode);
    EXPECT_EQ("Velocity: 100.00 m/\xC2\xB5s  Radius:  0.00 m", Pane(ID_INDICATOR_DATA));

    // The velocity through the slider bar, as the menu's "Change velocity" offers it.
    std::vector<MenuEntry> menu = RightClick(Apex(diffractors[0]), 2);
    EXPECT_EQ(std::vector<std::string>({"Change color", "Change velocity", "Change raduis", "Change angle (0-90)", "-",
                                        "Set current velocity"}),
              [&] {
                  std::vector<std::string> texts;
                  for (const MenuEntry& e : menu)
                      texts.push_back(e.text);
                  return texts;
              }());
    EXPECT_FALSE(Find(menu, "Change velocity")->checked);
    CRemoteSliderDialogBar* bar = frame->GetSliderBar();
    ASSERT_FALSE(bar->isHidden());
    EXPECT_EQ("VELOCITY", bar->windowTitle().toStdString());
    EXPECT_EQ(100, bar->GetSlider()->value());
    EXPECT_EQ(1, view->m_nSliderMode);
    bar->GetSlider()->setValue(80);
    EXPECT_EQ(80.0f, Velocity());
    EXPECT_EQ("Velocity: 80.00 m/\xC2\xB5s  Radius:  0.00 m", Pane(ID_INDICATOR_DATA));
    menu = RightClick(Apex(diffractors[0]), 2);  // again: the bar goes
    EXPECT_TRUE(Find(menu, "Change velocity")->checked);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(0, view->m_nSliderMode);

    for (const Diffractor& d : diffractors) {
        SCOPED_TRACE(d.trace);
        Hover(Apex(d));
        const HyperbolaInfo& record = *view->m_pHyperbola;
        EXPECT_EQ(Apex(d), QPoint(record.apexX, record.apexY));
        EXPECT_EQ(kZeroLevel + d.depth, record.apexSample);
        const QImage picture = view->RenderPicture();
        int columns = 0;
        for (int i = -200; i < 200; ++i) {
            const int x = record.apexX + i;
            if (x < v.marginX || x >= v.marginX + v.width)
                continue;
            // The echo's travel time at this trace, as a row of the picture.
            const double row = v.marginY + TravelSample(80.0, d, i) - v.firstSample;
            int nearest = 1 << 20;
            for (int y = v.marginY; y < v.marginY + v.height; ++y)
                if (Curve(picture.pixel(x, y)) && std::abs(y - row) < std::abs(nearest - row))
                    nearest = y;
            EXPECT_LE(std::abs(nearest - row), 1.0) << "trace " << d.trace + i;
            const int echoRow = v.marginY + static_cast<int>(std::floor(TravelSample(80.0, d, i))) - v.firstSample;
            EXPECT_TRUE(Echo(base.pixel(x, echoRow))) << "trace " << d.trace + i;
            ++columns;
        }
        EXPECT_EQ(400, columns);  // the whole aperture lies in the data area
    }
}

TEST_F(HyperbolaTest, FittingByTheArrowKeysReadsTheGroundsVelocity)
{
    const double ground = 87.3;
    OpenGround(ground);
    const QImage base = view->RenderPicture();
    view->OnInsertHyperbola();

    // The user tries velocities from 100 down to 70 with the Left key over both
    // diffractions and keeps the one whose curve lies best on them.
    std::map<int, double> misfit;
    for (int step = 0; step <= 30; ++step) {
        if (step > 0)
            QTest::keyClick(view, Qt::Key_Left);
        double sum = 0.0;
        for (const Diffractor& d : diffractors) {
            Hover(Apex(d));
            sum += Misfit(base, view->RenderPicture());
        }
        misfit[static_cast<int>(Velocity())] = sum;
    }
    EXPECT_EQ(70.0f, Velocity());
    int best = 0;
    for (const auto& [velocity, sum] : misfit)
        if (best == 0 || sum < misfit[best])
            best = velocity;
    for (int i = 70; i < best; ++i)
        QTest::keyClick(view, Qt::Key_Right);

    // The read-out in the status bar.
    const std::string pane = Pane(ID_INDICATOR_DATA);
    ASSERT_EQ(0u, pane.rfind("Velocity: ", 0)) << pane;
    const double read = std::stod(pane.substr(10));
    EXPECT_NEAR(ground, read, ground * 0.01) << pane;

    // "Set current velocity" makes it the ground velocity of the project's depth scale.
    RightClick(Apex(diffractors[0]), 5);
    EXPECT_EQ(read, settings.m_dVelocity);
}

TEST_F(HyperbolaTest, KeysMenuAndSliderChangeTheCurveWithinTheirLimits)
{
    OpenGround(80.0);
    view->OnInsertHyperbola();
    const Diffractor& d = diffractors[0];
    Hover(Apex(d));

    // Velocity from 0 to 300 by the arrows; Shift changes the radius, never below 0.
    for (int i = 0; i < 205; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(300.0f, Velocity());
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(0.2f, view->m_pHyperbola->radius, 1e-6);
    EXPECT_EQ("Velocity: 300.00 m/\xC2\xB5s  Radius:  0.20 m", Pane(ID_INDICATOR_DATA));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(0.0f, view->m_pHyperbola->radius);
    EXPECT_EQ(0, doc->m_nFirstVisibleTrace);  // the arrows do not scroll in this mode

    // The apex does not rise above time zero.
    const QPoint apex = Apex(d);
    Hover(Layout().toScreen(0, 400, kZeroLevel - 5).toPoint());
    EXPECT_EQ(apex, QPoint(view->m_pHyperbola->apexX, view->m_pHyperbola->apexY));

    // While the slider bar edits the angle the apex stays where it is.
    RightClick(apex, 4);
    EXPECT_EQ(3, view->m_nSliderMode);
    EXPECT_EQ("ANGLE", frame->GetSliderBar()->windowTitle().toStdString());
    frame->GetSliderBar()->GetSlider()->setValue(0);
    EXPECT_EQ(0.0f, view->m_pHyperbola->angle);
    Hover(Layout().toScreen(0, 500, 100).toPoint());
    EXPECT_EQ(apex, QPoint(view->m_pHyperbola->apexX, view->m_pHyperbola->apexY));
    const QImage flat = view->RenderPicture();
    for (const int i : {-150, -1, 0, 120})
        EXPECT_TRUE(Curve(flat.pixel(apex.x() + i, apex.y()))) << i;
    frame->GetSliderBar()->close();  // closing the bar ends the slider edit
    EXPECT_EQ(0, view->m_nSliderMode);

    // The radius through the bar in tenths of a metre.
    RightClick(apex, 3);
    EXPECT_EQ("RADIUS", frame->GetSliderBar()->windowTitle().toStdString());
    frame->GetSliderBar()->GetSlider()->setValue(25);
    EXPECT_EQ(2.5f, view->m_pHyperbola->radius);

    // The colour through the colour dialog; cancelling keeps it.
    platform::SetColorDialogResponder([](const QColor& initial) -> std::optional<QColor> {
        EXPECT_EQ(QColor(255, 255, 0), initial);
        return QColor(0, 200, 255);
    });
    RightClick(apex, 1);
    EXPECT_EQ(0x00FFC800u, view->m_pHyperbola->color);
    platform::SetColorDialogResponder([](const QColor&) -> std::optional<QColor> { return std::nullopt; });
    RightClick(apex, 1);
    EXPECT_EQ(0x00FFC800u, view->m_pHyperbola->color);
    platform::SetColorDialogResponder({});

    // Off again: the curve and the bar go, and the arrows scroll.
    view->OnInsertHyperbola();
    EXPECT_EQ(nullptr, view->m_pHyperbola);
    EXPECT_TRUE(frame->GetSliderBar()->isHidden());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(10, doc->m_nFirstVisibleTrace);
}

// The slider bar shows the value the overlay holds, whatever changed it: the Left and
// Right keys (the velocity; with Shift the radius), the menu entry that shows the bar,
// and the slider itself. A key that changes another value than the bar's leaves it.
TEST_F(HyperbolaTest, SliderBarFollowsEveryChangeOfTheValues)
{
    OpenGround(80.0);
    view->OnInsertHyperbola();
    const QPoint apex = Apex(diffractors[0]);
    Hover(apex);
    CRemoteSliderDialogBar* bar = frame->GetSliderBar();
    const QSlider* slider = bar->GetSlider();

    RightClick(apex, 2);  // Change velocity
    ASSERT_EQ(1, bar->m_nMode);
    EXPECT_EQ(100, slider->value());
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ("Velocity: 90.00 m/\xC2\xB5s  Radius:  0.00 m", Pane(ID_INDICATOR_DATA));
    EXPECT_EQ(90, slider->value());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(91, slider->value());
    bar->GetSlider()->setValue(150);
    EXPECT_EQ(150.0f, Velocity());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(151, slider->value());
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);  // the radius: the bar shows the velocity
    EXPECT_EQ(151, slider->value());

    RightClick(apex, 3);  // Change raduis, at 0.1 m
    ASSERT_EQ(2, bar->m_nMode);
    EXPECT_EQ(1, slider->value());
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(3, slider->value());
    bar->GetSlider()->setValue(25);
    EXPECT_FLOAT_EQ(2.5f, view->m_pHyperbola->radius);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(24, slider->value());
    RightClick(apex, 4);  // Change angle
    ASSERT_EQ(3, bar->m_nMode);
    EXPECT_EQ(90, slider->value());
    RightClick(apex, 3);  // the radius again: 2.4 m, not its whole metres
    EXPECT_EQ(24, slider->value());
}


}  // namespace
