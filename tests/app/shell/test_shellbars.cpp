// The main window's bars as a user meets them: the prompt of every command under the mouse
// in the message pane, the six status indicators, and the floating bars, which never dock
// and open inside the screen, clear of the menu bar.

#include "app/dataview/childframe.h"
#include "app/dataview/remotesliderdialogbar.h"
#include "app/dataview/slidetoolbar.h"
#include "app/document/quarvisdoc.h"
#include "app/markers/markercontrol.h"
#include "app/shell/commandids.h"
#include "app/shell/commandprompts.h"
#include "app/shell/mainframe.h"
#include "app/shell/quarvisapp.h"
#include "app/sitemap/mapframe.h"
#include "app/sitemap/spectoolbar.h"

#include "model/appsettings.h"
#include "platform/core/settings.h"
#include "platform/gui/floatingbar.h"

#include "../appfixtures.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using appfixtures::WriteProject;

class ShellBarsTest : public appfixtures::ProgramTest {
protected:
    std::string Message() const { return frame->GetPane(ID_SEPARATOR)->text().toStdString(); }

    void Open()
    {
        files.answers.push_back(WriteProject(testsupport::ScratchDir(), "site"));
        frame->GetAction(ID_FILE_OPEN)->trigger();
        ASSERT_NE(app->GetActiveDocument(), nullptr);
        ASSERT_NE(frame->GetChildFrame(), nullptr);
        ASSERT_NE(app->GetActiveDocument()->m_pMapFrame, nullptr);
    }

    // Moves the mouse onto entry `index` of `menu`, as the user points at it, and reads the
    // message pane; then closes the menu. (Opening a menu may rebuild its entries: the
    // Window menu's list of windows.)
    std::string HoverMenuEntry(QMenu* menu, qsizetype index, int& id)
    {
        menu->popup(frame->mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* entry = menu->actions().value(index);
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return {};
        id = entry->data().toInt();
        QTest::mouseMove(menu, menu->actionGeometry(entry).center());
        const std::string text = Message();
        menu->hide();
        return text;
    }

    // Hovers every entry of `menu` and its submenus: each shows its command's prompt, and
    // the idle text comes back once the menu is closed. The ids seen are added to `seen`.
    void HoverEveryEntry(QMenu* menu, std::set<int>& seen)
    {
        menu->popup(frame->mapToGlobal(QPoint(20, 20)));
        const QList<QAction*> actions = menu->actions();
        std::vector<QMenu*> submenus;
        std::vector<qsizetype> entries;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (!actions[i]->isVisible() || actions[i]->isSeparator())
                continue;
            if (actions[i]->menu())
                submenus.push_back(actions[i]->menu());
            else
                entries.push_back(i);
        }
        menu->hide();
        for (const qsizetype i : entries) {
            int id = 0;
            const std::string shown = HoverMenuEntry(menu, i, id);
            const std::string prompt = CommandStatusText(id).toStdString();
            EXPECT_FALSE(prompt.empty()) << id;
            EXPECT_EQ(shown, prompt) << id;
            EXPECT_EQ(Message(), kIdleMessage) << id;
            seen.insert(id);
        }
        for (QMenu* submenu : submenus)
            HoverEveryEntry(submenu, seen);
    }

    void HoverEveryMenuEntry(std::set<int>& seen)
    {
        const QList<QAction*> popups = frame->menuBar()->actions();
        ASSERT_FALSE(popups.isEmpty());
        for (QAction* popup : popups)
            if (popup->menu())
                HoverEveryEntry(popup->menu(), seen);
    }

    // Points at every control of a toolbar: each shows its command's prompt while the
    // mouse is on it, and a button's tooltip is the prompt's part after the line break (a
    // marker tool's is the name of its marker type instead).
    void HoverEveryButton(QToolBar* toolbar, std::set<int>& seen)
    {
        QWidget* away = frame->GetMdiClient()->viewport();
        for (QAction* action : toolbar->actions()) {
            const int id = action->data().toInt();
            QWidget* control = toolbar->widgetForAction(action);
            if (action->isSeparator() || !control)
                continue;
            if (id == ID_CONTRAST_SLIDER)
                control = toolbar->findChild<QSlider*>();
            else if (id == 0 && qobject_cast<QLineEdit*>(control))
                continue;  // the zoom field: below
            ASSERT_NE(control, nullptr);
            const std::string prompt = CommandStatusText(id).toStdString();
            EXPECT_FALSE(prompt.empty()) << id;
            QTest::mouseMove(control);
            EXPECT_EQ(Message(), prompt) << id;
            QTest::mouseMove(away, QPoint(5, away->height() - 5));
            EXPECT_EQ(Message(), kIdleMessage) << id;
            const auto& tools = CSlideToolBar::MarkerToolIds();
            const bool markerTool = std::find(tools.begin(), tools.end(), id) != tools.end();
            if (auto* button = qobject_cast<QAbstractButton*>(control); button && !markerTool)
                EXPECT_EQ(button->toolTip(), CommandToolTip(id)) << id;
            seen.insert(id);
        }
    }
};

