// The program's main window and start-up: caption, menus, toolbar, status panes, File >
// Open with its warning, and the settings read at start and written at exit.

#include "app/dataview/childframe.h"
#include "app/shell/commandids.h"
#include "app/sitemap/mapframe.h"
#include "app/document/convertdlg.h"
#include "app/shell/mainframe.h"
#include "app/shell/productinfo.h"
#include "app/project/projmngr.h"
#include "app/dataview/quarvisview.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "app/shell/splashwnd.h"

#include "model/appsettings.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/filedlg.h"

#include "../appfixtures.h"
#include "filedlgtesting.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kProduct = GetProductName();

using appfixtures::WriteProject;

// The menu as the user reads it: "&New\tCtrl+N", "-" for a separator, a submenu as its
// title with its entries in brackets; hidden entries are left out.
std::vector<std::string> Entries(const QMenu* menu)
{
    // Builds the list by walking the menu's actions in order, recursing into each submenu. For
    // example, an action "&Export" with a submenu of DXF, ASCII and Trackfold becomes the single
    // entry "&Export [DXF, ASCII, Trackfold]", so a whole menu bar compares as plain strings.
    std::vector<std::string> entries;
    for (const QAction* action : menu->actions()) {
        // Hidden actions are skipped, so the list matches what the user sees rather than
        // everything the frame created.
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            entries.push_back("-");
            continue;
        }
        std::string text = action->text().toStdString();
        // A shortcut held by the action itself is written after a tab in portable text, so the
        // expected strings read the same on every platform; entries whose text already holds
        // "\tCtrl+N" and carry no shortcut add nothing here.
        if (!action->shortcut().isEmpty())
            text += "\t" + action->shortcut().toString(QKeySequence::PortableText).toStdString();
        if (action->menu()) {
            // The submenu's entries are joined with ", " and the first one gets no leading
            // separator, so an empty submenu still shows as " []".
            std::string sub;
            for (const std::string& entry : Entries(action->menu()))
                sub += (sub.empty() ? "" : ", ") + entry;
            text += " [" + sub + "]";
        }
        entries.push_back(text);
    }
    return entries;
}

// Each test gets a fresh CQuarvisApp as a member, and frame stays null until Start is called.
class MainFrameTest : public testing::Test {
protected:
    // Starts the program; a stored "ProfSize" is read as it starts.
    void Start()
    {
        // StartProgram fills frame through its reference argument; the assert stops Start at once
        // if no frame came back.
        frame = appfixtures::StartProgram(app);
        ASSERT_NE(frame, nullptr);
    }

    // The menu bar as popup title and entries.
    std::vector<std::pair<std::string, std::vector<std::string>>> MenuBar() const
    {
        // Only top-level actions that own a menu are kept, paired with their flattened entries, so
        // two snapshots taken at different times can be compared by value.
        std::vector<std::pair<std::string, std::vector<std::string>>> bar;
        for (const QAction* popup : frame->menuBar()->actions())
            if (popup->menu())
                bar.emplace_back(popup->text().toStdString(), Entries(popup->menu()));
        return bar;
    }

    // File > Open through its menu action; the dialog answers `path` (none: Cancel).
    void Open(std::optional<std::string> path)
    {
        // The answer is queued before the trigger because the file dialog takes it from the front
        // of the queue. If a warning box is cancelled first, no dialog runs and the answer stays
        // queued for the next dialog.
        answers.push_back(std::move(path));
        frame->GetAction(ID_FILE_OPEN)->trigger();
    }

    std::string Caption() const { return frame->windowTitle().toStdString(); }

