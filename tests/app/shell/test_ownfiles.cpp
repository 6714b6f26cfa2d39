// The program never writes over a file it does not mean to replace: a new project named
// like one beside it asks before its first save replaces that project's file, and an
// export or a printout is never written onto a file of the open project. Driven through
// the menu commands, as a user reaches them.

#include "app/dataview/childframe.h"
#include "app/dataview/quarvisview.h"
#include "app/document/quarvisdoc.h"
#include "app/export/colorcombobox.h"
#include "app/export/exportdlg.h"
#include "app/export/markexport.h"
#include "app/markers/markerlistwidget.h"
#include "app/project/projmngr.h"
#include "app/shell/commandids.h"
#include "app/sitemap/mapframe.h"
#include "app/sitemap/mapview.h"
#include "model/filterlist.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/printableview.h"

#include "../appfixtures.h"
#include "../exportfixtures.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr unsigned kQuestionFlags = platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2;

std::string AlreadyExists(const std::string& path)
{
    return path + " already exists. Replace it?";
}

std::string BelongsToTheProject(const std::string& path)
{
    return "The file " + path + " belongs to the open project. Choose another name.";
}

class OwnFilesTest : public appfixtures::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        testsupport::ResetBoxes();
        exportfixtures::SetExportSettings(app->m_settings);
    }
    void TearDown() override { platform::SetPrintDialogResponder({}); }

    // File > New through the Project Manager: one baseline with `profile`, the project
    // named `base`.
    CQuarvisDoc* NewProject(const std::string& base, const std::string& profile)
    {
        const bool shown = appfixtures::RunModal<CProjMngr>(
            [this] { frame->GetAction(ID_FILE_NEW)->trigger(); },
            [&](CProjMngr& manager) {
                manager.m_editPath->setText(QString::fromStdString(base));
                manager.m_btnAddBaseline->click();
                files.answers.push_back(profile);
                manager.m_btnAddProfiles->click();
                manager.m_btnOK->click();
            });
        EXPECT_TRUE(shown);
        return app->GetActiveDocument();
    }

    CQuarvisDoc* Open(const std::string& path)
    {
        files.answers.push_back(path);
        frame->GetAction(ID_FILE_OPEN)->trigger();
        return app->GetActiveDocument();
    }

    void Save() { frame->GetAction(ID_FILE_SAVE)->trigger(); }

    void CloseProject()
    {
        if (CQuarvisDoc* doc = app->GetActiveDocument()) {
            doc->SetModifiedFlag(false);
            frame->GetAction(ID_FILE_CLOSE)->trigger();
        }
        ASSERT_EQ(app->GetActiveDocument(), nullptr);
    }

    std::vector<testsupport::RecordedBox> TakeBoxes()
    {
        std::vector<testsupport::RecordedBox> boxes = testsupport::Boxes();
        testsupport::ResetBoxes();
        return boxes;
    }
};

// File > New with the name of the project beside it (also when the disk spells it
// otherwise, as Windows allows): the first save asks before it replaces that file. No
// writes nothing and the new project stays unsaved; Yes writes it in place of the old,
// and from then on the file is the project's own.
TEST_F(OwnFilesTest, ANewProjectNamedLikeOneBesideItAsksBeforeItsFirstSave)
{
    const struct {
        const char* onDisk;
        int answer;
    } cases[] = {
        {"Site.qvx", platform::IDNO},
        {"Site.qvx", platform::IDYES},
        {"site.QVX", platform::IDNO},
        {"site.QVX", platform::IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.onDisk) + (c.answer == platform::IDYES ? ", Yes" : ", No"));
        const std::string dir = testsupport::ScratchDir();
        fs::rename(appfixtures::WriteProject(dir, "Site", {"LINE01"}, "1\t2\t0\tm\r\n"), dir + "/" + c.onDisk);
        projectfixtures::WriteProfile(dir, "LINE02");
        const std::map<std::string, std::string> before = testsupport::ReadFolder(dir);

        CQuarvisDoc* doc = NewProject(dir + "/Site", dir + "/LINE02.RD3");
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(testsupport::ReadFolder(dir), before);
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(c.answer);
        Save();
        const std::vector<testsupport::RecordedBox> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, AlreadyExists(dir + "/" + c.onDisk));
        EXPECT_EQ(boxes[0].caption, platform::Settings::kApplication);
        EXPECT_EQ(boxes[0].flags, kQuestionFlags);

        const std::string now = testsupport::ReadFile(dir + "/" + c.onDisk);
        if (c.answer == platform::IDNO) {
            EXPECT_EQ(testsupport::ReadFolder(dir), before);
            EXPECT_TRUE(doc->IsModified());
        } else {
            EXPECT_NE(now.find("LINE02"), std::string::npos) << now;
            EXPECT_EQ(now.find("LINE01"), std::string::npos) << now;
            EXPECT_FALSE(doc->IsModified());
            // Replaced where it lay, not beside it under the new project's spelling.
            EXPECT_EQ(testsupport::ReadFolder(dir).count("Site.qvx") + testsupport::ReadFolder(dir).count("site.QVX"),
                      1u);
            doc->SetModifiedFlag(true);
            Save();
            EXPECT_TRUE(TakeBoxes().empty());
            EXPECT_FALSE(doc->IsModified());
        }
        CloseProject();
    }
}