// The prompts the program's own tables quote, word for word (spelling included); the line
// break separates the tooltip.
TEST(CommandPrompts, QuotedPromptsAndTheirTooltips)
{
    struct Case {
        int id;
        const char* status;
        const char* tooltip;
    };
    const Case cases[] = {
        {ID_FILE_SAVE_AS, "Save the active document with a new name", "Save As"},
        {ID_ADD_PROJECT, "Add project file to present project", "Add project file to present project"},
        {ID_FILE_MRU_FILE1, "Open this document", "Open this document"},
        {ID_EXPORT_DXF, "Export to DXF", "Export to DXF"},
        {ID_EXPORT_ASCII, "Export to ASCII", "Export to ASCII"},
        {ID_EXPORT_TRACKFOLD, "Export to Trackfold", "Export to Trackfold"},
        {ID_PROJECT_MANAGER, "Project Manager", "Project Manager"},
        {ID_EDIT_FILTER_LIST, "Edit the list of filters applied to the GPR profiles",
         "Edit the list of filters applied to the GPR profiles"},
        {ID_TOGGLE_FILTERS, "Filter enable\\disable", "Filter enable\\disable"},
        {ID_SURFACE_MARKERS, "Show\\hide sufrace markers", "Show\\hide sufrace markers"},
        {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window", "Arrange Icons"},
        {ID_INSERT_HYPERBOLA, "Insert hyperbola", "Insert hyperbola"},
        {ID_MAP_DEFAULT_VIEW, "Default view", "Default"},
        {ID_MAP_MOVE_UP, "Move up", "Upward"},
        {ID_MAP_COORD_MODE, "UTM coord/Lat:Long", "UTM coord/Lat:Long"},
        {ID_FILE_NEW, "Create a new document", "New"},
        {AFX_IDM_FIRST_MDICHILD + 1, "Activate this window", "Activate this window"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandStatusText(c.id).toStdString(), c.status) << c.id;
        EXPECT_EQ(CommandToolTip(c.id).toStdString(), c.tooltip) << c.id;
    }
    EXPECT_TRUE(CommandPrompt(ID_EDIT_COPY).isEmpty());
}

// Every command id with a prompt, hovered where the user finds it: the entries of menus 128
// and 129 (Export's submenu and the window list included) and the buttons of the three
// toolbars. The few commands reached only by keys are the ones left.
TEST_F(ShellBarsTest, HoveringACommandShowsItsPromptInTheMessagePane)
{
    frame->resize(1200, 800);
    EXPECT_EQ(Message(), kIdleMessage);
    std::set<int> seen;
    HoverEveryMenuEntry(seen);
    HoverEveryButton(frame->findChild<QToolBar*>(QStringLiteral("toolbar128")), seen);

    Open();
    HoverEveryMenuEntry(seen);
    HoverEveryButton(frame->GetChildFrame()->GetToolBar(), seen);
    CSpecToolBar* mapBar = app->GetActiveDocument()->m_pMapFrame->findChild<CSpecToolBar*>();
    ASSERT_NE(mapBar, nullptr);
    HoverEveryButton(mapBar, seen);
    // The zoom field shows the zoom and takes no typing; it still says what it is.
    ASSERT_NE(mapBar->m_wndZoom, nullptr);
    EXPECT_EQ(mapBar->m_wndZoom->statusTip(), CommandStatusText(ID_MAP_ZOOM_FIELD));
    seen.insert(ID_MAP_ZOOM_FIELD);

    const std::set<int> keysOnly = {ID_FILE_PRINT_DIRECT, ID_FILE_MRU_FILE2, ID_FILE_MRU_FILE3, ID_FILE_MRU_FILE4,
                                    ID_MAP_MOVE_LEFT,     ID_MAP_MOVE_RIGHT, ID_MAP_MOVE_UP,    ID_MAP_MOVE_DOWN};
    for (const auto& [id, prompt] : CommandPromptTable())
        EXPECT_TRUE(seen.count(id) || keysOnly.count(id)) << id << " " << prompt;
}

// Message pane, profile and width, position, Caps Lock, Num Lock, Scroll Lock, left to
// right; a lock pane reads "CAP", "NUM" or "SCRL" while its lock is on, and stays blank
// where the window system does not tell (as offscreen).
TEST_F(ShellBarsTest, SixIndicatorsInOrderAndTheLockTexts)
{
    frame->resize(1200, 800);
    const int ids[] = {ID_SEPARATOR,      ID_INDICATOR_DATA, ID_INDICATOR_POSITION,
                       ID_INDICATOR_CAPS, ID_INDICATOR_NUM,  ID_INDICATOR_SCRL};
    int left = -1;
    for (const int id : ids) {
        const QLabel* pane = frame->GetPane(id);
        ASSERT_NE(pane, nullptr) << id;
        EXPECT_TRUE(pane->isVisible()) << id;
        const int x = pane->mapTo(frame->statusBar(), QPoint(0, 0)).x();
        EXPECT_GT(x, left) << id;
        left = x;
    }
    const auto locks = [this] {
        return frame->GetPane(ID_INDICATOR_CAPS)->text().toStdString() + "|" +
               frame->GetPane(ID_INDICATOR_NUM)->text().toStdString() + "|" +
               frame->GetPane(ID_INDICATOR_SCRL)->text().toStdString();
    };
    EXPECT_EQ(locks(), "||");
    platform::KeyboardLocks state;
    state.caps = true;
    state.scroll = true;
    frame->ShowLockStates(state);
    EXPECT_EQ(locks(), "CAP||SCRL");
    state = {false, true, false};
    frame->ShowLockStates(state);
    EXPECT_EQ(locks(), "|NUM|");
    frame->ShowLockStates(std::nullopt);
    EXPECT_EQ(locks(), "||");
}

// The title's double click and the float button ask a dock widget to dock; these bars
// stay floating where they were, and offer no float button.
TEST_F(ShellBarsTest, TheFloatingBarsNeverDock)
{
    frame->GetAction(ID_VIEW_MARKER_LIST)->trigger();
    frame->OnShowSliderBar(100, CRemoteSliderDialogBar::kVelocity);
    for (platform::FloatingBar* bar : {static_cast<platform::FloatingBar*>(frame->GetMarkerBar()),
                              static_cast<platform::FloatingBar*>(frame->GetSliderBar())}) {
        const std::string name = bar->objectName().toStdString();
        ASSERT_TRUE(bar->isVisible()) << name;
        ASSERT_TRUE(bar->isFloating()) << name;
        EXPECT_FALSE(bar->features() & QDockWidget::DockWidgetFloatable) << name;
        if (auto* button = bar->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_floatbutton")))
            EXPECT_FALSE(button->isVisibleTo(bar)) << name;
        const QPoint place = bar->pos();

        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 5), bar->mapToGlobal(QPointF(10, 5)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &dbl);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar->isFloating()) << name;

        bar->setFloating(false);  // what the title's double click and the float button do
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar->isFloating()) << name;
        EXPECT_TRUE(bar->isVisible()) << name;
        EXPECT_EQ(bar->pos(), place) << name;
    }
}

