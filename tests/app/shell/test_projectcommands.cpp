// The document's commands as a user reaches them: menu 129's entries and the keys of the
// accelerator table on the main frame, with the update handlers' states and texts.

#include "app/dataview/childframe.h"
#include "app/shell/commandids.h"
#include "app/document/filewarndlg.h"
#include "app/shell/mainframe.h"
#include "app/shell/productinfo.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"

#include "model/filterlist.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/filedlg.h"

#include "../appfixtures.h"
#include "filedlgtesting.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using appfixtures::WriteProject;

// A DC adjustment over the first two samples of every trace.
const char kFilters[] = "FILTER:1\r\nSTART:0\r\nEND:2\r\n";

class ProjectCommandsTest : public appfixtures::ProgramTest {
protected:

    // File > Open, the dialog answering `path`.
    CQuarvisDoc* Open(const std::string& path)
    {
        answers.push_back(path);
        frame->GetAction(ID_FILE_OPEN)->trigger();
        return app->GetActiveDocument();
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys reach the frame's window while it is the active one.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QApplication::setActiveWindow(frame);
        QTest::keyClick(frame, key, modifiers);
    }

    // The entries of the File menu as shown, from the recent files on.
    std::vector<std::string> RecentEntries()
    {
        frame->UpdateCommandStates();
        std::vector<std::string> entries;
        for (int i = 0; i < kRecentFileCount; ++i) {
            const QAction* action = frame->GetAction(ID_FILE_MRU_FILE1 + i);
            if (action->isVisible())
                entries.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (grey)"));
        }
        return entries;
    }

    std::vector<platform::FileDialogRequest>& requests = files.requests;
    std::deque<std::optional<std::string>>& answers = files.answers;
};