    // Records every file dialog the program asks for and supplies the queued replies; it is
    // declared before app, so it is built before the program and destroyed after it.
    testsupport::FileDialogAnswers files;
    // These references alias the members of files, so tests can inspect the requests and queue
    // answers directly.
    std::vector<platform::FileDialogRequest>& requests = files.requests;
    std::deque<std::optional<std::string>>& answers = files.answers;
    CQuarvisApp app;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameTest, StartsMaximisedWithTheProductNameAsCaption)
{
    Start();
    // Checked first so that the caption comparison below cannot pass with both sides empty.
    EXPECT_FALSE(kProduct.empty());
    EXPECT_EQ(Caption(), kProduct);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    // Starting with no project shows no message box at all.
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(MainFrameTest, MenusCarryTheirEntriesInOrder)
{
    Start();
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"&File", {"&New\tCtrl+N", "&Open...\tCtrl+O", "-", "P&rint Setup...", "-", "Recent File", "-", "E&xit"}},
        {"&View", {"&Toolbar", "&Status Bar", "&Marker list"}},
        {"&Tools", {"&Options"}},
        {"&Help", {"&User Manual", "-", "&About Quarvis"}},
    };
    const QList<QAction*> popups = frame->menuBar()->actions();
    // The count is asserted before the loop, so indexing popups by i stays in range.
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QAction* popup = popups[static_cast<qsizetype>(i)];
        EXPECT_EQ(popup->text().toStdString(), expected[i].first);
        ASSERT_NE(popup->menu(), nullptr);
        // Streaming the popup title names which menu differed when the entries do not match.
        EXPECT_EQ(Entries(popup->menu()), expected[i].second) << expected[i].first;
    }
}

TEST_F(MainFrameTest, AProjectBringsMenu129AndClosingItBrings128Back)
{
    Start();
    // Snapshot of the menu bar without a project, compared whole at the end once the project has
    // gone.
    const auto frameMenu = MenuBar();
    EXPECT_FALSE(frame->IsDocumentMenuShown());
    Open(WriteProject(testsupport::ScratchDir(), "site"));
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_TRUE(frame->IsDocumentMenuShown());

    // The texts of the switches follow their update handlers; the window list follows the
    // Window menu's commands. The exports are a submenu of File.
    const QAction* filters = frame->GetAction(ID_TOGGLE_FILTERS);
    // The Profile entries for the filter and surface-marker switches are read from their actions,
    // because their update handlers set the text according to state.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"&File",
         {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Close", "&Save\tCtrl+S", "Save &As...", "&Add Project...", "-",
          "&Export [DXF, ASCII, Trackfold]", "-", "&Print...\tCtrl+P", "Print Pre&view", "P&rint Setup...", "-",
          "Recent File", "-", "E&xit"}},
        {"&View", {"&Toolbar", "&Status Bar", "&Marker list", "-", "Site Map\tCtrl+M", "Project Manager"}},
        {"&Profile", {"Edit &Filter List", filters->text().toStdString(), "&Migration",
                      frame->GetAction(ID_SURFACE_MARKERS)->text().toStdString()}},
        {"&Tools", {"Change &Palette", "&Options", "-", "Convert project BL to GPS"}},
        {"&Window", {"&Cascade", "&Tile", "&Arrange Icons", "-", "&1 Data view", "&2 Site Map"}},
        {"&Help", {"&User Manual", "-", "&About Quarvis"}},
    };
    EXPECT_EQ(MenuBar(), expected);

    // New closes the project; a Project Manager that is cancelled opens none: menu 128 again.
    testsupport::QueueAnswer(platform::IDOK);
    // IDOK answers the "Current project will be closed!" warning; RunModal runs the first lambda
    // and acts on the modal Project Manager with the second, and its result is expected to be
    // true.
    EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([&] { app.OnFileNew(); },
                                                 [](CProjMngr& manager) { manager.m_btnCancel->click(); }));
    ASSERT_EQ(app.GetActiveDocument(), nullptr);
    EXPECT_FALSE(frame->IsDocumentMenuShown());
    // Closing the project restores the bar exactly, titles and entries alike.
    EXPECT_EQ(MenuBar(), frameMenu);
}

