// The project's filter list file as the document meets it: entries the program cannot
// read are told at open, kept by a save that leaves the list as it was, and asked about
// before a changed list replaces them; Save As asks before it replaces another
// project's filter list in the folder it saves into.

#include "app/document/quarvisdoc.h"
#include "app/shell/commandids.h"

#include "model/appsettings.h"
#include "model/filterlist.h"
#include "model/pathhelpers.h"
#include "platform/core/messagebox.h"
#include "platform/gui/filedlg.h"

#include "../appfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kCaption[] = "NVX Quarvis 2018";
const char kDc[] = "FILTER:1\r\nSTART:3\r\nEND:9\r\n";
const char kMean[] = "FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n";
// What the Filter Manager leaves after the user's change, as the library writes it.
const char kChanged[] = "FILTER:12\r\nLEVEL:7\r\n";
const unsigned kUnreadQuestionFlags = platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2;

// g_filterList as a definition file with `text` gives it, as the Filter Manager's OK does.
void SetFilters(const std::string& text)
{
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", text);
    ASSERT_TRUE(g_filterList.Load(path.c_str()));
}

void RemoveAllFilters()
{
    for (int i = g_filterList.GetSize() - 1; i >= 0; --i)
        g_filterList.RemoveFilter(i);
}

std::string UnreadQuestion(const std::string& list)
{
    return list + " holds filters this program cannot read. Replace it?";
}

// The document with the Filter Manager's OK standing in for the dialog.
class FilterDoc : public CQuarvisDoc {
public:
    explicit FilterDoc(AppSettings& settings) : CQuarvisDoc(settings) {}
    bool EditFilters(KRadarProfile&) override
    {
        edit();
        return true;
    }
    std::function<void()> edit = [] {};
};

class FilterListFileTest : public testing::Test {
protected:
    void SetUp() override { testsupport::ResetBoxes(); }
    void TearDown() override { RemoveAllFilters(); }

    // A project Site with one profile in a new folder, `filters` beside it (none when
    // not given); the project file's path.
    std::string WriteSite(const std::optional<std::string>& filters, std::string* folder = nullptr)
    {
        const std::string dir = testsupport::ScratchDir();
        if (folder)
            *folder = dir;
        if (filters)
            testsupport::WriteFile(dir + "/filters.dat", *filters);
        return appfixtures::WriteProject(dir, "Site");
    }

    AppSettings settings;
    FilterDoc doc{settings};
    testsupport::FileDialogAnswers files;
};