// F opens the Filter Manager on the project's list; OK takes the changed list, marks the
// project modified and reloads the data view; Cancel changes nothing.
TEST_F(ProjectCommandsTest, FEditsTheFilterListInTheFilterManager)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/filters.dat", kFilters);
    CQuarvisDoc* doc = Open(WriteProject(dir, "site", {"LINE01", "LINE02"}));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(g_filterList.GetSize(), 1);
    CQuarvisView* view = frame->GetDataView();
    const std::vector<short> filtered = view->Windows().Window16();

    auto removeFirst = [](bool ok) {
        return [ok](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Filter Manager");
            const QList<QListWidget*> lists = d.findChildren<QListWidget*>();
            ASSERT_EQ(lists.size(), 2);
            EXPECT_EQ(lists[1]->count(), 1);  // the project's list
            lists[1]->setCurrentRow(0);
            for (QPushButton* button : d.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&Remove"))
                    button->click();
            EXPECT_EQ(lists[1]->count(), 0);
            for (QPushButton* button : d.findChildren<QPushButton*>())
                if (button->text() == (ok ? QStringLiteral("&OK") : QStringLiteral("&Cancel")))
                    button->click();
        };
    };
    ASSERT_TRUE(appfixtures::RunModal<QDialog>([this] { Key(Qt::Key_F); }, removeFirst(false)));
    EXPECT_EQ(g_filterList.GetSize(), 1);
    EXPECT_FALSE(doc->IsModified());

    ASSERT_TRUE(appfixtures::RunModal<QDialog>([this] { Key(Qt::Key_F); }, removeFirst(true)));
    EXPECT_EQ(g_filterList.GetSize(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(view->Windows().Window16(), filtered);  // the data view reloaded its traces

    // The menu entry runs the same command; saved, the project's filter file is empty.
    EXPECT_EQ(frame->GetAction(ID_EDIT_FILTER_LIST)->text().toStdString(), "Edit &Filter List");
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(testsupport::ReadFile(dir + "/filters.dat").find("FILTER:"), std::string::npos);
}

// Ctrl+F switches the filters of the data view; the entry's text says what it will do,
// and a checkable button of the command shows "pressed" while they are off.
TEST_F(ProjectCommandsTest, CtrlFSwitchesTheFiltersAndTheEntryFollows)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/filters.dat", kFilters);
    ASSERT_NE(Open(WriteProject(dir, "site")), nullptr);
    CQuarvisView* view = frame->GetDataView();
    const std::vector<short> on = view->Windows().Window16();
    QAction button;
    button.setCheckable(true);
    frame->AttachAction(ID_TOGGLE_FILTERS, &button);
    QAction* entry = frame->GetAction(ID_TOGGLE_FILTERS);
    EXPECT_EQ(entry->text().toStdString(), "&Disable All Filters\tCtrl+F");
    EXPECT_FALSE(button.isChecked());

    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(view->m_bFiltersEnabled);
    EXPECT_EQ(entry->text().toStdString(), "&Enable All Filters\tCtrl+F");
    EXPECT_FALSE(entry->isChecked());
    EXPECT_TRUE(button.isChecked());
    EXPECT_NE(view->Windows().Window16(), on);

    entry->trigger();
    EXPECT_TRUE(view->m_bFiltersEnabled);
    EXPECT_EQ(entry->text().toStdString(), "&Disable All Filters\tCtrl+F");
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(view->Windows().Window16(), on);
    // Switching filters is no change to the project.
    EXPECT_FALSE(app->GetActiveDocument()->IsModified());
}

TEST_F(ProjectCommandsTest, MigrationAndSurfaceMarkersShowTheirState)
{
    ASSERT_NE(Open(WriteProject(testsupport::ScratchDir(), "site")), nullptr);
    CQuarvisDoc* doc = app->GetActiveDocument();
    QAction* migration = frame->GetAction(ID_MIGRATION);
    QAction* surface = frame->GetAction(ID_SURFACE_MARKERS);
    EXPECT_FALSE(migration->isChecked());
    EXPECT_EQ(surface->text().toStdString(), "&Hide surface markers");

    migration->trigger();
    EXPECT_TRUE(doc->m_bMigration);
    EXPECT_TRUE(migration->isChecked());
    EXPECT_TRUE(frame->GetDataView()->Windows().m_bMigration);
    surface->trigger();
    EXPECT_EQ(frame->GetDataView()->m_bSurfaceMarkers, 0);
    EXPECT_EQ(surface->text().toStdString(), "&Show surface markers");

    migration->trigger();
    surface->trigger();
    EXPECT_FALSE(doc->m_bMigration);
    EXPECT_FALSE(migration->isChecked());
    EXPECT_EQ(surface->text().toStdString(), "&Hide surface markers");
}

// Right after opening, the keys go to the data view (arrows scroll it), not to the
// toolbar's contrast slider, which the arrows would move.
TEST_F(ProjectCommandsTest, AfterOpeningTheArrowKeysScrollTheDataView)
{
    // One profile longer than the view is wide, so that it scrolls.
    const std::string dir = testsupport::ScratchDir();
    projectfixtures::ProfileFiles files;
    files.traces = 3000;
    projectfixtures::WriteProfile(dir, "LINE01", files);
    CQuarvisDoc* doc = Open(testsupport::WriteFile(
        dir + "/long.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y:0.000\r\n"
                           "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\nLINE01\r\nX_LENGTH:0.000\r\n"
                           "X_ANGLE:270.000\r\nX_DIST2BASE:0.000\r\n"));
    ASSERT_NE(doc, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QApplication::setActiveWindow(frame);
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), frame->GetDataView());
    const float contrast = doc->GetSettings().m_palette.contrast;
    const int first = doc->m_nFirstVisibleTrace;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(doc->m_nFirstVisibleTrace, first + 10);
    EXPECT_EQ(doc->GetSettings().m_palette.contrast, contrast);
}