// The place a floating bar opens at: inside the screen, and below the first band it would
// cover when the screen leaves room there; otherwise a smaller band is tried.
TEST(FloatingBarPlace, InsideTheScreenAndClearOfTheBands)
{
    const QRect screen(0, 0, 1024, 700);
    const QRect menu(0, 0, 1024, 22);
    const QRect bars(0, 0, 1024, 50);
    const QRect withDataBar(0, 0, 1024, 106);
    struct Case {
        const char* name;
        QPoint wanted;
        QSize size;
        std::vector<QRect> bands;
        QPoint place;
    };
    const Case cases[] = {
        {"clear already", QPoint(20, 200), QSize(441, 302), {withDataBar, bars, menu}, QPoint(20, 200)},
        {"below the largest band", QPoint(20, 20), QSize(441, 302), {withDataBar, bars, menu}, QPoint(20, 106)},
        {"slider bar at the right", QPoint(694, 50), QSize(292, 71), {withDataBar, bars, menu}, QPoint(694, 106)},
        {"too tall for the largest", QPoint(20, 20), QSize(441, 620), {withDataBar, bars, menu}, QPoint(20, 50)},
        {"only the menu bar has room", QPoint(20, 20), QSize(441, 660), {withDataBar, bars, menu}, QPoint(20, 22)},
        {"no room at all", QPoint(20, 20), QSize(441, 690), {withDataBar, bars, menu}, QPoint(20, 10)},
        {"off the right and bottom", QPoint(900, 650), QSize(292, 71), {}, QPoint(732, 629)},
        {"off the left and top", QPoint(-50, -30), QSize(292, 71), {menu}, QPoint(0, 22)},
        {"wider than the screen", QPoint(20, 20), QSize(1200, 100), {}, QPoint(0, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FloatingBar::PlaceInside(c.wanted, c.size, screen, c.bands), c.place) << c.name;
}

// "MarkerList" and "SliderBar": a window rectangle with a border and a caption outside the
// bar's frame, read back to the frame; a value that is no rectangle is no place.
TEST(FloatingBarPlace, StoredRectanglesReadBackToTheBarsFrame)
{
    const std::string bytes = CMainFrame::BarPlaceToBytes(QRect(520, 391, 441, 302));
    EXPECT_EQ(bytes, std::string("\x06\x02\0\0\x75\x01\0\0\xC1\x03\0\0\xB5\x02\0\0", 16));
    EXPECT_EQ(CMainFrame::BarPlaceFromBytes(bytes), QRect(520, 391, 441, 302));
    EXPECT_EQ(CMainFrame::BarPlaceFromBytes(CMainFrame::BarPlaceToBytes(QRect(-300, -10, 292, 71))),
              QRect(-300, -10, 292, 71));
    const std::string refused[] = {
        bytes.substr(0, 15),
        bytes + '\0',
        CMainFrame::BarPlaceToBytes(QRect(200000, 20, 100, 100)),
        std::string(16, '\0'),  // empty
    };
    for (const std::string& value : refused)
        EXPECT_EQ(CMainFrame::BarPlaceFromBytes(value), std::nullopt) << value.size();
}

class MarkerBarLeftOpenTest : public testing::Test {
protected:
    testsupport::FileDialogAnswers files;
};

// "MarkVis" 1: the list comes up after the main window, inside the screen and below its
// menu bar and toolbar; the menu entry's check mark follows what the user sees.
TEST_F(MarkerBarLeftOpenTest, TheListComesUpAboveTheMaximisedWindowAndTheCheckMarkFollowsIt)
{
    platform::Settings().WriteInt(AppSettings::kMarkVis, 1);
    std::vector<std::string> shown;
    struct ShowOrder : QObject {
        std::vector<std::string>* shown = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show &&
                (qobject_cast<CMainFrame*>(watched) || qobject_cast<CMarkerControl*>(watched)))
                shown->push_back(watched->metaObject()->className());
            return false;
        }
    } order;
    order.shown = &shown;
    qApp->installEventFilter(&order);
    CQuarvisApp app;
    CMainFrame* frame = appfixtures::StartProgram(app);
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&order);

    CMarkerControl* bar = frame->GetMarkerBar();
    QAction* toggle = frame->GetAction(ID_VIEW_MARKER_LIST);
    EXPECT_EQ(shown, (std::vector<std::string>{"CMainFrame", "CMarkerControl"}));
    EXPECT_TRUE(frame->isMaximized());
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    const QRect place = bar->frameGeometry();
    const QRect screen = frame->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(place)) << place.x() << "," << place.y();
    const QWidget* menu = frame->menuBar();
    EXPECT_FALSE(place.intersects(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size())));
    const QToolBar* toolbar = frame->findChild<QToolBar*>(QStringLiteral("toolbar128"));
    EXPECT_FALSE(place.intersects(QRect(toolbar->mapToGlobal(QPoint(0, 0)), toolbar->size())));

    // The first click hides what the user sees, the next shows it again, above the frame.
    toggle->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(bar->frameGeometry(), place);  // where it was
    bar->close();  // its own close button
    EXPECT_FALSE(toggle->isChecked());
    ASSERT_TRUE(frame->OnClose());
    EXPECT_EQ(platform::Settings().GetInt(AppSettings::kMarkVis, -1), 0);
}