TEST_F(MainFrameTest, AcceleratorTableServesBothMenus)
{
    Start();
    struct Case {
        int id;
        std::vector<const char*> keys;
    };
    // Two commands carry two keys each; QList comparison is ordered, so the second key must be the
    // one listed second.
    const Case cases[] = {
        {ID_FILE_NEW, {"Ctrl+N"}},         {ID_FILE_OPEN, {"Ctrl+O"}},       {ID_FILE_SAVE, {"Ctrl+S"}},
        {ID_FILE_PRINT, {"Ctrl+P"}},       {ID_FILE_PRINT_DIRECT, {"Ctrl+Shift+P"}},
        {ID_SITE_MAP, {"Ctrl+M"}},         {ID_TOGGLE_FILTERS, {"Ctrl+F"}},
        {ID_EDIT_FILTER_LIST, {"F"}},      {ID_CHANGE_PALETTE, {"P"}},       {ID_COMMAND32808, {"Ctrl+G"}},
        {ID_EDIT_COPY, {"Ctrl+C", "Ctrl+Ins"}},  {ID_EDIT_PASTE, {"Ctrl+V", "Shift+Ins"}},
        {ID_EDIT_CUT, {"Ctrl+X", "Shift+Del"}},  {ID_EDIT_UNDO, {"Ctrl+Z", "Alt+Backspace"}},
        {ID_NEXT_PANE, {"F6"}},            {ID_PREV_PANE, {"Shift+F6"}},
    };
    for (const Case& c : cases) {
        QList<QKeySequence> keys;
        for (const char* key : c.keys)
            keys.push_back(QKeySequence(QString::fromLatin1(key)));
        // Streaming the id names the failing command.
        EXPECT_EQ(frame->GetAccelerators(c.id), keys) << c.id;
    }
    // Menu entries show their keys in their text and carry none themselves, so that a key
    // never runs twice.
    EXPECT_TRUE(frame->GetAction(ID_FILE_NEW)->shortcut().isEmpty());
    // Single-letter keys such as "F" are served by the accelerator table only, like the Ctrl
    // combinations.
    EXPECT_TRUE(frame->GetAction(ID_EDIT_FILTER_LIST)->shortcut().isEmpty());
}

// A frame of its own: commands, update handlers and attached buttons as other windows
// wire them, driven by keys on the frame.
TEST(MainFrameCommands, UpdateHandlersSetStateTextAndCheckAndKeysRunOnlyEnabledCommands)
{
    // Switched off before the frame loads, since this test builds a CMainFrame directly instead of
    // going through StartProgram.
    CSplashWnd::EnableSplashScreen(false);
    // The frame is bound to these settings; they are declared first, so they outlive the frame.
    AppSettings settings;
    CMainFrame frame(settings);
    ASSERT_TRUE(frame.LoadFrame());
    frame.show();
    frame.activateWindow();
    // Key clicks are delivered to the active window, so the frame must be active before any keys
    // are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    // Nobody handles it: disabled, and its key does nothing.
    EXPECT_FALSE(frame.GetAction(ID_COMMAND32808)->isEnabled());
    // Sent before any handler exists; runs is declared later, so this only shows that an unhandled
    // key does no harm.
    QTest::keyClick(&frame, Qt::Key_G, Qt::ControlModifier);

    int runs = 0;
    bool allowed = false;
    bool on = false;
    // The enable predicate captures allowed by reference, so flipping it later changes the state
    // without reconnecting.
    frame.Connect(ID_COMMAND32808, [&] { ++runs; }, [&] { return allowed; });
    frame.Connect(ID_MIGRATION, [&] { on = !on; });
    // The update handler sets both the check mark and the text, so any view of ID_MIGRATION shows
    // "On" or "Off" to match.
    frame.ConnectUpdate(ID_MIGRATION, [&](QAction& action) {
        action.setChecked(on);
        action.setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
    });
    QAction button;
    button.setCheckable(true);
    // The attached button takes its check from the same update handler, and triggering it runs the
    // same command.
    frame.AttachAction(ID_MIGRATION, &button);

    QTest::keyClick(&frame, Qt::Key_G, Qt::ControlModifier);
    // With allowed false the key is swallowed, and runs stays at 0.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(frame.GetAction(ID_COMMAND32808)->isEnabled());
    // The state is asked again as the key comes.
    allowed = true;
    QTest::keyClick(&frame, Qt::Key_G, Qt::ControlModifier);
    // Only now does the same key run the command, exactly once.
    EXPECT_EQ(runs, 1);
    // ExecuteCommand reports false for an id that has no handler.
    EXPECT_FALSE(frame.ExecuteCommand(ID_EDIT_COPY));  // no handler

    QAction* migration = frame.GetAction(ID_MIGRATION);
    // The text is already "Off" before any trigger, so the update handler has run at least once
    // since Connect.
    EXPECT_EQ(migration->text().toStdString(), "Off");
    migration->trigger();
    EXPECT_TRUE(on);
    EXPECT_TRUE(migration->isChecked());
    EXPECT_EQ(migration->text().toStdString(), "On");
    // The attached button follows the menu action's check state.
    EXPECT_TRUE(button.isChecked());
    // Triggering the button runs the toggle too: on goes back to false, and both check marks
    // clear.
    button.trigger();
    EXPECT_FALSE(on);
    EXPECT_FALSE(migration->isChecked());
    EXPECT_FALSE(button.isChecked());
}