// File > New beside another project that has a filter list (one serves a folder): the new
// project's save asks before its own list replaces that file, or removes it when the new
// project has no filters. No keeps the file byte for byte and the project modified, and
// the next save asks again; Yes replaces it, and from then on the list is the project's
// own.
TEST_F(OwnFilesTest, ANewProjectBesideAnotherProjectsFilterListAsksBeforeItsSaveReplacesIt)
{
    const std::string theirs = "FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n";
    const std::string ours = "FILTER:1\r\nSTART:3\r\nEND:9\r\n";
    for (const bool withFilters : {false, true}) {
        SCOPED_TRACE(withFilters ? "with a filter" : "without filters");
        const std::string dir = testsupport::ScratchDir();
        appfixtures::WriteProject(dir, "Site", {"LINE01"});
        const std::string list = testsupport::WriteFile(dir + "/filters.dat", theirs);
        projectfixtures::WriteProfile(dir, "LINE02");

        CQuarvisDoc* doc = NewProject(dir + "/Fresh", dir + "/LINE02.RD3");
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(g_filterList.GetSize(), 0);
        if (withFilters)
            ASSERT_TRUE(g_filterList.Load(testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", ours).c_str()));
        for (const int answer : {int{platform::IDNO}, 0, int{platform::IDYES}}) {
            SCOPED_TRACE(answer);
            testsupport::ResetBoxes();
            if (answer != 0)
                testsupport::QueueAnswer(answer);
            Save();
            const std::vector<testsupport::RecordedBox> boxes = TakeBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, AlreadyExists(list));
            EXPECT_EQ(boxes[0].caption, platform::Settings::kApplication);
            EXPECT_EQ(boxes[0].flags, kQuestionFlags);
            EXPECT_TRUE(fs::exists(dir + "/Fresh.qvx"));
            if (answer != platform::IDYES) {
                EXPECT_EQ(testsupport::ReadFile(list), theirs);
                EXPECT_TRUE(doc->IsModified());
            }
        }
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(fs::exists(list), withFilters);
        if (withFilters)
            EXPECT_EQ(testsupport::ReadFile(list), ours);
        // The project's own list now: the next save asks nothing.
        doc->SetModifiedFlag(true);
        Save();
        EXPECT_TRUE(TakeBoxes().empty());
        EXPECT_FALSE(doc->IsModified());
        for (int i = g_filterList.GetSize() - 1; i >= 0; --i)
            g_filterList.RemoveFilter(i);
        CloseProject();
    }
}

// Only a project file this project has neither read nor written is asked about: one
// that appears after File > New is, the project's own file after a save, an open or a
// cancelled Project Manager is not (and another program's change to it is still asked
// about as such).
TEST_F(OwnFilesTest, OnlyAProjectFileThisProjectNeverReadNorWroteIsAskedAbout)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string site = appfixtures::WriteProject(dir, "Site", {"LINE01"}, "1\t2\t0\tm\r\n");
    const std::string other = "VERSION:1\r\nNUMBER_OF_BASELINES:0\r\n";
    const std::string fresh = dir + "/Fresh.qvx";
    const struct {
        const char* name;
        std::function<CQuarvisDoc*()> make;  // the project, modified, before its save
        std::string question;                // asked by the save; empty: none
    } cases[] = {
        {"a file that appears after New",
         [&] {
             CQuarvisDoc* doc = NewProject(dir + "/Fresh", dir + "/LINE01.RD3");
             testsupport::WriteFile(fresh, other);
             return doc;
         },
         AlreadyExists(fresh)},
        {"a file the first save wrote",
         [&] {
             CQuarvisDoc* doc = NewProject(dir + "/Fresh", dir + "/LINE01.RD3");
             Save();
             doc->SetModifiedFlag(true);
             return doc;
         },
         ""},
        {"an opened project",
         [&] {
             CQuarvisDoc* doc = Open(site);
             doc->InsertMarker(3, 0, 1, 2);
             return doc;
         },
         ""},
        {"an opened project after a cancelled Project Manager",
         [&] {
             CQuarvisDoc* doc = Open(site);
             EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([this] { frame->GetAction(ID_PROJECT_MANAGER)->trigger(); },
                                                          [](CProjMngr& manager) { manager.reject(); }));
             doc->InsertMarker(3, 0, 1, 2);
             return doc;
         },
         ""},
        {"another program's change after a cancelled Project Manager",
         [&] {
             CQuarvisDoc* doc = Open(site);
             EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([this] { frame->GetAction(ID_PROJECT_MANAGER)->trigger(); },
                                                          [](CProjMngr& manager) { manager.reject(); }));
             testsupport::WriteFile(site, other);
             doc->InsertMarker(3, 0, 1, 2);
             return doc;
         },
         site + " was changed by another program since it was opened. Replace it?"},
    };
    const std::string original = testsupport::ReadFile(site);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(fresh);
        testsupport::WriteFile(site, original);
        CQuarvisDoc* doc = c.make();
        ASSERT_NE(doc, nullptr);
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDNO);
        Save();
        std::vector<std::string> asked;
        for (const auto& box : TakeBoxes())
            asked.push_back(box.text);
        EXPECT_EQ(asked, c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
        CloseProject();
    }
}

