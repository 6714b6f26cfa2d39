// Files that change underneath the open project, and files the user protects: a sample
// file shortened while it is mapped, project files marked read-only or reached through
// symbolic links, and a Save As that runs out of disk space.

#include "app/dataview/childframe.h"
#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"

#include "model/appsettings.h"
#include "model/filterlist.h"
#include "model/marker.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/tempfiles.h"

#include "../../model/projectfixtures.h"
#include "../appfixtures.h"
#include "filedlgtesting.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kTwoLines[] = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                         "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
                         "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n"
                         "LINE02\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n";

// Two profiles of `traces` traces in `dir`, a marker in the first, a filter list beside
// the project; returns the project file.
std::string WriteSite(const std::string& dir, int traces, int samples)
{
    projectfixtures::ProfileFiles files;
    files.traces = traces;
    files.samples = samples;
    files.markers = "1\t2\t0\tfirst\r\n";
    projectfixtures::WriteProfile(dir, "LINE01", files, 1);
    files.markers.clear();
    projectfixtures::WriteProfile(dir, "LINE02", files, 9);
    testsupport::WriteFile(dir + "/filters.dat", "FILTER:1\r\nSTART:0\r\nEND:2\r\n");
    return testsupport::WriteFile(dir + "/Site.qvx", kTwoLines);
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : testsupport::Boxes())
        texts.push_back(box.text);
    return texts;
}

class ChangedFilesProgramTest : public appfixtures::ProgramTest {};

// The program has a profile's samples mapped when another program cuts the file short
// (truncate, or a shorter copy written over it). The next read of traces must not end
// the program (SIGBUS) and lose the unsaved markers: the traces that are gone show
// empty, the user is told once which file changed, and the project stays open so that
// Save keeps the markers.
TEST_F(ChangedFilesProgramTest, ShortenedSampleFileIsToldOnceAndSaveKeepsTheMarkers)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string site = WriteSite(dir, 3000, 256);
    CQuarvisDoc* doc = app->OpenDocumentFile(site);
    ASSERT_NE(doc, nullptr);
    CQuarvisView* view = frame->GetChildFrame()->GetView();
    view->repaint();
    doc->InsertMarker(3, 0, 40, 20);  // unsaved

    const std::string data = dir + "/LINE01.RD3";
    ASSERT_EQ(0, ::truncate(data.c_str(), 100 * 256 * 2 + 10));
    testsupport::ResetBoxes();
    // The filters button reads every window again; then the view paints.
    frame->GetAction(ID_TOGGLE_FILTERS)->trigger();
    view->repaint();
    QCoreApplication::processEvents();
    const KRadarProfile* line01 = doc->GetCurrentSet()->m_matrix.GetProfile(0);
    EXPECT_EQ(100, line01->GetDataTraces());
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("The data file\n" + data +
                  "\nwas shortened by another program while it was open: it now holds 100 of the 3000 traces. "
                  "The missing traces are shown empty.",
              testsupport::Boxes()[0].text);
    EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);

    // Scrolling on, and the filters again: not told twice.
    doc->m_nFirstVisibleTrace = 2000;
    frame->GetAction(ID_TOGGLE_FILTERS)->trigger();
    view->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(1u, testsupport::Boxes().size());

    EXPECT_EQ(doc, app->GetActiveDocument());
    EXPECT_TRUE(doc->IsModified());
    frame->GetAction(ID_FILE_SAVE)->trigger();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ("HEADER VERSION:100\r\n1\t2\t0\tfirst\r\n40\t20\t3\t\r\n", testsupport::ReadFile(dir + "/LINE01.MRK"));
    EXPECT_EQ(1u, testsupport::Boxes().size());
}

using appfixtures::kOtherProgramProject;
using appfixtures::RunAsAnotherProgram;

class AnotherProgramTest : public appfixtures::ProgramTest {};