// The manual is the program's own copy, by absolute path, whatever folder is current.
TEST_F(MainFrameTest, AMissingUserManualIsReportedWithWhereItWasLookedFor)
{
    Start();
    // The path is built under the program's own folder, so the folder the process happens to be in
    // does not change it.
    const std::string path = CMainFrame::UserManualPath();
    EXPECT_EQ(path, QCoreApplication::applicationDirPath().toStdString() + "/doc/Quarvis 2018.pdf");
    // Asserted missing, so the trigger below takes the error path this test checks.
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    frame->GetAction(ID_HELP_USER_MANUAL)->trigger();
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    // The message carries the full path that was searched.
    EXPECT_EQ(testsupport::Boxes()[0].text, "The user manual was not found. It is looked for as\n" + path);
    EXPECT_EQ(testsupport::Boxes()[0].caption, "Error");
}

TEST_F(MainFrameTest, ToolbarHasItsButtonsWithImages)
{
    Start();
    const auto* toolbar = frame->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    // A 0 in this list stands for a separator in the toolbar.
    const std::vector<int> expected = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_FILE_PRINT, 0, ID_APP_ABOUT};
    const QList<QAction*> actions = toolbar->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        if (expected[i] == 0) {
            EXPECT_TRUE(action->isSeparator()) << i;
            continue;
        }
        // The toolbar button is the very QAction of the menu, so enable state and handlers are
        // shared between them.
        EXPECT_EQ(action, frame->GetAction(expected[i])) << i;
        // A null pixmap at the 16x15 button size would mean the action has no image.
        EXPECT_FALSE(action->icon().pixmap(QSize(16, 15)).isNull()) << i;
    }
    EXPECT_EQ(frame->GetAccelerators(ID_FILE_SAVE), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+S"))});
    EXPECT_EQ(frame->GetAccelerators(ID_FILE_PRINT), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+P"))});
}

TEST_F(MainFrameTest, OnlyBuiltCommandsAreEnabled)
{
    Start();
    struct Case {
        int id;
        bool withoutProject;
        bool withProject;
    };
    // ID_FILE_MRU_FILE1 is disabled in both states; the other entries are enabled either always or
    // only while a project is open.
    const Case cases[] = {
        {ID_FILE_NEW, true, true},           {ID_FILE_OPEN, true, true},          {ID_FILE_SAVE, false, true},
        {ID_FILE_PAGE_SETUP, true, true},    {ID_FILE_PRINT, false, true},        {ID_FILE_MRU_FILE1, false, false},
        {ID_FILE_PRINT_PREVIEW, false, true}, {ID_FILE_PRINT_DIRECT, false, true},
        {ID_APP_EXIT, true, true},           {ID_VIEW_TOOLBAR, true, true},       {ID_VIEW_STATUS_BAR, true, true},
        {ID_VIEW_MARKER_LIST, true, true},   {ID_OPTIONS, true, true},            {ID_HELP_USER_MANUAL, true, true},
        {ID_APP_ABOUT, true, true},          {ID_PROJECT_MANAGER, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame->GetAction(c.id)->isEnabled(), c.withoutProject) << c.id;

    const std::string dir = testsupport::ScratchDir();
    Open(WriteProject(dir, "site"));
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    // The same actions are read again after the open; the update handlers have re-evaluated their
    // state.
    for (const Case& c : cases)
        EXPECT_EQ(frame->GetAction(c.id)->isEnabled(), c.withProject) << c.id;

    // The bar toggles are checked and hide their bars.
    QAction* toolbarToggle = frame->GetAction(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(toolbarToggle->isChecked());
    // Triggering the checked toggle hides its bar.
    toolbarToggle->trigger();
    EXPECT_FALSE(frame->findChild<QToolBar*>()->isVisible());
    QAction* statusToggle = frame->GetAction(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(statusToggle->isChecked());
    statusToggle->trigger();
    EXPECT_FALSE(frame->statusBar()->isVisible());
}

TEST_F(MainFrameTest, StatusPanesShowTheDataWidthFromTheStoredSettings)
{
    {
        // Scoped so the store has been flushed and destroyed before Start reads the settings back.
        platform::Settings store;
        store.WriteInt(AppSettings::kProfSize, 1);  // 16-bit data
        store.WriteInt(AppSettings::kMaxProfile, 7);
        ASSERT_TRUE(store.Flush());
    }
    Start();
    // The stored value reached m_settings during start-up.
    EXPECT_EQ(app.m_settings.m_nMaxProfile, 7);
    const QLabel* data = frame->GetPane(ID_INDICATOR_DATA);
    const QLabel* position = frame->GetPane(ID_INDICATOR_POSITION);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(position, nullptr);
    // With no project there is no profile name, and the width text keeps its leading space.
    EXPECT_EQ(data->text().toStdString(), " (16 bits)");
    EXPECT_EQ(position->text().toStdString(), "");
    EXPECT_GE(data->minimumWidth(), 200);
    EXPECT_GE(position->minimumWidth(), 300);
    EXPECT_TRUE(data->isVisibleTo(frame));

    app.m_settings.m_bData32 = 1;
    // The update handler is called directly after changing m_bData32, and the pane then reads 32
    // bits.
    frame->OnUpdateDataPane();
    EXPECT_EQ(data->text().toStdString(), " (32 bits)");
}

TEST_F(MainFrameTest, OpenAsksForAProjectAndShowsItsNameInTheCaption)
{
    Start();
    const std::string dir = testsupport::ScratchDir();
    const std::string path = WriteProject(dir, "site");
    Open(path);

    // Exactly one dialog request, and it is an open dialog, not a save dialog.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].defaultExtension, "");
    EXPECT_EQ(requests[0].fileName, "");
    // A filter in pipe-separated form, with pairs of description and pattern ended by a double
    // pipe.
    EXPECT_EQ(requests[0].filter, "Quarvis project files (*.qvx)|*.qvx|All files (*.*)|*.*||");
    EXPECT_EQ(requests[0].flags, platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(testsupport::Boxes().empty());

    CQuarvisDoc* doc = app.GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->m_bProjectOpen);
    EXPECT_EQ(doc->GetPathName(), path);
    ASSERT_EQ(doc->m_pProject->m_sets.size(), 1u);
    // The caption is the product name, " - ", the file name and a trailing space.
    EXPECT_EQ(Caption(), kProduct + " - site.qvx ");
    // The data view fills the pane now: its first profile and the sample width.
    EXPECT_EQ(frame->GetPane(ID_INDICATOR_DATA)->text().toStdString(), "Profile: LINE01.RD3 (16 bits)");
}

TEST_F(MainFrameTest, OpenWithAProjectOpenWarnsFirst)
{
    Start();
    const std::string dir = testsupport::ScratchDir();
    const std::string first = WriteProject(dir, "first");
    const std::string second = WriteProject(dir, "second");
    Open(first);
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    // Cleared so that the counts below only see dialogs asked for after the first project is open.
    requests.clear();

    // Cancel in the warning: no dialog, the project stays.
    testsupport::QueueAnswer(platform::IDCANCEL);
    Open(second);
    // The warning was cancelled, so the dialog never consumed this answer; clearing it stops it
    // from being served to the next Open.
    answers.clear();
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "Current project will be closed!");
    EXPECT_EQ(testsupport::Boxes()[0].caption, "Warning");
    // Cancel must stay available, so the warning is shown with OK and Cancel.
    EXPECT_EQ(testsupport::Boxes()[0].flags, platform::MB_OKCANCEL | platform::MB_ICONWARNING);
    EXPECT_TRUE(requests.empty());
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.GetActiveDocument()->GetPathName(), first);

    // OK, then another project.
    testsupport::QueueAnswer(platform::IDOK);
    // With OK the first project closes and the dialog's answer opens the second.
    Open(second);
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.GetActiveDocument()->GetPathName(), second);
    EXPECT_EQ(Caption(), kProduct + " - second.qvx ");

    // OK, then Cancel in the dialog: nothing changes.
    testsupport::QueueAnswer(platform::IDOK);
    Open(std::nullopt);
    // Two requests: the one that opened second and this cancelled one; cancelling in the dialog
    // keeps the open project and its caption.
    EXPECT_EQ(requests.size(), 2u);
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.GetActiveDocument()->GetPathName(), second);
    EXPECT_EQ(Caption(), kProduct + " - second.qvx ");
    EXPECT_TRUE(frame->GetAction(ID_FILE_SAVE)->isEnabled());
}

