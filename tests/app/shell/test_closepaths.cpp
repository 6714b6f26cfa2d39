// Every way the open project is closed, with every answer to the save question: the
// project stays open and modified unless the answer lets it go, and the files on disk
// hold what the answer says.

#include "app/dataview/childframe.h"
#include "app/options/mypropertysheet.h"
#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"
#include "app/project/projmngr.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"

#include "model/appsettings.h"
#include "platform/core/messagebox.h"
#include "platform/gui/filedlg.h"

#include "../appfixtures.h"
#include "filedlgtesting.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Path { FrameClose, FileClose, New, Open, RecentFile, DataSize, Exit };
enum class Answer { YesSaved, YesFailed, No, Cancel };

const char* Name(Path p)
{
    const char* names[] = {"frame close", "File > Close", "New", "Open", "recent file", "data size", "exit"};
    return names[static_cast<int>(p)];
}

const char* Name(Answer a)
{
    const char* names[] = {"Yes (saved)", "Yes (save failed)", "No", "Cancel"};
    return names[static_cast<int>(a)];
}

const char kOriginalMarkers[] = "HEADER VERSION:100\r\n1\t2\t0\tm\r\n";

class ClosePathsTest : public appfixtures::ProgramTest {
protected:

    // One path with one answer, from a modified project; the state afterwards.
    struct Outcome {
        std::string open;  // file name of the open project, "" when none
        bool modified = false;
        bool markersSaved = false;
        int questions = 0;
    };

    Outcome Run(Path path, Answer answer)
    {
        const std::string dir = testsupport::ScratchDir();
        const std::string site = appfixtures::WriteProject(dir, "site", {"LINE01"}, "1\t2\t0\tm\r\n");
        const std::string other = appfixtures::WriteProject(testsupport::ScratchDir(), "other");
        CQuarvisDoc* doc = app->OpenDocumentFile(site);
        EXPECT_NE(doc, nullptr);
        if (!doc) {
            for (const auto& box : testsupport::Boxes())
                ADD_FAILURE() << box.text;
            return {};
        }
        doc->InsertMarker(3, 0, 1, 2);
        EXPECT_TRUE(doc->IsModified());
        if (answer == Answer::YesFailed) {
            // The project file cannot be replaced: a folder stands in its place.
            fs::remove(site);
            fs::create_directory(site);
        }
        app->m_recentFiles.Add(other);
        files.otherwise = other;

        testsupport::ResetBoxes();
        if (path == Path::New || path == Path::Open || path == Path::RecentFile || path == Path::DataSize)
            testsupport::QueueAnswer(platform::IDOK);  // the warning before the project goes
        const int answers[] = {platform::IDYES, platform::IDYES, platform::IDNO, platform::IDCANCEL};
        testsupport::QueueAnswer(answers[static_cast<int>(answer)]);

        switch (path) {
        case Path::FrameClose:
            frame->GetChildFrame()->close();
            QCoreApplication::processEvents();
            break;
        case Path::FileClose:
            frame->GetAction(ID_FILE_CLOSE)->trigger();
            break;
        case Path::New: {
            // When the project has gone, the Project Manager asks for the new one: cancelled.
            QTimer cancel;
            cancel.setInterval(5);
            QObject::connect(&cancel, &QTimer::timeout, [] {
                if (auto* manager = qobject_cast<CProjMngr*>(QApplication::activeModalWidget()))
                    manager->reject();
            });
            cancel.start();
            frame->GetAction(ID_FILE_NEW)->trigger();
            break;
        }
        case Path::Open:
            frame->GetAction(ID_FILE_OPEN)->trigger();
            break;
        case Path::RecentFile:
            app->OnOpenRecentFile(0);  // greyed in the menu while a project is open
            break;
        case Path::DataSize:
            EXPECT_TRUE(appfixtures::RunModal<CMyPropertySheet>(
                [this] { frame->GetAction(ID_OPTIONS)->trigger(); },
                [](CMyPropertySheet& sheet) {
                    sheet.TabWidget()->setCurrentIndex(1);
                    sheet.m_page1.m_groupProfSize->button(1)->click();
                    sheet.Buttons()->button(QDialogButtonBox::Ok)->click();
                }));
            break;
        case Path::Exit:
            if (frame->close())
                app->ExitInstance();
            break;
        }

        Outcome out;
        if (CQuarvisDoc* now = app->GetActiveDocument()) {
            out.open = fs::path(now->GetPathName()).filename().string();
            out.modified = now->IsModified();
        }
        out.markersSaved = testsupport::ReadFile(dir + "/LINE01.MRK") != kOriginalMarkers;
        for (const auto& box : testsupport::Boxes())
            out.questions += box.text == "Save changes to the current project?" ? 1 : 0;
        return out;
    }

};

TEST_F(ClosePathsTest, OnlyYesWithASaveOrNoLetTheProjectGo)
{
    struct Case {
        Path path;
        Answer answer;
        const char* open;  // afterwards
        bool modified;
        bool markersSaved;
    };
    std::vector<Case> cases;
    for (Path path : {Path::FrameClose, Path::FileClose, Path::New, Path::Open, Path::RecentFile, Path::DataSize,
                      Path::Exit}) {
        // What takes the place of the project when it goes.
        const char* next = path == Path::Open || path == Path::RecentFile ? "other.qvx" : "";
        cases.push_back({path, Answer::YesSaved, next, false, true});
        // The markers were written before the project file failed; nothing else changed.
        cases.push_back({path, Answer::YesFailed, "site.qvx", true, true});
        cases.push_back({path, Answer::No, next, false, false});
        cases.push_back({path, Answer::Cancel, "site.qvx", true, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.path)) + ", " + Name(c.answer));
        if (c.path == Path::Exit)
            Start();  // the exit path ends the program before it
        const Outcome out = Run(c.path, c.answer);
        EXPECT_EQ(out.open, c.open);
        EXPECT_EQ(out.modified, c.modified);
        EXPECT_EQ(out.markersSaved, c.markersSaved);
        EXPECT_EQ(out.questions, 1);
        // The menu follows: 129 while a project is open.
        EXPECT_EQ(frame->IsDocumentMenuShown(), !out.open.empty());
        if (c.path == Path::DataSize)
            EXPECT_EQ(app->m_settings.m_nProfSize, c.open[0] ? 0 : 1) << "the data size stays with the project";
        if (c.path == Path::FrameClose && !out.open.empty())
            EXPECT_NE(frame->GetChildFrame(), nullptr);
        if (c.path == Path::Exit)
            EXPECT_EQ(frame->isVisible(), !out.open.empty());
        // Ready for the next case.
        if (app->GetActiveDocument()) {
            app->GetActiveDocument()->SetModifiedFlag(false);
            app->OnFileClose();
        }
        app->m_settings.m_nProfSize = 0;
    }
}

}  // namespace