// The other program of the test below; skipped when this test program runs as itself.
// It opens the project, adds a marker of its own to the first profile and saves.
TEST_F(AnotherProgramTest, AddsAMarkerAndSaves)
{
    const char* project = std::getenv(kOtherProgramProject);
    if (!project || !*project)
        GTEST_SKIP() << "run as another program by SaveAsksBeforeReplacingWhatAnotherProgramSaved";
    CQuarvisDoc* doc = app->OpenDocumentFile(project);
    ASSERT_NE(doc, nullptr);
    KMarker marker;
    marker.m_nTrace = 7;
    marker.m_nSample = 3;
    marker.m_strComment = "theirs";
    doc->GetCurrentSet()->m_matrix.GetProfile(0)->m_markerList.Add(marker);
    doc->SetModifiedFlag(true);
    frame->GetAction(ID_FILE_SAVE)->trigger();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// Two programs that share no lock (two users, two machines on a shared folder, two
// sessions) have one project open; the other one adds a marker and saves first. This
// program's Save must not replace that marker file without a word, losing the other
// marker: Save asks, in the program's name, for each file the other program changed:
// No keeps that file as the other program left it and the project stays modified; Yes
// replaces it. Files this program wrote itself are never asked about.
TEST_F(ChangedFilesProgramTest, SaveAsksBeforeReplacingWhatAnotherProgramSaved)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string site = WriteSite(dir, 30, 16);
    CQuarvisDoc* doc = app->OpenDocumentFile(site);
    ASSERT_NE(doc, nullptr);
    // Saved once by this program, which writes every file in its own way.
    doc->SetModifiedFlag(true);
    frame->GetAction(ID_FILE_SAVE)->trigger();
    ASSERT_FALSE(doc->IsModified());
    doc->InsertMarker(3, 0, 20, 10);  // unsaved
    const std::string mrk = dir + "/LINE01.MRK";
    const std::string opened = testsupport::ReadFile(mrk);

    ASSERT_TRUE(RunAsAnotherProgram("AnotherProgramTest.AddsAMarkerAndSaves", site));
    const std::string theirs = testsupport::ReadFile(mrk);
    ASSERT_NE(opened, theirs);
    ASSERT_NE(std::string::npos, theirs.find("theirs"));

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDNO);
    frame->GetAction(ID_FILE_SAVE)->trigger();
    ASSERT_EQ(1u, testsupport::Boxes().size()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(mrk + " was changed by another program since it was opened. Replace it?", testsupport::Boxes()[0].text);
    EXPECT_EQ("NVX Quarvis 2018", testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2, testsupport::Boxes()[0].flags);
    EXPECT_EQ(theirs, testsupport::ReadFile(mrk));
    EXPECT_TRUE(doc->IsModified());

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    frame->GetAction(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("HEADER VERSION:100\r\n1\t2\t0\tfirst\r\n20\t10\t3\t\r\n", testsupport::ReadFile(mrk));
    EXPECT_FALSE(doc->IsModified());

    // Its own save is no other program's: the next one asks nothing.
    testsupport::ResetBoxes();
    doc->InsertMarker(4, 0, 21, 11);
    frame->GetAction(ID_FILE_SAVE)->trigger();
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_FALSE(doc->IsModified());
}

// The same with a project of channel pairs: the other program's save writes the marker
// files of both channels of the line. No to the question about the first channel's file
// keeps the second channel's as well, without a second question: both stay as the other
// program left them, alike.
TEST_F(ChangedFilesProgramTest, KeepingOneChannelsMarkersKeepsTheOtherChannels)
{
    const std::string dir = testsupport::ScratchDir();
    projectfixtures::ProfileFiles files;
    files.traces = 30;
    files.samples = 16;
    files.markers = "1\t2\t0\tfirst\r\n";
    projectfixtures::WriteProfile(dir, "LINE01_1", files, 1);
    projectfixtures::WriteProfile(dir, "LINE01_2", files, 5);
    const std::string site =
        testsupport::WriteFile(dir + "/Site.qvx",
                               "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                               "START_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\n"
                               "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n");
    CQuarvisDoc* doc = app->OpenDocumentFile(site);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(2, doc->m_pProject->m_nChannels);
    doc->InsertMarker(3, 0, 20, 10);  // unsaved

    ASSERT_TRUE(RunAsAnotherProgram("AnotherProgramTest.AddsAMarkerAndSaves", site));
    const std::string mrk[] = {dir + "/LINE01_1.MRK", dir + "/LINE01_2.MRK"};
    const std::string theirs = testsupport::ReadFile(mrk[0]);
    ASSERT_NE(std::string::npos, theirs.find("theirs"));
    ASSERT_EQ(theirs, testsupport::ReadFile(mrk[1]));

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDNO);
    frame->GetAction(ID_FILE_SAVE)->trigger();
    ASSERT_EQ(1u, testsupport::Boxes().size()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(mrk[0] + " was changed by another program since it was opened. Replace it?",
              testsupport::Boxes()[0].text);
    for (const std::string& file : mrk)
        EXPECT_EQ(theirs, testsupport::ReadFile(file)) << file;
    EXPECT_TRUE(doc->IsModified());
}

class SaveTargetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        dir = testsupport::ScratchDir();
        site = WriteSite(dir, 3, 4);
        ASSERT_EQ(1, doc.OnOpenDocument(site));
        ASSERT_EQ(1, g_filterList.GetSize());
        doc.InsertMarker(5, 0, 2, 3);  // unsaved
        // A filter list left as it was read is not written: this one is changed.
        const std::string list = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf",
                                                        "FILTER:1\r\nSTART:1\r\nEND:2\r\n");
        ASSERT_TRUE(g_filterList.Load(list.c_str()));
        testsupport::ResetBoxes();
    }

    AppSettings settings;
    CQuarvisDoc doc{settings};
    std::string dir;
    std::string site;
};

struct Target {
    const char* name;  // in the project folder
    const char* saved;  // what the save writes into it
};
const Target kTargets[] = {
    {"Site.qvx", "NUMBER_OF_PROFILES:2\r\nLINE01\r\n"},
    {"LINE01.MRK", "2\t3\t5\t"},
    {"filters.dat", "FILTER:1\r\n"},
};