// New warns first; a Project Manager that is cancelled leaves no project open.
TEST_F(MainFrameTest, NewWithAProjectOpenWarnsFirst)
{
    Start();
    const std::string dir = testsupport::ScratchDir();
    const std::string path = WriteProject(dir, "site");
    Open(path);
    ASSERT_NE(app.GetActiveDocument(), nullptr);

    // Cancelling the warning leaves the same project open; the Project Manager is never shown.
    testsupport::QueueAnswer(platform::IDCANCEL);
    app.OnFileNew();
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "Current project will be closed!");
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.GetActiveDocument()->GetPathName(), path);

    testsupport::QueueAnswer(platform::IDOK);
    EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([&] { app.OnFileNew(); },
                                                 [](CProjMngr& manager) { manager.m_btnCancel->click(); }));
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    // With no project the caption falls back to the bare product name.
    EXPECT_EQ(Caption(), kProduct);
}

// File > New as a new user meets it: the Project Manager proposes the next free name,
// a baseline and a profile are added, and after OK the radargram is in the data view.
TEST_F(MainFrameTest, NewComposesAProjectThatTheDataViewShows)
{
    Start();
    const std::string survey = testsupport::ScratchDir();
    projectfixtures::WriteProfile(survey, "LINE07");
    const std::string folder = testsupport::ScratchDir();
    // With Project2.qvx already present in the folder, the proposal checked below is Project3.
    testsupport::WriteFile(folder + "/Project2.qvx", "");
    // The current folder is stored with a trailing slash, and it still has one after the new
    // project is made.
    app.m_settings.m_strCurDir = folder + "/";
    ASSERT_TRUE(frame->GetAction(ID_FILE_NEW)->isEnabled());

    std::string proposed;
    // Queued for the file dialog that Add Profiles opens.
    answers.push_back(survey + "/LINE07.RD3");
    EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([&] { frame->GetAction(ID_FILE_NEW)->trigger(); },
                                                 [&](CProjMngr& manager) {
                                                     proposed = manager.m_editPath->text().toStdString();
                                                     manager.m_btnAddBaseline->click();
                                                     manager.m_btnAddProfiles->click();
                                                     // copy it into the project folder
                                                     testsupport::QueueAnswer(platform::IDYES);
                                                     manager.m_btnOK->click();
                                                 }));

    // The proposed path has no extension; .qvx is added to it when the document is named.
    EXPECT_EQ(proposed, folder + "/Project3");
    CQuarvisDoc* doc = app.GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), folder + "/Project3.qvx");
    // A freshly composed project is modified until it is saved.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(app.m_settings.m_strCurDir, folder + "/");
    EXPECT_NE(Caption().find("Project3.qvx"), std::string::npos);
    // Answering Yes copied the profile beside the new project.
    EXPECT_TRUE(std::filesystem::exists(folder + "/LINE07.RD3"));
    ASSERT_NE(frame->GetDataView(), nullptr);
    EXPECT_EQ(frame->GetDataView()->BuildState(QSize(400, 300)).rows.size(), 1u);
    // The data view's pane names the new project's profile at once.
    frame->GetMdiClient()->setActiveSubWindow(frame->GetChildFrame());
    EXPECT_EQ(frame->GetPane(ID_INDICATOR_DATA)->text().toStdString(), "Profile: LINE07.RD3 (16 bits)");

    // Saved, it is a project the reader opens.
    frame->GetAction(ID_FILE_SAVE)->trigger();
    EXPECT_FALSE(doc->IsModified());
    // Reopening the saved file through File > Open reads back the one set that was composed.
    Open(folder + "/Project3.qvx");
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.GetActiveDocument()->m_pProject->m_sets.size(), 1u);
}

