// The marker list bar of the main frame: one row per marker of the open project, the
// selection shared with the document through the frame, and View > Marker list.

#include "app/markers/mrkdlg.h"
#include "app/shell/commandids.h"
#include "app/export/dxfobject.h"
#include "app/shell/framedocument.h"
#include "app/shell/mainframe.h"
#include "app/markers/markercontrol.h"
#include "app/markers/markerlistwidget.h"
#include "app/document/quarvisdoc.h"
#include "app/shell/splashwnd.h"

#include "model/appsettings.h"
#include "model/marker.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"

#include "../appfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Each test starts from a loaded main frame whose marker list shows a two-profile project, opened
// through a FrameDocument and made the frame's active document. Tests drive the list with real
// mouse events or with messages, and read the selection back by asking the frame, the same way the
// document asks.
class MarkerListTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears the message boxes recorded so far, so each test sees only the boxes it causes.
        testsupport::ResetBoxes();
        // A splash window would take the first click.
        CSplashWnd::EnableSplashScreen(false);
        // Stores the marker bar as hidden, so a bar left shown by an earlier run does not change
        // the start state; the toggle test expects a hidden bar and writes 0 back at its end.
        platform::Settings().WriteInt(AppSettings::kMarkVis, 0);
        // Every profile and the project file are written into this fresh directory.
        dir = testsupport::ScratchDir();
        // Profile A (first in the set): markers 0 and 1; profile B: marker 2, of a type
        // the program does not know.
        Write("A", "1\t2\t0\tfirst\r\n5\t1\t3\tsecond\r\n");
        // Each marker line reads trace, sample, type, comment: "7\t3\t17\tthird" is trace 7,
        // sample 3, type 17, which has no name in the settings.
        Write("B", "7\t3\t17\tthird\r\n");
        // Only type 3 gets a name, so row 1 shows "Pipe" and the other rows fall back to their
        // type number.
        settings.m_strMarkerTypes[3] = "Pipe";
        frame = std::make_unique<CMainFrame>(settings);
        // The frame must be loaded before it can hand out its marker list.
        ASSERT_TRUE(frame->LoadFrame());
        list = frame->GetMarkerList();
        ASSERT_NE(list, nullptr);
        // The document is built against this frame, and it reaches the list through the frame.
        doc = std::make_unique<FrameDocument>(settings, *frame);
        // Profile A lies at distance 1 and B at 5 from the baseline, so A's markers come first in
        // the global order and become rows 0 and 1.
        const std::string project =
            "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
            "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
            "A\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n"
            "B\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:5.000\r\n";
        // A return of 1 means the project opened.
        ASSERT_EQ(1, doc->OnOpenDocument(testsupport::WriteFile(dir + "/Site.qvx", project)));
        // Making the document active fills the list and ties it to this document; the tests rely
        // on the rows existing from here on.
        frame->SetActiveDocument(doc.get());
    }
    void TearDown() override
    {
        // Detaches the document first, so the frame holds no pointer to it. The document is then
        // destroyed before the frame it was built with.
        frame->SetActiveDocument(nullptr);
        doc.reset();
        frame.reset();
    }
    void Write(const std::string& name, const std::string& markers)
    {
        projectfixtures::ProfileFiles f;
        // Fifty traces of eight samples hold every marker position used here; the largest is trace
        // 7, sample 3.
        f.traces = 50;
        f.samples = 8;
        f.markers = markers;
        projectfixtures::WriteProfile(dir, name, f);
    }
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        for (int r = 0; r < list->rowCount(); ++r) {
            Row row;
            for (int c = 0; c < list->columnCount(); ++c)
                row.push_back(list->item(r, c) ? list->item(r, c)->text().toStdString() : "<none>");
            rows.push_back(row);
        }
        return rows;
    }
    // Sends through the frame, the path the document uses to ask about and change the selection.
    platform::LRESULT Send(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
    {
        return platform::SendMessage(frame.get(), msg, wParam, lParam);
    }
    // Asks about rows 0 to 3. Row 3 lies past the three markers, so a selection reported beyond
    // the end shows up here too. The lParam of 1 marks the call as a query, as the fixtures'
    // SelectionFrame also expects.
    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        for (int r = 0; r < 4; ++r)
            if (Send(UM_IS_MARKER_SELECTED, static_cast<platform::WPARAM>(r), 1) != 0)
                rows.push_back(r);
        return rows;
    }
    // Clicks the centre of the row's Trace cell (column 2); passing Ctrl toggles that one row
    // instead of moving the selection.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect rect = list->visualRect(list->model()->index(row, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    std::string dir;
    AppSettings settings;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<FrameDocument> doc;
    // The list is owned by the frame; this pointer is only valid while `frame` lives.
    CMarkerList* list = nullptr;
};