// The bars open where the user left them, over the menu and toolbars too; a place from a
// larger screen is brought inside this one, whole, and kept for the larger screen while
// the bar stands where it was fitted (moved on a real X server: tests/x11).
TEST_F(MarkerBarLeftOpenTest, TheBarsOpenWhereTheyWereLeftInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint left = screen.topLeft() + QPoint(screen.width() / 3, 10);
    const QRect far(screen.right() + 900, screen.bottom() + 400, 292, 71);
    platform::Settings store;
    store.WriteBinary(AppSettings::kMarkerList, CMainFrame::BarPlaceToBytes(QRect(left, QSize(441, 302))));
    store.WriteBinary(AppSettings::kSliderBar, CMainFrame::BarPlaceToBytes(far));
    const auto stored = [&store](const char* key) -> std::optional<QPoint> {
        std::string bytes;
        const std::optional<QRect> place = store.GetBinary(key, bytes) ? CMainFrame::BarPlaceFromBytes(bytes)
                                                                        : std::nullopt;
        return place ? std::optional<QPoint>(place->topLeft()) : std::nullopt;
    };
    CQuarvisApp app;
    CMainFrame* frame = appfixtures::StartProgram(app);
    ASSERT_NE(frame, nullptr);
    frame->GetAction(ID_VIEW_MARKER_LIST)->trigger();
    frame->OnShowSliderBar(100, CRemoteSliderDialogBar::kVelocity);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->GetMarkerBar()->frameGeometry().topLeft(), left);
    const QRect slider = frame->GetSliderBar()->frameGeometry();
    EXPECT_TRUE(screen.contains(slider)) << slider.x() << "," << slider.y();
    EXPECT_EQ(slider.bottomRight(), screen.bottomRight());

    // Closing keeps both places as the user left them.
    ASSERT_TRUE(frame->OnClose());
    EXPECT_EQ(stored(AppSettings::kMarkerList), left);
    EXPECT_EQ(stored(AppSettings::kSliderBar), far.topLeft());
}