// View > Project Manager edits the open project; Cancel gives it back unchanged.
TEST_F(MainFrameTest, ProjectManagerEditsTheOpenProject)
{
    Start();
    const std::string dir = testsupport::ScratchDir();
    const std::string path = WriteProject(dir, "site");
    Open(path);
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    QAction* manager = frame->GetAction(ID_PROJECT_MANAGER);
    ASSERT_TRUE(manager->isEnabled());

    // The backup, a temporary file beside the project.
    auto backups = [&dir] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            count += entry.path().filename().string().starts_with(".~site.qvx.qvtmp-") ? 1 : 0;
        return count;
    };
    bool backupWhileOpen = false;
    bool pathLocked = false;
    EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([&] { manager->trigger(); }, [&](CProjMngr& dialog) {
        // Counted from inside the dialog: the backup exists only while the Project Manager is
        // open.
        backupWhileOpen = backups() == 1;
        // For an open project the path field and the GPS choice are both locked.
        pathLocked = !dialog.m_editPath->isEnabled() && !dialog.m_radioGPS->isEnabled();
        dialog.m_btnDeleteProfile->click();
        // Deleting acts on the live project at once, so its count reads 0 while the dialog is
        // still open.
        EXPECT_EQ(app.GetActiveDocument()->m_pProject->m_sets[0]->m_matrix.GetCount(), 0);
        dialog.m_btnCancel->click();
    }));
    EXPECT_TRUE(backupWhileOpen);
    EXPECT_TRUE(pathLocked);
    // Cancel removes the backup and puts the profile back, and the data view, row count and
    // modified flag are as before.
    EXPECT_EQ(0, backups());
    EXPECT_EQ(app.GetActiveDocument()->m_pProject->m_sets[0]->m_matrix.GetCount(), 1);
    EXPECT_EQ(frame->GetDataView()->BuildState(QSize(400, 300)).rows.size(), 1u);
    EXPECT_FALSE(app.GetActiveDocument()->IsModified());
}