TEST_F(ProjectCommandsTest, WindowMenuArrangesAndListsTheWindows)
{
    ASSERT_NE(Open(WriteProject(testsupport::ScratchDir(), "site")), nullptr);
    QMdiArea* client = frame->GetMdiClient();
    CChildFrame* child = frame->GetChildFrame();
    // The site map opened with the project.
    ASSERT_EQ(client->subWindowList().size(), 2);
    QMdiSubWindow* other = client->subWindowList()[1];
    ASSERT_NE(other, child);

    frame->GetAction(ID_WINDOW_TILE_VERT)->trigger();
    const QRect room = client->viewport()->rect();
    EXPECT_EQ(child->geometry().height(), room.height());
    EXPECT_EQ(other->geometry().height(), room.height());
    EXPECT_EQ(child->geometry().width() + other->geometry().width(), room.width());
    EXPECT_EQ(child->geometry().left(), 0);
    EXPECT_EQ(other->geometry().left(), child->geometry().right() + 1);

    frame->GetAction(ID_WINDOW_CASCADE)->trigger();
    EXPECT_NE(child->geometry().topLeft(), other->geometry().topLeft());
    // Cascaded windows keep most of the client (not shrunk to their toolbars) and stay inside it.
    for (QMdiSubWindow* window : {static_cast<QMdiSubWindow*>(child), other}) {
        EXPECT_GE(window->geometry().width(), room.width() / 2);
        EXPECT_GE(window->geometry().height(), room.height() / 2);
        EXPECT_TRUE(room.contains(window->geometry())) << window->windowTitle().toStdString();
    }
    // A minimized window stays so; the other one then takes the whole client.
    other->showMinimized();
    frame->GetAction(ID_WINDOW_CASCADE)->trigger();
    EXPECT_TRUE(other->isMinimized());
    EXPECT_EQ(child->geometry(), room);
    // Arrange Icons tiles the windows.
    frame->GetAction(ID_WINDOW_ARRANGE)->trigger();
    EXPECT_EQ(child->geometry().height(), room.height());
    EXPECT_EQ(other->geometry().height(), room.height());

    // The window list after the commands, the active window checked; choosing activates.
    QMenu* window = nullptr;
    for (QAction* popup : frame->menuBar()->actions())
        if (popup->text() == QStringLiteral("&Window"))
            window = popup->menu();
    ASSERT_NE(window, nullptr);
    client->setActiveSubWindow(child);
    frame->UpdateWindowList();
    std::vector<std::string> texts;
    QAction* second = nullptr;
    for (QAction* a : window->actions()) {
        texts.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isChecked() ? " *" : ""));
        if (a->text() == QStringLiteral("&2 Site Map"))
            second = a;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"&Cascade", "&Tile", "&Arrange Icons", "-", "&1 Data view *",
                                               "&2 Site Map"}));
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_EQ(client->activeSubWindow(), other);
}