// A bar that is not shown in a session has no size of its own yet: Exit keeps the place
// read at start, size and all, for the slider bar and for a marker bar left hidden.
TEST_F(MarkerBarLeftOpenTest, BarsNeverShownKeepThePlaceReadAtStart)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect sliderPlace(screen.left() + 300, screen.top() + 200, 292, 71);
    const QRect markerPlace(screen.left() + 40, screen.top() + 120, 441, 302);
    platform::Settings store;
    store.WriteInt(AppSettings::kMarkVis, 0);
    const std::string sliderBytes = CMainFrame::BarPlaceToBytes(sliderPlace);
    const std::string markerBytes = CMainFrame::BarPlaceToBytes(markerPlace);
    store.WriteBinary(AppSettings::kSliderBar, sliderBytes);
    store.WriteBinary(AppSettings::kMarkerList, markerBytes);
    CQuarvisApp app;
    CMainFrame* frame = appfixtures::StartProgram(app);
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->GetSliderBar()->isVisible());
    EXPECT_FALSE(frame->GetMarkerBar()->isVisible());
    EXPECT_EQ(frame->GetSliderBar()->GetPlace(), sliderPlace);
    ASSERT_TRUE(frame->OnClose());
    std::string bytes;
    ASSERT_TRUE(platform::Settings().GetBinary(AppSettings::kSliderBar, bytes));
    EXPECT_EQ(CMainFrame::BarPlaceFromBytes(bytes), sliderPlace);
    EXPECT_EQ(bytes, sliderBytes);
    ASSERT_TRUE(platform::Settings().GetBinary(AppSettings::kMarkerList, bytes));
    EXPECT_EQ(CMainFrame::BarPlaceFromBytes(bytes), markerPlace);
}

TEST_F(MarkerBarLeftOpenTest, ASliderBarNobodyMovedKeepsNoPlace)
{
    CQuarvisApp app;
    CMainFrame* frame = appfixtures::StartProgram(app);
    ASSERT_NE(frame, nullptr);
    frame->OnShowSliderBar(100, CRemoteSliderDialogBar::kVelocity);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->GetSliderBar()->IsPlacedByUser());
    ASSERT_TRUE(frame->OnClose());
    std::string bytes;
    EXPECT_FALSE(platform::Settings().GetBinary(AppSettings::kSliderBar, bytes));
}

}  // namespace