TEST_F(MainFrameTest, AProjectThatCannotBeReadLeavesNoneOpen)
{
    Start();
    const std::string dir = testsupport::ScratchDir();
    Open(testsupport::WriteFile(dir + "/broken.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:-5\r\n"));
    Open(dir + "/missing.qvx");
    ASSERT_EQ(testsupport::Boxes().size(), 2u);
    // Each says why.
    EXPECT_EQ(testsupport::Boxes()[0].text, "Cannot open project file.\n" + dir +
                                                "/broken.qvx\nline 2: \"NUMBER_OF_BASELINES:\" gives a negative count");
    EXPECT_EQ(testsupport::Boxes()[1].text, "Cannot open project file.\n" + dir + "/missing.qvx\nNo such file or directory");
    for (const auto& box : testsupport::Boxes())
        EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(Caption(), kProduct);
}

TEST_F(MainFrameTest, TitleNamesTheDocumentsFile)
{
    AppSettings settings;
    struct Case {
        const char* path;  // null: no document
        std::string title;
    };
    // An empty path gives " -  " with an empty file name; a Windows path and a POSIX path both
    // reduce to their last component.
    const Case cases[] = {
        {nullptr, kProduct},
        {"", kProduct + " -  "},
        {"C:\\data\\site.qvx", kProduct + " - site.qvx "},
        {"/home/survey/north field.qvx", kProduct + " - north field.qvx "},
    };
    for (const Case& c : cases) {
        CQuarvisDoc doc(settings);
        if (c.path)
            doc.SetPathName(c.path, false);
        // Passing null stands for no document and gives the bare product name.
        EXPECT_EQ(CMainFrame::BuildFrameTitle(c.path ? &doc : nullptr), c.title) << (c.path ? c.path : "none");
    }
}

TEST_F(MainFrameTest, ClosingAsksAboutAModifiedProject)
{
    Start();
    const std::string dir = testsupport::ScratchDir();
    Open(WriteProject(dir, "site"));
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    // Marked modified by hand, so closing must ask the save question.
    app.GetActiveDocument()->SetModifiedFlag(true);

    testsupport::QueueAnswer(platform::IDCANCEL);
    // Cancel refuses the close, and the window stays visible.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "Save changes to the current project?");

    testsupport::QueueAnswer(platform::IDNO);
    // No lets Exit through without saving; the two boxes are the question asked once per attempt.
    frame->GetAction(ID_APP_EXIT)->trigger();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(testsupport::Boxes().size(), 2u);
}