// Save As into a new folder through the menu, then the recent-file list: reopening
// through it, a file that has gone, and the list kept across a restart.
TEST_F(ProjectCommandsTest, SaveAsThenReopenFromTheRecentFileList)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string site = WriteProject(dir, "site", {"LINE01"}, "1\t2\t0\tm\r\n");
    const std::string other = WriteProject(testsupport::ScratchDir(), "other");
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{"Recent File (grey)"}));
    ASSERT_NE(Open(site), nullptr);

    const std::string target = testsupport::ScratchDir() + "/moved";
    fs::create_directory(target);
    testsupport::QueueAnswer(platform::IDYES);  // copy the profiles along
    answers.push_back(target + "/north");
    frame->GetAction(ID_FILE_SAVE_AS)->trigger();
    CQuarvisDoc* doc = app->GetActiveDocument();
    EXPECT_EQ(doc->GetPathName(), target + "/north.qvx");
    EXPECT_TRUE(fs::exists(target + "/north.qvx"));
    EXPECT_TRUE(fs::exists(target + "/LINE01.RD3"));
    EXPECT_EQ(frame->windowTitle().toStdString(), std::string(GetProductName()) + " - north.qvx ");
    // While a project is open the list shows only its placeholder.
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{"Recent File (grey)"}));

    frame->GetAction(ID_FILE_CLOSE)->trigger();
    ASSERT_EQ(app->GetActiveDocument(), nullptr);
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{"&1 " + target + "/north.qvx", "&2 " + site}));
    frame->GetAction(ID_FILE_MRU_FILE1 + 1)->trigger();
    ASSERT_NE(app->GetActiveDocument(), nullptr);
    EXPECT_EQ(app->GetActiveDocument()->GetPathName(), site);
    // The original project was not touched by the Save As.
    EXPECT_EQ(testsupport::ReadFile(dir + "/LINE01.MRK"), "HEADER VERSION:100\r\n1\t2\t0\tm\r\n");
    frame->GetAction(ID_FILE_CLOSE)->trigger();
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{"&1 " + site, "&2 " + target + "/north.qvx"}));

    // A file that went is reported and leaves the list.
    ASSERT_NE(Open(other), nullptr);
    frame->GetAction(ID_FILE_CLOSE)->trigger();
    fs::remove(target + "/north.qvx");
    testsupport::ResetBoxes();
    frame->GetAction(ID_FILE_MRU_FILE1 + 2)->trigger();
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text,
              "The project file\n" + target + "/north.qvx\ncannot be found. It is taken off the recent-file list.");
    EXPECT_EQ(testsupport::Boxes()[0].caption, "Error");
    EXPECT_EQ(app->GetActiveDocument(), nullptr);
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{"&1 " + other, "&2 " + site}));

    // Kept in the settings: back at the next start.
    app->ExitInstance();
    Start();
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{"&1 " + other, "&2 " + site}));

    // Something else in a project file's place is named as what it is, and leaves the list.
    fs::remove(other);
    ASSERT_EQ(::mkfifo(other.c_str(), 0644), 0);
    fs::remove(site);
    fs::create_directory(site);
    for (const auto& [path, what] : {std::pair{other, "it is a named pipe, not a file"},
                                     std::pair{site, "it is a folder, not a file"}}) {
        testsupport::ResetBoxes();
        frame->GetAction(ID_FILE_MRU_FILE1)->trigger();
        ASSERT_EQ(testsupport::Boxes().size(), 1u);
        EXPECT_EQ(testsupport::Boxes()[0].text, "The project file\n" + path + "\ncannot be opened: " + what +
                                                    ". It is taken off the recent-file list.");
        EXPECT_EQ(app->GetActiveDocument(), nullptr);
    }
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{"Recent File (grey)"}));
}

// Add Project warns with its own dialog; "Don't show this warning in the future." is kept.
TEST_F(ProjectCommandsTest, AddProjectWarnsUntilTheUserSaysNotTo)
{
    const std::string dir = testsupport::ScratchDir();
    ASSERT_NE(Open(WriteProject(dir, "site")), nullptr);
    const std::string otherDir = testsupport::ScratchDir();
    const std::string other = WriteProject(otherDir, "other", {"LINE05"});
    requests.clear();

    EXPECT_TRUE(appfixtures::RunModal<CFileWarnDlg>([this] { frame->GetAction(ID_ADD_PROJECT)->trigger(); },
                                                    [](CFileWarnDlg& d) {
                                                        EXPECT_EQ(d.windowTitle().toStdString(), "Warning");
                                                        d.m_noButton->click();
                                                    }));
    EXPECT_TRUE(requests.empty());

    answers.push_back(other);
    EXPECT_TRUE(appfixtures::RunModal<CFileWarnDlg>([this] { frame->GetAction(ID_ADD_PROJECT)->trigger(); },
                                                    [](CFileWarnDlg& d) {
                                                        d.m_checkDontShow->setChecked(true);
                                                        d.m_yesButton->click();
                                                    }));
    CQuarvisDoc* doc = app->GetActiveDocument();
    ASSERT_EQ(doc->m_pProject->m_sets.size(), 2u);
    EXPECT_TRUE(doc->IsModified());

    // With the warning switched off: straight to the file dialog (cancelled here).
    answers.push_back(std::nullopt);
    frame->GetAction(ID_ADD_PROJECT)->trigger();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(doc->m_pProject->m_sets.size(), 2u);
}