TEST_F(MarkerListTest, ListsEveryMarkerInGlobalOrder)
{
    EXPECT_EQ(frame->GetMarkerBar()->windowTitle().toStdString(), "Marker list");
    const char* titles[] = {"Profile", "Type", "Trace", "Sample", "Comment"};
    const int widths[] = {100, 60, 60, 60, 150};
    ASSERT_EQ(list->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(list->horizontalHeaderItem(c)->text().toStdString(), titles[c]);
        EXPECT_EQ(list->columnWidth(c), widths[c]);
    }

    // Each cell starts with a space. Type 0 has no name in these settings, so row 0 shows " 0".
    const std::vector<Row> expected = {
        {" A", " 0", " 1", " 2", " first"},
        {" A", " Pipe", " 5", " 1", " second"},
        {" B", " 17", " 7", " 3", " third"},
    };
    // Rows come back in global marker order: the rows of profile A, then those of B.
    EXPECT_EQ(Rows(), expected);
    // Row r is the marker with global index r.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(" " + doc->GetMarkerAt(r)->m_strComment, expected[static_cast<std::size_t>(r)][4]);

    // Closing the project empties the list and lets go of the document.
    doc->OnCloseDocument();
    // Clearing the active document empties the list and drops its document pointer. Without a
    // document, the list has no context menu.
    frame->SetActiveDocument(nullptr);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(list->GetDocument(), nullptr);
    EXPECT_FALSE(list->HasContextMenu());
}

TEST_F(MarkerListTest, CellTexts)
{
    struct ProfileCase {
        const char* path;
        const char* text;
    };
    // ProfileText drops the directory, for either separator, and everything from the last dot of
    // the file name. For example, "line.2.RD3" gives " line.2", while a dot in a directory name,
    // as in "data.set", is left alone.
    const ProfileCase profiles[] = {
        {"C:\\data\\LINE01.rd3", " LINE01"},
        {"/data/survey/line.2.RD3", " line.2"},
        {"C:\\data.set\\NODOT", " NODOT"},
        {"plain", " plain"},
    };
    for (const ProfileCase& c : profiles)
        EXPECT_EQ(CMarkerList::ProfileText(c.path), c.text) << c.path;

    struct TypeCase {
        std::int16_t type;
        const char* typeZeroName;
        const char* text;
    };
    // With type 0's name empty, a type without a name of its own shows its number, type 0
    // included. Once type 0 is named "Line", the unnamed type 17 and the negative type -2 both
    // show " Line".
    const TypeCase types[] = {
        {3, "", " Pipe"}, {5, "", " 5"}, {0, "", " 0"}, {17, "", " 17"}, {17, "Line", " Line"}, {-2, "Line", " Line"},
        {13, "", " 13"},
    };
    for (const TypeCase& c : types) {
        // The document reads the settings live, so each case's type-0 name takes effect without
        // reopening the project.
        settings.m_strMarkerTypes[0] = c.typeZeroName;
        EXPECT_EQ(CMarkerList::TypeText(c.type, *doc), c.text) << c.type;
    }
}