// A file of the project that the user marked read-only is not replaced by Save, as the
// exports and printing refuse such a file: the same box, nothing written at all, and
// the project stays modified.
TEST_F(SaveTargetsTest, ReadOnlyFilesAreRefusedWithTheExportsBox)
{
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        const std::string path = dir + "/" + t.name;
        ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
        const auto before = testsupport::ReadFolder(dir);
        testsupport::ResetBoxes();
        EXPECT_EQ(0, doc.DoFileSave());
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("Cannot write the file " + path + "\nThe file is read-only.", testsupport::Boxes()[0].text);
        EXPECT_EQ("Error", testsupport::Boxes()[0].caption);
        EXPECT_EQ(before, testsupport::ReadFolder(dir));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_EQ(0, ::chmod(path.c_str(), 0644));
    }
    // Writable again: saved.
    EXPECT_EQ(1, doc.DoFileSave());
    EXPECT_FALSE(doc.IsModified());
    for (const Target& t : kTargets)
        EXPECT_NE(std::string::npos, testsupport::ReadFile(dir + "/" + t.name).find(t.saved)) << t.name;
}

// A project file that is a symbolic link stays one: Save writes the file it names (its
// old content replaced), and the link is left as the user made it.
TEST_F(SaveTargetsTest, LinkedFilesAreWrittenThroughTheLink)
{
    const std::string elsewhere = testsupport::ScratchDir();
    for (const Target& t : kTargets) {
        const std::string path = dir + "/" + t.name;
        fs::rename(path, elsewhere + "/" + t.name);
        fs::create_symlink(elsewhere + "/" + t.name, path);
    }
    EXPECT_EQ(1, doc.DoFileSave());
    EXPECT_TRUE(testsupport::Boxes().empty());
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(fs::is_symlink(dir + "/" + t.name));
        EXPECT_EQ(fs::path(elsewhere + "/" + t.name), fs::read_symlink(dir + "/" + t.name));
        EXPECT_NE(std::string::npos, testsupport::ReadFile(elsewhere + "/" + t.name).find(t.saved));
    }
    // Nothing was left beside the links or their files.
    for (const std::string& folder : {dir, elsewhere})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_FALSE(platform::IsTemporaryFileName(entry.path().filename().string())) << entry.path();
}

// Save As into another folder copies the profiles first. When the disk fills during a
// copy, the box names the reason the system gave; after Cancel the files the copying
// made are gone again, and the project is where it was.
TEST_F(SaveTargetsTest, SaveAsOntoAFullDiskSaysWhyAndTakesItsCopiesBack)
{
    const std::string target = testsupport::ScratchDir();
    testsupport::FileDialogAnswers files;
    const std::string failing = target + "/LINE02.RD3";
    // The copies are written beside the folder's files first: the file is known by its name.
    bool diskFull = true;
    platform::SetWriteFaultHook([&](const std::string& path, std::uint64_t) {
        return diskFull && path.ends_with("/LINE02.RD3") ? ENOSPC : 0;
    });

    files.otherwise = target + "/Moved.qvx";
    testsupport::QueueAnswer(platform::IDYES);     // copy the profiles along
    testsupport::QueueAnswer(platform::IDRETRY);   // the disk is full: try again
    testsupport::QueueAnswer(platform::IDCANCEL);  // still full: stop
    doc.OnFileSaveAs();
    const std::string full = "Failed to copy profile LINE02.\ncannot write " + failing + ": No space left on device";
    EXPECT_EQ((std::vector<std::string>{BoxTexts()[0], full, full}), BoxTexts());
    EXPECT_TRUE(testsupport::ReadFolder(target).empty()) << "the copies of LINE01 and of LINE02's header stay";
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_EQ(site, doc.GetPathName());
    EXPECT_EQ(dir + "/LINE01.RD3", doc.GetCurrentSet()->m_matrix.GetProfile(0)->GetDataPath());
    EXPECT_TRUE(doc.IsModified());

    // Room again: the retry copies, and the project is saved there.
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    testsupport::QueueAnswer(platform::IDRETRY);
    platform::SetWriteFaultHook([&](const std::string& path, std::uint64_t) {
        if (!diskFull || !path.ends_with("/LINE02.RD3"))
            return 0;
        diskFull = false;  // full once only
        return ENOSPC;
    });
    doc.OnFileSaveAs();
    platform::SetWriteFaultHook({});
    EXPECT_EQ(2u, testsupport::Boxes().size());
    EXPECT_EQ(target + "/Moved.qvx", doc.GetPathName());
    for (const char* file : {"/LINE01.RD3", "/LINE01.RAD", "/LINE02.RD3", "/LINE02.RAD"})
        EXPECT_EQ(testsupport::ReadFile(dir + file), testsupport::ReadFile(target + file)) << file;
}

}  // namespace