// What each command's entry shows: greyed until its handler exists and its state allows.
TEST_F(ProjectCommandsTest, EntriesAreEnabledAsTheProjectAllows)
{
    struct Case {
        int id;
        bool none, project, empty;  // no project, a project, a project without profiles
    };
    const Case cases[] = {
        {ID_FILE_OPEN, true, true, true},           {ID_FILE_CLOSE, false, true, true},
        {ID_FILE_SAVE, false, true, true},          {ID_FILE_SAVE_AS, false, true, true},
        {ID_ADD_PROJECT, false, true, true},        {ID_EDIT_FILTER_LIST, false, true, false},
        {ID_TOGGLE_FILTERS, false, true, true},     {ID_MIGRATION, false, true, true},
        {ID_SURFACE_MARKERS, false, true, true},    {ID_WINDOW_CASCADE, false, true, true},
        {ID_WINDOW_TILE_VERT, false, true, true},   {ID_WINDOW_ARRANGE, false, true, true},
        {ID_FILE_MRU_FILE1, false, false, false},   {ID_OPTIONS, true, true, true},
        {ID_HELP_USER_MANUAL, true, true, true},    {ID_APP_ABOUT, true, true, true},
        {ID_APP_EXIT, true, true, true},            {ID_VIEW_MARKER_LIST, true, true, true},
    };
    auto check = [&](bool Case::*state, const char* name) {
        frame->UpdateCommandStates();
        for (const Case& c : cases)
            EXPECT_EQ(frame->GetAction(c.id)->isEnabled(), c.*state) << name << " " << c.id;
    };
    check(&Case::none, "no project");
    ASSERT_NE(Open(WriteProject(testsupport::ScratchDir(), "site")), nullptr);
    check(&Case::project, "project");
    frame->GetAction(ID_FILE_CLOSE)->trigger();
    ASSERT_NE(Open(WriteProject(testsupport::ScratchDir(), "empty", {})), nullptr);
    check(&Case::empty, "no profiles");
    // A key of a greyed command does nothing.
    Key(Qt::Key_F);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

namespace {

// File > Open in the real dialog: a path typed into the name field and Return open the
// project, and it stays open once the key has come and gone; with a project open, its
// warning is answered first.
TEST_F(ProjectCommandsTest, ATypedPathAndReturnOpenTheProjectForGood)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string first = WriteProject(dir, "First", {"LINE01"});
    const std::string second = WriteProject(dir, "Second", {"LINE01", "LINE02"});
    platform::SetFileDialogResponder({});
    for (const std::string& path : {first, second}) {
        testsupport::ResetBoxes();
        const bool shown = appfixtures::RunModal<QFileDialog>(
            [&] { Key(Qt::Key_O, Qt::ControlModifier); },
            [&](QFileDialog& dialog) {
                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(nullptr, name);
                // The floating bars share the frame's activation offscreen: make the
                // dialog the window that keys go to, as it is on a desktop.
                QApplication::setActiveWindow(&dialog);
                name->setFocus();
                QTest::keyClicks(name, QString::fromStdString(path));
                QTest::keyClick(name, Qt::Key_Return);
            });
        ASSERT_TRUE(shown) << path;
        // What follows the key: its release where the focus went, and pending events.
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyRelease(focus, Qt::Key_Return);
        QTest::qWait(50);
        CQuarvisDoc* doc = app->GetActiveDocument();
        ASSERT_NE(nullptr, doc) << path;
        EXPECT_EQ(path, doc->GetPathName());
        EXPECT_NE(nullptr, frame->GetDataView());
        const std::size_t boxes = path == first ? 0 : 1;
        ASSERT_EQ(boxes, testsupport::Boxes().size());
        if (boxes)
            EXPECT_EQ("Current project will be closed!", testsupport::Boxes()[0].text);
    }
}

}  // namespace