// Opened, saved untouched, changed in the Filter Manager and saved again, reopened. A
// file the program reads in part is named once at open with the line of each entry left
// out; a save that leaves the list as it was keeps the file byte for byte; after a
// change Save asks before it replaces such a file, with No as the default (Enter keeps
// it): No keeps it and the project modified, Yes replaces it. A file read whole (an
// empty one too: it holds no entry) is replaced without a question.
TEST_F(FilterListFileTest, FilterListsReadInPartAreToldKeptAndAskedAboutBeforeTheyAreReplaced)
{
    struct Case {
        const char* name;
        std::string filters;
        int kept;         // filters read
        std::string told; // the first entry left out, as the warning names it; "" none
    };
    const std::string noFilter = "text that belongs to no filter";
    const Case cases[] = {
        {"a filter of an unknown type", "FILTER:99\r\nFOO:1\r\n", 0,
         "line 1: a filter of a type this program does not know (FILTER:99)"},
        {"plain text", "north field, gain 4\r\nsecond day\r\n", 0, "line 1: " + noFilter},
        {"random bytes", std::string("\x89\x01\xfe\r\n\x1a\x00\x00\xffzz\n\x07", 13), 0, "line 1: " + noFilter},
        {"0 bytes", "", 0, ""},
        {"a whole filter, then one of an unknown type", std::string(kMean) + "FILTER:42\r\nWINDOW:7\r\nSTRENGTH:3\r\n",
         1, "line 5: a filter of a type this program does not know (FILTER:42)"},
        {"a whole filter, then an unknown key", std::string(kDc) + "FOO:1\r\n", 1,
         "line 4: a line that is not read as a setting of the filter \"DC adjustment\" (FOO:1)"},
        {"a whole filter, then NUL garbage", std::string(kDc) + std::string("\0\0\0junk\0\r\n", 10), 1,
         "line 4: " + noFilter},
        {"whole filters", std::string(kDc) + kMean, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir;
        const std::string site = WriteSite(c.filters, &dir);
        const std::string list = dir + "/filters.dat";
        const bool unread = !c.told.empty();

        testsupport::ResetBoxes();
        ASSERT_EQ(1, doc.OnOpenDocument(site));
        EXPECT_EQ(c.kept, g_filterList.GetSize());
        if (unread) {
            ASSERT_EQ(1u, testsupport::Boxes().size());
            const testsupport::RecordedBox& told = testsupport::Boxes()[0];
            EXPECT_EQ(0u, told.text.find("The filter list\n" + list + "\nis not read whole. Left out:\n" + c.told + "\n"))
                << told.text;
            EXPECT_EQ("Warning", told.caption);
        } else {
            EXPECT_TRUE(testsupport::Boxes().empty());
        }

        // Saved without a change to the filters: the file as it was, no question.
        testsupport::ResetBoxes();
        doc.SetModifiedFlag();
        EXPECT_EQ(1, doc.OnSaveDocument(site));
        EXPECT_TRUE(testsupport::Boxes().empty());
        EXPECT_EQ(c.filters, testsupport::ReadFile(list));
        EXPECT_FALSE(doc.IsModified());

        // The Filter Manager's OK with another list.
        doc.edit = [] { SetFilters(kChanged); };
        doc.EditProfileFilter();
        EXPECT_TRUE(doc.IsModified());
        if (unread) {
            testsupport::ResetBoxes();
            testsupport::QueueAnswer(platform::IDNO);
            EXPECT_EQ(0, doc.OnSaveDocument(site));
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ(UnreadQuestion(list), testsupport::Boxes()[0].text);
            EXPECT_EQ(kCaption, testsupport::Boxes()[0].caption);
            EXPECT_EQ(kUnreadQuestionFlags, testsupport::Boxes()[0].flags);
            EXPECT_EQ(platform::IDNO, platform::DefaultAnswer(testsupport::Boxes()[0].flags));
            EXPECT_EQ(c.filters, testsupport::ReadFile(list));
            EXPECT_TRUE(doc.IsModified());
        }
        testsupport::ResetBoxes();
        if (unread)
            testsupport::QueueAnswer(platform::IDYES);
        EXPECT_EQ(1, doc.OnSaveDocument(site));
        EXPECT_EQ(unread ? 1u : 0u, testsupport::Boxes().size());
        EXPECT_EQ(kChanged, testsupport::ReadFile(list));
        EXPECT_FALSE(doc.IsModified());

        // Reopened: all of it is read, nothing is told.
        testsupport::ResetBoxes();
        ASSERT_EQ(1, doc.OnOpenDocument(site));
        EXPECT_TRUE(testsupport::Boxes().empty());
        EXPECT_EQ(1, g_filterList.GetSize());
    }
}

// Removing the last filter in the Filter Manager: a list read whole goes with the save;
// one the program read only in part is asked about first, and No keeps it.
TEST_F(FilterListFileTest, RemovingTheLastFilterDeletesOnlyAListReadWhole)
{
    const std::string partly = std::string(kMean) + "FILTER:42\r\nWINDOW:7\r\nSTRENGTH:3\r\n";
    for (const std::string& filters : {std::string(kDc) + kMean, partly}) {
        const bool unread = filters == partly;
        SCOPED_TRACE(unread ? "read in part" : "read whole");
        std::string dir;
        const std::string site = WriteSite(filters, &dir);
        const std::string list = dir + "/filters.dat";
        ASSERT_EQ(1, doc.OnOpenDocument(site));
        doc.edit = RemoveAllFilters;
        doc.EditProfileFilter();
        testsupport::ResetBoxes();
        if (unread) {
            testsupport::QueueAnswer(platform::IDNO);
            EXPECT_EQ(0, doc.OnSaveDocument(site));
            EXPECT_EQ(std::vector<std::string>{UnreadQuestion(list)},
                      std::vector<std::string>{testsupport::Boxes().at(0).text});
            EXPECT_EQ(kUnreadQuestionFlags, testsupport::Boxes()[0].flags);
            EXPECT_EQ(filters, testsupport::ReadFile(list));
            EXPECT_TRUE(doc.IsModified());
            testsupport::ResetBoxes();
            testsupport::QueueAnswer(platform::IDYES);
        }
        EXPECT_EQ(1, doc.OnSaveDocument(site));
        EXPECT_EQ(unread ? 1u : 0u, testsupport::Boxes().size());
        EXPECT_FALSE(fs::exists(list));
        EXPECT_FALSE(doc.IsModified());
    }
}

// Save As into another project's folder: its filter list (one per folder) is replaced,
// or removed when the project has no filters, only after the question asked for each
// profile file there; No stops the Save As as that question does, and nothing is
// written there. A list left as it was read goes there byte for byte; a folder whose
// list holds those very bytes, or none, is not asked about, and neither is the
// project's own folder.
TEST_F(FilterListFileTest, SaveAsIntoAnotherProjectsFolderAsksBeforeReplacingItsFilterList)
{
    // Read whole, in another program's layout: copied as it is.
    const std::string ours = "FILTER:1\nSTART:3\nEND:9\n";
    const std::string theirs = std::string(kMean) + "FILTER:42\r\nWINDOW:7\r\n";
    const std::string copyQuestion = "1 of 1 profile(s) are in different location then project folder.\n"
                                     "Do you want to copy them to the project folder?";
    const std::string question = "Filter list filters.dat exists in target folder. Do you want to overwrite it?";
    struct Case {
        const char* name;
        bool noFilters;                     // the user removed every filter before
        std::optional<std::string> there;   // the target folder's filters.dat
        int answer;                         // to the filter list question, 0 not asked
        std::optional<std::string> after;   // the target folder's filters.dat afterwards
    };
    const Case cases[] = {
        {"none there", false, std::nullopt, 0, ours},
        {"the same bytes there", false, ours, 0, ours},
        {"another list there, No", false, theirs, platform::IDNO, theirs},
        {"another list there, Cancel", false, theirs, platform::IDCANCEL, theirs},
        {"another list there, Yes", false, theirs, platform::IDYES, ours},
        {"no filters, another list there, Yes", true, theirs, platform::IDYES, std::nullopt},
        {"no filters, none there", true, std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir;
        const std::string site = WriteSite(ours, &dir);
        ASSERT_EQ(1, doc.OnOpenDocument(site));
        if (c.noFilters) {
            doc.edit = RemoveAllFilters;
            doc.EditProfileFilter();
        }
        // Another project beside whose profiles this one's go.
        const std::string target = testsupport::ScratchDir();
        appfixtures::WriteProject(target, "Other", {"LINE09"});
        if (c.there)
            testsupport::WriteFile(target + "/filters.dat", *c.there);
        const auto before = testsupport::ReadFolder(target);

        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);  // copy the profile along
        if (c.answer)
            testsupport::QueueAnswer(c.answer);
        files.answers = {target + "/Moved.qvx"};
        doc.OnFileSaveAs();
        std::vector<std::string> expected = {copyQuestion};
        if (c.answer)
            expected.push_back(question);
        std::vector<std::string> boxes;
        for (const auto& box : testsupport::Boxes())
            boxes.push_back(box.text);
        ASSERT_EQ(expected, boxes);
        if (c.answer) {
            EXPECT_EQ("Warning", testsupport::Boxes()[1].caption);
            EXPECT_EQ(platform::MB_YESNOCANCEL | platform::MB_ICONWARNING, testsupport::Boxes()[1].flags);
        }
        const bool saved = c.answer == 0 || c.answer == platform::IDYES;
        EXPECT_EQ(saved ? target + "/Moved.qvx" : site, doc.GetPathName());
        if (!saved)
            EXPECT_EQ(before, testsupport::ReadFolder(target)) << "nothing is written there";
        EXPECT_EQ(c.after.has_value(), fs::exists(target + "/filters.dat"));
        if (c.after)
            EXPECT_EQ(*c.after, testsupport::ReadFile(target + "/filters.dat"));
        EXPECT_EQ(ours, testsupport::ReadFile(dir + "/filters.dat"));
    }

    // Into the project's own folder under another name: its own list, no question.
    const std::string site = WriteSite(theirs);
    ASSERT_EQ(1, doc.OnOpenDocument(site));
    doc.edit = [] { SetFilters(kChanged); };
    doc.EditProfileFilter();
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);  // replace what the program could not read
    files.answers = {GetFolderOfPath(site) + "Copy.qvx"};
    doc.OnFileSaveAs();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(UnreadQuestion(GetFolderOfPath(site) + "filters.dat"), testsupport::Boxes()[0].text);
    EXPECT_EQ(kChanged, testsupport::ReadFile(GetFolderOfPath(site) + "filters.dat"));
}