TEST_F(MainFrameTest, SettingsAreWrittenAtExit)
{
    Start();
    const std::string dir = testsupport::ScratchDir();
    Open(WriteProject(dir, "site"));
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    // Opening the project moved the current folder into the scratch folder.
    const std::string curDir = app.m_settings.m_strCurDir;
    EXPECT_NE(curDir.find(dir), std::string::npos);
    app.m_settings.m_nMaxProfile = 9;
    app.m_settings.m_strMarkerTypes[2] = "Pipe";

    // Nothing is stored before exit.
    EXPECT_EQ(platform::Settings().GetString(AppSettings::kCurDir, "unset"), "unset");

    // ExitInstance returns 0, closes the document and writes the settings changed above.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    // Read through a new store, so the values come from what was written, not from memory.
    const platform::Settings store;
    EXPECT_EQ(store.GetString(AppSettings::kCurDir, ""), curDir);
    EXPECT_EQ(store.GetInt(AppSettings::kMaxProfile, 0), 9);
    EXPECT_EQ(store.GetString(AppSettings::MarkerTypeKey(2), ""), "Pipe");
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// The status panes speak of the converted project at once, whichever window is active:
// the data view's profile pane names the GPS profile, the site map's position pane reads
// longitude and latitude instead of metres.
TEST_F(MainFrameTest, PanesFollowTheConversionToGpsAtOnce)
{
    // Reset before start so the site map begins from known settings in both rounds.
    appfixtures::ResetSiteMapSettings();
    Start();
    // Each round opens its own project in a new folder, once with the data view active and once
    // with the site map.
    for (const bool mapActive : {false, true}) {
        SCOPED_TRACE(mapActive ? "site map active" : "data view active");
        const std::string dir = testsupport::ScratchDir();
        Open(WriteProject(dir, "site"));
        CQuarvisDoc* doc = app.GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->m_pMapFrame, nullptr);
        QMdiArea* mdi = frame->GetMdiClient();
        // Both arms are cast to QMdiSubWindow so the conditional has one type.
        mdi->setActiveSubWindow(mapActive ? static_cast<QMdiSubWindow*>(doc->m_pMapFrame)
                                          : static_cast<QMdiSubWindow*>(frame->GetChildFrame()));
        // Lets the activation be handled before the panes are read.
        QCoreApplication::processEvents();
        const QLabel* data = frame->GetPane(ID_INDICATOR_DATA);
        const QLabel* position = frame->GetPane(ID_INDICATOR_POSITION);
        EXPECT_EQ(data->text().toStdString(), "Profile: LINE01.RD3 (16 bits)");
        if (mapActive) {
            // rfind with position 0 tests for the prefix only; while the project is in metres the
            // map pane starts with "x = ".
            EXPECT_EQ(position->text().toStdString().rfind("x = ", 0), 0u) << position->text().toStdString();
        }

        // Queued for the dialog that names the converted project.
        answers.push_back(dir + "/Geo.qvx");
        EXPECT_TRUE(appfixtures::RunModal<CConvertDlg>(
            [&] { frame->GetAction(ID_CONVERT_BL_TO_GPS)->trigger(); },
            [](CConvertDlg& dialog) {
                dialog.m_wndStartLat.degrees->setText(QStringLiteral("47"));
                dialog.m_wndStartLon.degrees->setText(QStringLiteral("8"));
                dialog.m_wndEndLat.degrees->setText(QStringLiteral("47"));
                // 0.324 seconds of latitude is 0.324 / 3600 degrees, about 0.00009 degrees, and at
                // roughly 111 km per degree that is about 10 m.
                dialog.m_wndEndLat.seconds->setText(QStringLiteral("0.324"));  // 10 m north
                dialog.m_wndEndLon.degrees->setText(QStringLiteral("8"));
                dialog.m_okButton->click();
            }));
        // Version 2 marks the converted project; the checks below only hold after it.
        ASSERT_EQ(doc->m_pProject->m_nVersion, 2);
        // The pane already names the converted profile, Geo0001.rd3, without any window being
        // reactivated.
        EXPECT_EQ(data->text().toStdString(), "Profile: Geo0001.rd3 (16 bits)");
        if (mapActive) {
            // On the site map, positions now read as longitude and latitude.
            EXPECT_EQ(position->text().toStdString().rfind("Longitude = ", 0), 0u) << position->text().toStdString();
        }
    }
}

}  // namespace