// Every export, onto any file of the open project (however its name is spelled, or a
// link to it): the user is told the file belongs to the project, the save dialog comes
// back with that name, and the export goes where the user then points it. The
// project's files stay as they were.
TEST_F(OwnFilesTest, ExportsAreNeverWrittenOntoAFileOfTheOpenProject)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string project = exportfixtures::WriteGpsSite(dir);
    testsupport::WriteFile(dir + "/filters.dat", "FILTER:1\r\nSTART:0\r\nEND:2\r\n");
    fs::create_directory(dir + "/sub");
    fs::create_symlink(project, dir + "/alias.txt");
    ASSERT_NE(Open(project), nullptr);
    for (int row = 0; row < 3; ++row)
        frame->GetMarkerList()->SelectRow(row, false);
    const std::map<std::string, std::string> before = testsupport::ReadFolder(dir);

    enum Kind { kAscii, kDxf, kTrackfold };
    const struct {
        Kind kind;
        const char* name;
        const char* extension;
    } kinds[] = {{kAscii, "ASCII", "txt"}, {kDxf, "DXF", "dxf"}, {kTrackfold, "Trackfold", "tkx"}};
    const char* targets[] = {"Gps.qvx",   "GPS.QVX",     "sub/../Gps.qvx", "alias.txt", "G.MRK",
                             "g.mrk",     "G.COR",       "G.rad",          "G.rd7",     "filters.dat"};
    for (const auto& kind : kinds) {
        for (const char* target : targets) {
            SCOPED_TRACE(std::string(kind.name) + " onto " + target);
            const std::string refused = dir + "/" + target;
            const std::string chosen = dir + "/out." + kind.extension;
            files.requests.clear();
            files.answers = {refused, chosen};
            testsupport::ResetBoxes();
            switch (kind.kind) {
            case kAscii:
                frame->GetAction(ID_EXPORT_ASCII)->trigger();
                break;
            case kDxf:
                EXPECT_TRUE(appfixtures::RunModal<CExportDlg>([this] { frame->GetAction(ID_EXPORT_DXF)->trigger(); },
                                                              [](CExportDlg& dialog) { dialog.m_okButton->click(); }));
                break;
            case kTrackfold:
                EXPECT_TRUE(appfixtures::RunModal<CMarkExport>(
                    [this] { frame->GetAction(ID_EXPORT_TRACKFOLD)->trigger(); },
                    [](CMarkExport& dialog) {
                        dialog.m_wndType->setCurrentIndex(2);
                        dialog.m_okButton->click();
                    }));
                break;
            }
            const std::vector<testsupport::RecordedBox> boxes = TakeBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, BelongsToTheProject(refused));
            EXPECT_EQ(boxes[0].caption, "Warning");
            EXPECT_EQ(boxes[0].flags, platform::MB_OK | platform::MB_ICONWARNING);
            ASSERT_EQ(files.requests.size(), 2u);
            EXPECT_EQ(files.requests[1].fileName, refused);
            EXPECT_TRUE(files.requests[1].save);
            std::map<std::string, std::string> after = testsupport::ReadFolder(dir);
            EXPECT_EQ(after.erase(std::string("out.") + kind.extension), 1u);
            EXPECT_EQ(after, before);
            fs::remove(chosen);
        }
    }
}