// A refresh rewrites every cell of its row (an edit may change the type and comment
// too) and no other row.
TEST_F(MarkerListTest, RefreshRewritesOneRowFromItsMarker)
{
    // Marker 1 is made current and then changed in place. Marker 0's comment is changed too, as a
    // check that only the refreshed row is rewritten.
    KMarker* marker = doc->GetMarkerAt(1);
    doc->m_nCurMarker = 1;
    doc->m_pCurMarker = marker;
    marker->m_nTrace = 42;
    marker->m_nSample = 6;
    marker->m_strComment = "moved";
    marker->m_nType = 0;
    doc->GetMarkerAt(0)->m_strComment = "not refreshed";
    // The document refreshes a row without naming itself; the list keeps showing it.
    EXPECT_EQ(0, platform::SendMessage(list, UM_FILL_MARKER_LIST, 2, 0));
    const std::vector<Row> expected = {
        {" A", " 0", " 1", " 2", " first"},
        {" A", " 0", " 42", " 6", " moved"},
        {" B", " 17", " 7", " 3", " third"},
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(list->GetDocument(), doc.get());

    // A row past the end changes nothing.
    platform::SendMessage(list, UM_FILL_MARKER_LIST, 9, reinterpret_cast<platform::LPARAM>(doc.get()));
    EXPECT_EQ(Rows(), expected);

    // A full refill reads every cell again.
    platform::SendMessage(list, UM_FILL_MARKER_LIST, 0, reinterpret_cast<platform::LPARAM>(doc.get()));
    EXPECT_EQ(Rows()[1], (Row{" A", " 0", " 42", " 6", " moved"}));
}

TEST_F(MarkerListTest, SelectionIsAnsweredThroughTheFrame)
{
    // The document found both the frame and its marker list on its own.
    EXPECT_EQ(doc->m_pMainFrame, frame.get());
    EXPECT_EQ(doc->m_pMarkerList, list);
    EXPECT_TRUE(SelectedRows().empty());
    // Clearing with nothing selected changes nothing.
    EXPECT_EQ(3, Send(UM_SELECT_MARKER, static_cast<platform::WPARAM>(-1), 1));
    EXPECT_EQ(doc->m_nCurMarker, -1);

    // Both calls add to the selection, and the row selected last becomes the current marker
    // (marker 2 here).
    EXPECT_EQ(3, Send(UM_SELECT_MARKER, 0, 1));
    EXPECT_EQ(3, Send(UM_SELECT_MARKER, 2, 0));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(doc->m_nCurMarker, 2);
    EXPECT_EQ(doc->m_pCurMarker, doc->GetMarkerAt(2));
    // A row beyond the last selects nothing.
    EXPECT_EQ(3, Send(UM_SELECT_MARKER, 7, 1));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));

    // The document hides the selected markers it learns of from the frame.
    doc->ShowMarkers(0, 0);
    EXPECT_FALSE(doc->GetMarkerAt(0)->m_bVisible);
    EXPECT_TRUE(doc->GetMarkerAt(1)->m_bVisible);
    EXPECT_FALSE(doc->GetMarkerAt(2)->m_bVisible);

    // Clearing the selection also clears the current marker index and pointer.
    EXPECT_EQ(3, Send(UM_SELECT_MARKER, static_cast<platform::WPARAM>(-1), 1));
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_EQ(doc->m_nCurMarker, -1);
    EXPECT_EQ(doc->m_pCurMarker, nullptr);

    // Select marker by type: the other markers of the current marker's type (3).
    ClickRow(1);
    list->OnContextCommand(ID_MARKER_SELECT_BY_TYPE);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
    list->OnContextCommand(ID_MARKER_SELECT_ALL);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(MarkerListTest, ClicksMakeTheLastSelectedRowCurrent)
{
    ClickRow(1);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(doc->m_nCurMarker, 1);
    EXPECT_EQ(doc->m_pCurMarker, doc->GetMarkerAt(1));
    // Ctrl adds row 2, and the row added last becomes current.
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(doc->m_nCurMarker, 2);
    // Any row losing its selection leaves no current marker.
    ClickRow(1, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(doc->m_nCurMarker, -1);
    EXPECT_EQ(doc->m_pCurMarker, nullptr);
    EXPECT_FALSE(list->HasContextMenu());
    // A plain click moves the selection.
    ClickRow(0);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    EXPECT_EQ(doc->m_nCurMarker, 0);
    EXPECT_TRUE(list->HasContextMenu());
}

// Dragging over the rows, from a row or from below the last one, selects no range.
TEST_F(MarkerListTest, DraggingOverTheRowsSelectsNoRange)
{
    // Shows the bar, so the drag's mouse events go to a visible viewport.
    frame->ShowMarkerBar(true);
    QWidget* viewport = list->viewport();
    const auto rowPoint = [this](int row) { return list->visualRect(list->model()->index(row, 2)).center(); };
    // Presses at `from`, sends four moves with the left button held at even steps along the line,
    // then releases at `to`. A drag from y=0 to y=40 moves through 10, 20, 30 and 40.
    const auto drag = [viewport](QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, to);
    };
    drag(rowPoint(0), rowPoint(2), Qt::NoModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    EXPECT_EQ(doc->m_nCurMarker, 0);
    // Starts three row heights below row 2, in the empty area under the last row.
    drag(rowPoint(2) + QPoint(0, 3 * list->rowHeight(2)), rowPoint(1), Qt::NoModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    // Ctrl still adds single rows; the drag adds nothing more.
    ClickRow(0);
    // The Ctrl press on row 2 adds it, and moving onto row 1 with the button held adds nothing.
    drag(rowPoint(2), rowPoint(1), Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
}

TEST_F(MarkerListTest, EditingSeveralMarkersShowsTheNewCommentInEveryRow)
{
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    ASSERT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
    // RunModal triggers EditMarker, which opens the marker dialog. The second lambda runs on the
    // open dialog, sets the comment and presses OK.
    EXPECT_TRUE(appfixtures::RunModal<CMrkDlg>([this] { doc->EditMarker(); }, [](CMrkDlg& d) {
        d.m_wndComment->setPlainText(QStringLiteral("both"));
        d.m_okButton->click();
    }));
    // Both selected markers took the new comment, and their rows show it; row 1 was not selected
    // and keeps its own.
    EXPECT_EQ(Rows()[0][4], " both");
    EXPECT_EQ(Rows()[1][4], " second");
    EXPECT_EQ(Rows()[2][4], " both");
}

TEST_F(MarkerListTest, RowsAreColouredByTypeAndHiddenMarkersGrey)
{
    const QColor black(0, 0, 0);
    EXPECT_EQ(list->RowTextColour(0), black);
    // Type 3 is drawn blue, and a type with no colour of its own is drawn black.
    EXPECT_EQ(list->RowTextColour(1), QColor(0, 0, 0xFF));  // type 3
    EXPECT_EQ(list->RowTextColour(2), black);               // type 17
    // Hidden markers are drawn light grey whatever their type, and showing them again brings back
    // the type colour.
    list->OnContextCommand(ID_MARKER_HIDE_ALL);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(list->RowTextColour(r), QColor(0xD0, 0xD0, 0xD0)) << r;
    list->OnContextCommand(ID_MARKER_SHOW_ALL);
    EXPECT_EQ(list->RowTextColour(1), QColor(0, 0, 0xFF));
    // Row 3 does not exist, so it gets an invalid colour.
    EXPECT_FALSE(list->RowTextColour(3).isValid());
}

TEST_F(MarkerListTest, DeletingTheSelectedMarkerRefillsTheList)
{
    ClickRow(0);
    // The queued Yes answers the delete confirmation. Exactly one box is shown, and the remaining
    // markers move up a row.
    testsupport::QueueAnswer(platform::IDYES);
    list->OnContextCommand(ID_MARKER_DELETE);
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    const std::vector<Row> expected = {
        {" A", " Pipe", " 5", " 1", " second"},
        {" B", " 17", " 7", " 3", " third"},
    };
    EXPECT_EQ(Rows(), expected);
}

TEST_F(MarkerListTest, ViewMarkerListTogglesTheBarAndItsStateIsKept)
{
    CMarkerControl* bar = frame->GetMarkerBar();
    QAction* toggle = frame->GetAction(ID_VIEW_MARKER_LIST);
    // The bar starts hidden, because SetUp stored it as hidden, and it starts floating.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(bar->isFloating());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());

    // Each trigger flips the bar's visibility and keeps the action's check mark in step with it.
    toggle->trigger();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(toggle->isChecked());

    // Closing with the bar shown: the next frame starts with it shown.
    toggle->trigger();
    // The geometry is taken while the bar is shown, before OnClose stores the state.
    const QRect r = bar->frameGeometry();
    ASSERT_TRUE(frame->OnClose());
    const platform::Settings store;
    EXPECT_EQ(store.GetInt(AppSettings::kMarkVis, 0), 1);
    std::string bytes;
    // The stored rectangle is 16 bytes: four 32-bit values in little-endian order.
    ASSERT_TRUE(store.GetBinary(AppSettings::kMarkerList, bytes));
    ASSERT_EQ(bytes.size(), 16u);
    std::int32_t rect[4];
    // Builds each value from its four bytes, with byte b shifted by 8·b; the bytes 0x10 0x00 0x00
    // 0x00 give 16.
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[static_cast<std::size_t>(4 * i + b)]))
                 << (8 * b);
        rect[i] = static_cast<std::int32_t>(v);
    }
    // The stored left and top are 2 and 18 less than the frame geometry. The right and bottom are
    // left plus width and top plus height.
    EXPECT_EQ(rect[0], r.left() - 2);
    EXPECT_EQ(rect[1], r.top() - 18);
    EXPECT_EQ(rect[2], r.left() + r.width());
    EXPECT_EQ(rect[3], r.top() + r.height());

    // It comes up once that frame does, so that it is not left behind it.
    CMainFrame next(settings);
    ASSERT_TRUE(next.LoadFrame());
    // The frame reports the bar as shown straight after loading. The bar only becomes visible once
    // the frame itself is shown and its events have run.
    EXPECT_TRUE(next.IsMarkerBarShown());
    next.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(next.GetMarkerBar()->isVisible());
    EXPECT_TRUE(next.GetAction(ID_VIEW_MARKER_LIST)->isChecked());
    // Stores the bar as hidden again for the tests that follow.
    platform::Settings().WriteInt(AppSettings::kMarkVis, 0);
}

}  // namespace