// The program as a user has it: a project whose filter list holds a filter of a type
// it does not know beside one it reads. The Filter Manager removes the filter it read;
// Save asks, and No keeps the file.
class FilterListProgramTest : public appfixtures::ProgramTest {};

TEST_F(FilterListProgramTest, TheFilterManagersChangeIsAskedAboutBeforeTheListIsReplaced)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string filters = std::string(kMean) + "FILTER:99\r\nFOO:1\r\n";
    testsupport::WriteFile(dir + "/filters.dat", filters);
    const std::string site = appfixtures::WriteProject(dir, "Site");
    testsupport::ResetBoxes();
    CQuarvisDoc* doc = app->OpenDocumentFile(site);
    ASSERT_NE(nullptr, doc);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_NE(std::string::npos,
              testsupport::Boxes()[0].text.find("\nline 5: a filter of a type this program does not know (FILTER:99)\n"));

    // Edit Filter List: in the Filter Manager the filter read is removed, then OK.
    bool shown = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer.stop();
        shown = true;
        QListWidget* applied = nullptr;
        for (QListWidget* candidate : dialog->findChildren<QListWidget*>())
            if (candidate->count() == 1)
                applied = candidate;
        ASSERT_NE(nullptr, applied);
        EXPECT_EQ("Delete mean trace", applied->item(0)->text().toStdString());
        applied->setCurrentRow(0);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "&Remove")
                button->click();
        EXPECT_EQ(0, applied->count());
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "&OK")
                button->click();
    });
    timer.start();
    frame->GetAction(ID_EDIT_FILTER_LIST)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(0, g_filterList.GetSize());
    EXPECT_TRUE(doc->IsModified());

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDNO);
    frame->GetAction(ID_FILE_SAVE)->trigger();
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(UnreadQuestion(dir + "/filters.dat"), testsupport::Boxes()[0].text);
    EXPECT_EQ(filters, testsupport::ReadFile(dir + "/filters.dat"));
    EXPECT_TRUE(doc->IsModified());
}

}  // namespace