// A printout into a PDF file, from the data view and from the site map, chosen in the
// print dialog or in Print Direct's file dialog: never onto a file of the open project.
TEST_F(OwnFilesTest, PrintoutsAreNeverWrittenOntoAFileOfTheOpenProject)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string project = exportfixtures::WriteGpsSite(dir);
    CQuarvisDoc* doc = Open(project);
    ASSERT_NE(doc, nullptr);
    if (!doc->OnUpdateSiteMap())
        ASSERT_TRUE(frame->ExecuteCommand(ID_SITE_MAP));
    ASSERT_NE(doc->m_pMapFrame, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QPrinter& printer = app->GetPrinter();
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::map<std::string, std::string> before = testsupport::ReadFolder(dir);
    const std::string chosen = dir + "/out.pdf";

    for (const bool map : {false, true}) {
        for (const bool direct : {false, true}) {
            for (const char* target : {"Gps.qvx", "G.MRK", "g.cor"}) {
                SCOPED_TRACE(std::string(map ? "site map" : "data view") + (direct ? ", Print Direct" : ", Print") +
                             " onto " + target);
                const std::string refused = dir + "/" + target;
                frame->GetMdiClient()->setActiveSubWindow(map ? static_cast<QMdiSubWindow*>(doc->m_pMapFrame)
                                                              : frame->GetChildFrame());
                ASSERT_EQ(frame->GetPrintView(), map ? static_cast<QWidget*>(doc->m_pMapFrame->GetView())
                                                     : static_cast<QWidget*>(frame->GetDataView()));
                std::vector<std::string> offered;
                platform::SetPrintDialogResponder([&](QPrinter& p, int) {
                    offered.push_back(p.outputFileName().toStdString());
                    p.setOutputFileName(QString::fromStdString(offered.size() == 1 ? refused : chosen));
                    return true;
                });
                files.requests.clear();
                files.answers = {refused, chosen};
                testsupport::ResetBoxes();
                ASSERT_TRUE(frame->ExecuteCommand(direct ? ID_FILE_PRINT_DIRECT : ID_FILE_PRINT));

                const std::vector<testsupport::RecordedBox> boxes = TakeBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, BelongsToTheProject(refused));
                EXPECT_EQ(boxes[0].caption, "Warning");
                // The dialog that chose the file comes back with it.
                if (direct) {
                    EXPECT_TRUE(offered.empty());
                    ASSERT_EQ(files.requests.size(), 2u);
                    EXPECT_EQ(files.requests[1].fileName, refused);
                } else {
                    ASSERT_EQ(offered.size(), 2u);
                    EXPECT_EQ(offered[1], refused);
                    EXPECT_TRUE(files.requests.empty());
                }
                std::map<std::string, std::string> after = testsupport::ReadFolder(dir);
                ASSERT_EQ(after.count("out.pdf"), 1u);
                EXPECT_EQ(after["out.pdf"].rfind("%PDF", 0), 0u);
                after.erase("out.pdf");
                EXPECT_EQ(after, before);
                fs::remove(chosen);
            }
        }
    }
}

}  // namespace
