// The document's file work, switches and navigation, on survey folders written by the test.

#include "app/document/quarvisdoc.h"
#include "platform/core/fileerror.h"

#include "app/document/filewarndlg.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/keyvaluefile.h"
#include "model/markerlist.h"
#include "model/pathhelpers.h"
#include "model/profileorder.h"
#include "model/quarvisproject.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/copyprogressdlg.h"
#include "platform/gui/filedlg.h"

#include "../../model/projectfixtures.h"
#include "testsupport.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

const char kCaption[] = "NVX Quarvis 2018";

struct Line {
    std::string name;
    double dist = 0.0;
    double length = 0.0;
    double angle = 270.0;
};

// A version 1 project file with one baseline.
std::string BaselineProject(const std::vector<Line>& lines)
{
    std::string text = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                       "STOP_X:10.000\r\nSTOP_Y:0.000\r\n";
    text += platform::Format("NUMBER_OF_PROFILES:%zu\r\n", lines.size());
    for (const Line& l : lines)
        text += platform::Format("%s\r\nX_LENGTH:%.3f\r\nX_ANGLE:%.3f\r\nX_DIST2BASE:%.3f\r\n", l.name.c_str(), l.length,
                                 l.angle, l.dist);
    return text;
}

// Writes the lines' files and the project file; returns the project file's path.
std::string WriteBaselineProject(const std::string& dir, const std::string& name, const std::vector<Line>& lines,
                                 const ProfileFiles& files = {})
{
    for (const Line& l : lines)
        WriteProfile(dir, l.name, files);
    return testsupport::WriteFile(dir + "/" + name + ".qvx", BaselineProject(lines));
}

// Profile files with the fields a test cares about; the rest as the fixtures have them.
ProfileFiles Files(int traces = 3, const std::string& markers = "", const std::string& coordinates = "")
{
    ProfileFiles f;
    f.traces = traces;
    f.markers = markers;
    f.coordinates = coordinates;
    return f;
}

class MarkerListProbe : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        messages.push_back({msg, wParam, lParam});
        return 0;
    }
    struct Message {
        std::uint32_t msg;
        platform::WPARAM wParam;
        platform::LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
};

// The document with its window hooks recorded.
class TestDoc : public CQuarvisDoc {
public:
    explicit TestDoc(AppSettings& settings) : CQuarvisDoc(settings) {}

    int ReloadDataViews(int) override { return calls.push_back("reload"), 1; }
    void RedrawSiteMap(int, int reinit) override { calls.push_back(reinit ? "map reinit" : "map"); }
    void UpdateAllViews() override { calls.push_back("update"); }
    void UpdateFrameTitle() override { calls.push_back("title"); }
    void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }
    void ToggleViewFilters() override { calls.push_back("filters"); }
    void ToggleViewSurfaceMarkers() override { calls.push_back("surface"); }
    void ReloadProfileView() override { calls.push_back("profile view"); }
    int RunProjectManager(int mode, const std::string& path, std::string& backupPath) override
    {
        calls.push_back(platform::Format("manager %d %s", mode, path.c_str()));
        backupPath = managerBackup;
        return managerAnswer;
    }
    bool EditFilters(KRadarProfile&) override { return calls.push_back("edit filters"), filtersChanged; }
    // The warning dialog before Add Project, answered like a box (Yes or No).
    int RunFileWarnDialog() override
    {
        return platform::MessageBox(CFileWarnDlg::kText, "Warning", platform::MB_YESNO | platform::MB_ICONWARNING) ==
                       platform::IDYES
                   ? platform::IDOK
                   : platform::IDCANCEL;
    }

    std::vector<std::string> calls;
    std::vector<std::string> recent;
    int managerAnswer = platform::IDCANCEL;
    std::string managerBackup;
    bool filtersChanged = false;
};

class QuarvisDocTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        platform::SetFileDialogResponder([this](const platform::FileDialogRequest& request) {
            requests.push_back(request);
            std::optional<std::string> answer;
            if (!dialogAnswers.empty()) {
                answer = dialogAnswers.front();
                dialogAnswers.erase(dialogAnswers.begin());
            }
            return answer;
        });
        doc.m_pMarkerList = &markerList;
        dir = testsupport::ScratchDir();
    }
    void TearDown() override
    {
        platform::SetFileDialogResponder({});
        platform::SetCopyProgressResponder({});
        doc.m_pMarkerList = nullptr;
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : testsupport::Boxes())
            texts.push_back(b.text);
        return texts;
    }
    platform::LPARAM Self() const { return reinterpret_cast<platform::LPARAM>(&doc); }
    std::vector<std::string> Names(int set) const
    {
        std::vector<std::string> names;
        const KProfileMatrix& m = doc.m_pProject->m_sets[static_cast<std::size_t>(set)]->m_matrix;
        for (int i = 0; i < m.GetCount(); ++i)
            names.push_back(fs::path(m.GetProfile(i)->GetDataPath()).stem().string());
        return names;
    }

    AppSettings settings;
    TestDoc doc{settings};
    MarkerListProbe markerList;
    std::vector<platform::FileDialogRequest> requests;
    std::vector<std::optional<std::string>> dialogAnswers;
    std::string dir;
};

TEST_F(QuarvisDocTest, OpenOrdersBaselineProfilesByProfOrderAndAlignsThem)
{
    // Interval 0.5: X_LENGTH 10 and 4 cross the baseline at traces 20 and 8.
    const std::string path = WriteBaselineProject(dir, "Site", {{"B", 5.0, 4.0}, {"A", 1.0, 10.0}, {"C", 3.0, 0.0}},
                                                  Files(30));
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        settings.m_nProfOrder = order;
        settings.m_strCurDir.clear();
        markerList.messages.clear();
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        EXPECT_EQ((order == 0 ? std::vector<std::string>{"A", "C", "B"} : std::vector<std::string>{"B", "C", "A"}),
                  Names(0));
        EXPECT_EQ(std::vector<std::int32_t>{20}, doc.m_setOffsets);
        EXPECT_EQ((order == 0 ? std::vector<std::int32_t>{0, -20, -12} : std::vector<std::int32_t>{-12, -20, 0}),
                  doc.m_profileOffsets[0]);
        EXPECT_EQ(1, doc.m_bProjectOpen);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(path, doc.GetPathName());
        EXPECT_EQ(dir + "/", settings.m_strCurDir);
        EXPECT_EQ((std::vector<MarkerListProbe::Message>{{UM_FILL_MARKER_LIST, 0, Self()}}), markerList.messages);
    }
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(QuarvisDocTest, OpenKeepsTheOrderOfGpsProfiles)
{
    const std::string cor = projectfixtures::Fix(1, 52.1, 13.1, 30.0) + projectfixtures::Fix(3, 52.2, 13.2, 30.0);
    for (const char* name : {"G3", "G1", "G2"})
        WriteProfile(dir, name, Files(3, "", cor));
    const std::string path =
        testsupport::WriteFile(dir + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:3\r\nG3\r\nG1\r\nG2\r\n");
    for (int order : {0, 1}) {
        settings.m_nProfOrder = order;
        ASSERT_EQ(1, doc.OnOpenDocument(path)) << order;
        EXPECT_EQ((std::vector<std::string>{"G3", "G1", "G2"}), Names(0)) << order;
        EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0}), doc.m_profileOffsets[0]);
    }
}

// A GPS line whose coordinate file gives no fix opens at 0/0; the user is told once,
// however many channels read that file, and the project opens.
TEST_F(QuarvisDocTest, GpsLineWithoutAFixIsToldOnceAtOpen)
{
    const std::string good = projectfixtures::Fix(1, 52.1, 13.1, 30.0) + projectfixtures::Fix(3, 52.2, 13.2, 30.0);
    const struct Case {
        const char* name;
        std::string project;
        std::string corFile;  // the file without a fix
        std::string text;
        std::string why;
    } cases[] = {
        {"empty", "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nG1\r\nG2\r\n", "G2.COR", "", "it is empty"},
        {"all malformed", "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nG1\r\nG2\r\n", "G2.COR",
         "1\t2024-03-05\t07:08:09\t52.1\tN\r\nno fix\r\n", "none of its 2 lines is a fix this program can read"},
        {"two channels", "VERSION:4\r\nCHANNELS:2\r\nNUMBER_OF_PROFILES:1\r\nP\r\n", "P_1.COR", "\r\n",
         "it is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string site = testsupport::ScratchDir();
        for (const char* name : {"G1", "G2", "P_1", "P_2"})
            WriteProfile(site, name, Files(3, "", good));
        testsupport::WriteFile(site + "/" + c.corFile, c.text);
        const std::string path = testsupport::WriteFile(site + "/Gps.qvx", c.project);
        testsupport::ResetBoxes();
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("The coordinate file\n" + site + "/" + c.corFile + "\ngives the profile no position: " + c.why +
                      ". The profile is shown at latitude 0, longitude 0 on the site map.",
                  testsupport::Boxes()[0].text);
        EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
        EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
        EXPECT_EQ(1, doc.m_bProjectOpen);
    }
    // With a fix in every file, nothing is said.
    const std::string site = testsupport::ScratchDir();
    for (const char* name : {"G1", "G2"})
        WriteProfile(site, name, Files(3, "", good));
    testsupport::ResetBoxes();
    ASSERT_EQ(1, doc.OnOpenDocument(
                     testsupport::WriteFile(site + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nG1\r\nG2\r\n")));
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// A failed open must not leave the document half open (the sets read up to the failure,
// the sample width of the failed file, no project to go back to).
TEST_F(QuarvisDocTest, FailedOpenLeavesTheOpenProjectAsItWas)
{
    const std::string good = WriteBaselineProject(dir, "Good", {{"A", 1.0}, {"B", 2.0}});
    ASSERT_EQ(1, doc.OnOpenDocument(good));
    ASSERT_EQ(0, settings.m_bData32);
    doc.m_nCurProfile = 1;

    const std::string other = testsupport::ScratchDir();
    struct Case {
        const char* name;
        std::string path;
        std::string loaderText;   // the loader's reason, in the same box before the project's
        std::string reason = {};  // the reader's reason, after the project's message
    };
    // A 32-bit first line followed by one without samples fails after the width changed.
    ProfileFiles wide;
    wide.data32 = true;
    ProfileFiles noData;
    noData.data = false;
    WriteProfile(other, "W", wide);
    WriteProfile(other, "X", noData);
    testsupport::WriteFile(other + "/Half.qvx", BaselineProject({{"W", 1.0}, {"X", 2.0}}));
    testsupport::WriteFile(other + "/Junk.qvx", "no project here\r\n");
    std::filesystem::create_directory(other + "/Folder.qvx");
    ASSERT_EQ(0, ::mkfifo((other + "/Pipe.qvx").c_str(), 0644));
    std::string huge = "VERSION:2\r\nNUMBER_OF_PROFILES:0\r\n";
    huge.resize(KQuarvisProject::kMaxFileBytes + 1, '\n');
    testsupport::WriteFile(other + "/Huge.qvx", huge);
    // A header the reader refuses: its box and the project's say why, one after the other.
    ProfileFiles badHeader;
    badHeader.upperCase = false;
    badHeader.headerLines = "STACKS:-3\r\n";
    WriteProfile(other, "H", badHeader);
    testsupport::WriteFile(other + "/Header.qvx", BaselineProject({{"H", 1.0}}));
    // A folder where the second line's samples belong.
    WriteProfile(other, "F1");
    WriteProfile(other, "F2", noData);
    std::filesystem::create_directory(other + "/F2.rd3");
    testsupport::WriteFile(other + "/FolderData.qvx", BaselineProject({{"F1", 1.0}, {"F2", 2.0}}));
    // A number the program needs, followed by more than white space.
    ProfileFiles junkSamples;
    junkSamples.upperCase = false;
    junkSamples.headerLines = "SAMPLES:5x2\r\n";
    WriteProfile(other, "S", junkSamples);
    testsupport::WriteFile(other + "/Samples.qvx", BaselineProject({{"S", 1.0}}));
    const Case cases[] = {
        {"missing", other + "/Missing.qvx", "", "\n" + other + "/Missing.qvx\nNo such file or directory"},
        {"a folder", other + "/Folder.qvx", "", "\n" + other + "/Folder.qvx\nit is a folder, not a file"},
        {"a pipe", other + "/Pipe.qvx", "", "\n" + other + "/Pipe.qvx\nit is a named pipe, not a file"},
        {"not a project", other + "/Junk.qvx", "", "\n" + other + "/Junk.qvx\nline 1: no number that fits for \"VERSION:\""},
        {"fails half way", other + "/Half.qvx",
         "Cannot open data file:\n" + other + "/X.rd7\nNo such file or directory\n\n",
         "\n" + other + "/Half.qvx\nline 13: the profile X cannot be loaded"},
        {"too large", other + "/Huge.qvx", "",
         "\n" + other + "/Huge.qvx\nthe file is too large for a project file (4194305 bytes, at most 4194304)"},
        {"header refused", other + "/Header.qvx",
         "Cannot read header file:\n" + other + "/H.rad\nline 8: stack count -3 out of range\n\n",
         "\n" + other + "/Header.qvx\nline 9: the profile H cannot be loaded"},
        {"samples in a folder", other + "/FolderData.qvx",
         "Cannot open data file:\n" + other + "/F2.rd3\nit is a folder, not a file\n\n",
         "\n" + other + "/FolderData.qvx\nline 13: the profile F2 cannot be loaded"},
        {"samples not a number alone", other + "/Samples.qvx",
         "Cannot read header file:\n" + other + "/S.rad\nline 8: \"SAMPLES:\" is followed by \"5x2\", which is not a "
         "number alone\n\n",
         "\n" + other + "/Samples.qvx\nline 9: the profile S cannot be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        settings.m_strCurDir.clear();
        EXPECT_EQ(0, doc.OnOpenDocument(c.path));
        // One failure, one box.
        const auto& boxes = testsupport::Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(c.loaderText + "Cannot open project file." + c.reason, boxes.back().text);
        EXPECT_EQ("Error", boxes.back().caption);
        EXPECT_EQ(platform::MB_OK | platform::MB_ICONERROR, boxes.back().flags);
        // "CurDir" follows the file even when it fails.
        EXPECT_EQ(other + "/", settings.m_strCurDir);
        EXPECT_EQ(good, doc.GetPathName());
        EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names(0));
        EXPECT_EQ(dir + "/Good", doc.m_pProject->GetPathName());
        EXPECT_EQ(0, settings.m_bData32);
        EXPECT_EQ(1, doc.m_nCurProfile);
        EXPECT_EQ(1, doc.m_bProjectOpen);
    }
}

TEST_F(QuarvisDocTest, SaveWritesTheProjectAndClearsTheModifiedFlag)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}},
                                                  Files(3, "1\t2\t3\tfirst\r\n"));
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    doc.GetMarkerAt(0)->m_strComment = "edited";
    doc.SetModifiedFlag();
    testsupport::QueueAnswer(platform::IDYES);
    EXPECT_EQ(1, doc.SaveModified());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ("HEADER VERSION:100\r\n1\t2\t3\tedited\r\n", testsupport::ReadFile(dir + "/A.MRK"));
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Save changes to the current project?", testsupport::Boxes()[0].text);
    EXPECT_EQ(kCaption, testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION, testsupport::Boxes()[0].flags);
    // Not modified: no question.
    EXPECT_EQ(1, doc.SaveModified());
    EXPECT_EQ(1u, testsupport::Boxes().size());
}

// A baseline without profiles is written back by Save with the points its file gave.
TEST_F(QuarvisDocTest, SaveKeepsTheBaselineOfASetWithoutProfiles)
{
    const std::string empty = "BASELINE:2\r\nSTART_X:1.500        \r\nSTART_Y: 2.000        \r\n"
                              "STOP_X:10.000       \r\nSTOP_Y:-4.000       \r\nNUMBER_OF_PROFILES:0\r\n";
    WriteProfile(dir, "A", Files(3));
    std::string text = BaselineProject({{"A", 1.0}}) + empty;
    text.replace(text.find("NUMBER_OF_BASELINES:1"), 21, "NUMBER_OF_BASELINES:2");
    const std::string path = testsupport::WriteFile(dir + "/Site.qvx", text);
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
    doc.InsertMarker(2, 0, 1, 1);
    ASSERT_TRUE(doc.IsModified());
    ASSERT_EQ(1, doc.OnSaveDocument(path));
    EXPECT_NE(std::string::npos, testsupport::ReadFile(path).find(empty)) << testsupport::ReadFile(path);
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    ASSERT_EQ(1, doc.OnSaveDocument(path));
    EXPECT_NE(std::string::npos, testsupport::ReadFile(path).find(empty)) << testsupport::ReadFile(path);
    ASSERT_NE(nullptr, doc.GetMarkerAt(0));
    EXPECT_EQ(2, doc.GetMarkerAt(0)->m_nType);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// A failed write does not count as saved: the document does not go on as if nothing
// were lost.
TEST_F(QuarvisDocTest, FailedSaveIsReportedAndKeepsTheDocumentModified)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}});
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    // A folder where the project file belongs cannot be replaced (not even by root).
    fs::remove(path);
    fs::create_directory(path);
    doc.SetModifiedFlag();

    EXPECT_EQ(0, doc.OnSaveDocument(path));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(0u, testsupport::Boxes()[0].text.find("The project could not be saved.\n"));
    EXPECT_EQ("Error", testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_OK | platform::MB_ICONERROR, testsupport::Boxes()[0].flags);

    // Yes to the question with a save that fails: the answer is "do not go on".
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    EXPECT_EQ(0, doc.SaveModified());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(2u, testsupport::Boxes().size());

    struct Case {
        int answer, result;
        bool modified;
    };
    for (const Case& c : {Case{platform::IDCANCEL, 0, true}, Case{platform::IDNO, 1, false}}) {
        testsupport::QueueAnswer(c.answer);
        EXPECT_EQ(c.result, doc.SaveModified()) << c.answer;
        EXPECT_EQ(c.modified, doc.IsModified()) << c.answer;
    }
}

TEST_F(QuarvisDocTest, SaveAsInTheSameFolderWritesUnderTheNewName)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}});
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    doc.recent.clear();

    dialogAnswers = {std::nullopt};
    doc.OnFileSaveAs();  // cancelled
    EXPECT_EQ(path, doc.GetPathName());
    EXPECT_TRUE(doc.calls.empty());

    dialogAnswers = {dir + "/copy.qvx"};
    doc.OnFileSaveAs();
    ASSERT_EQ(2u, requests.size());
    EXPECT_TRUE(requests[1].save);
    EXPECT_EQ("qvx", requests[1].defaultExtension);
    EXPECT_EQ(dir + "/Site", requests[1].fileName);
    EXPECT_EQ("", requests[1].filter);
    EXPECT_EQ(platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, requests[1].flags);
    const std::string written = testsupport::ReadFile(dir + "/copy.qvx");
    EXPECT_EQ(0u, written.find("VERSION:1\r\n"));
    EXPECT_NE(std::string::npos, written.find("\r\nA\r\n"));
    // The document, the recent-file list and the next proposal follow the file written.
    EXPECT_EQ(dir + "/copy.qvx", doc.GetPathName());
    EXPECT_EQ(std::vector<std::string>{dir + "/copy.qvx"}, doc.recent);
    EXPECT_EQ(std::vector<std::string>{"title"}, doc.calls);
    EXPECT_TRUE(testsupport::Boxes().empty());
    dialogAnswers = {dir + "/north.field"};
    doc.OnFileSaveAs();
    EXPECT_EQ(dir + "/copy", requests[2].fileName);
    EXPECT_TRUE(fs::exists(dir + "/north.field.qvx"));
    EXPECT_EQ(dir + "/north.field.qvx", doc.GetPathName());

    // A failing Save As keeps the old name.
    fs::create_directory(dir + "/bad.qvx");
    dialogAnswers = {dir + "/bad.qvx"};
    doc.OnFileSaveAs();
    EXPECT_EQ(dir + "/north.field.qvx", doc.GetPathName());
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(0u, testsupport::Boxes()[0].text.find("The project could not be saved."));
}

// Save As under a name the dialog did not ask about: another project's "Other.qvx"
// chosen as "other.qvx" (the dialog looks for the very name), or "north.field", saved
// as "north.field.qvx". The save asks before it replaces that file; No writes nothing,
// Yes replaces it.
TEST_F(QuarvisDocTest, SaveAsAsksBeforeReplacingAProjectFileTheDialogDidNotName)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}});
    const char kOther[] = "VERSION:2\r\nNUMBER_OF_PROFILES:0\r\n";
    const std::string other = testsupport::WriteFile(dir + "/Other.qvx", kOther);
    const std::string field = testsupport::WriteFile(dir + "/north.field.qvx", kOther);
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    struct Case {
        std::string chosen;
        std::string replaced;
    };
    for (const Case& c : {Case{dir + "/other.qvx", other}, Case{dir + "/north.field", field}})
        for (const int answer : {platform::IDNO, platform::IDYES}) {
            SCOPED_TRACE(c.chosen + (answer == platform::IDYES ? ", Yes" : ", No"));
            const std::string before = doc.GetPathName();
            testsupport::ResetBoxes();
            testsupport::QueueAnswer(answer);
            dialogAnswers = {c.chosen};
            doc.OnFileSaveAs();
            EXPECT_EQ(std::vector<std::string>{c.replaced + " already exists. Replace it?"}, BoxTexts());
            if (answer == platform::IDNO) {
                EXPECT_EQ(kOther, testsupport::ReadFile(c.replaced));
                EXPECT_EQ(before, doc.GetPathName());
            } else {
                EXPECT_NE(std::string::npos, testsupport::ReadFile(c.replaced).find("\r\nA\r\n"));
                EXPECT_EQ(c.replaced, doc.GetPathName());
            }
        }
}

// Into another folder the profiles' files go along, after the Project Manager's
// questions; the open project's own files are not touched.
// What opening a profile told (a sample file that is no whole number of traces, a
// marker file too large to read) is told once: a Save As that moves the profiles to
// their copies reads them again without a word.
TEST_F(QuarvisDocTest, SaveAsTellsNoWarningOfOpenAgain)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}, {"B", 2.0}});
    testsupport::WriteFile(dir + "/A.RD3", testsupport::ReadFile(dir + "/A.RD3") + "xy");  // sheared
    std::string huge = "HEADER VERSION:100\r\n";
    huge.resize(KMarkerList::kMaxFileBytes + 1, '\n');
    testsupport::WriteFile(dir + "/B.MRK", huge);
    testsupport::ResetBoxes();
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_NE(std::string::npos, BoxTexts()[0].find("The traces may be shown sheared."));
    EXPECT_NE(std::string::npos, BoxTexts()[0].find("The markers of this profile are not loaded"));

    const std::string target = testsupport::ScratchDir();
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);  // copy the profiles along
    dialogAnswers = {target + "/Moved.qvx"};
    doc.OnFileSaveAs();
    EXPECT_EQ(1u, testsupport::Boxes().size()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(target + "/Moved.qvx", doc.GetPathName());
}

TEST_F(QuarvisDocTest, SaveAsIntoAnotherFolderCopiesTheProfilesOrRefuses)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}, {"B", 2.0}}, Files(3, "1\t2\t3\tm\r\n"));
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    doc.InsertMarker(4, 0, 2, 1);  // unsaved
    const std::string question = "2 of 2 profile(s) are in different location then project folder.\n"
                                 "Do you want to copy them to the project folder?";
    struct Case {
        int answer;
        bool existing;  // B's files are already in the target folder
        int overwrite;
        std::vector<std::string> boxes;
    };
    const Case refusals[] = {
        {platform::IDCANCEL, false, 0, {question}},
        {platform::IDNO, false, 0,
         {question, "The project was not saved under the new name.\nA project's profiles have to lie in its folder."}},
        {platform::IDYES, true, platform::IDNO,
         {question, "Profile B exist in target folder. Do you want to overwrite it?"}},
    };
    for (const Case& c : refusals) {
        const std::string target = testsupport::ScratchDir();
        if (c.existing)
            WriteProfile(target, "B", Files(7));
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(c.answer);
        if (c.overwrite)
            testsupport::QueueAnswer(c.overwrite);
        dialogAnswers = {target + "/moved.qvx"};
        doc.OnFileSaveAs();
        EXPECT_EQ(c.boxes, BoxTexts()) << c.answer;
        EXPECT_EQ(path, doc.GetPathName());
        EXPECT_FALSE(fs::exists(target + "/moved.qvx"));
        EXPECT_FALSE(fs::exists(target + "/A.RD3"));
        if (c.existing)
            EXPECT_NE(std::string::npos, testsupport::ReadFile(target + "/B.RAD").find("LAST TRACE:7\r\n"));
    }

    // Yes, and Yes to overwriting: copies, the project written beside them.
    const std::string target = testsupport::ScratchDir();
    WriteProfile(target, "B", Files(7));
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    testsupport::QueueAnswer(platform::IDYES);
    dialogAnswers = {target + "/moved.qvx"};
    doc.OnFileSaveAs();
    EXPECT_EQ(2u, BoxTexts().size());
    EXPECT_EQ(target + "/moved.qvx", doc.GetPathName());
    EXPECT_TRUE(fs::exists(target + "/moved.qvx"));
    for (const char* file : {"/A.RD3", "/A.RAD", "/B.RD3", "/B.RAD"})
        EXPECT_EQ(testsupport::ReadFile(dir + file), testsupport::ReadFile(target + file)) << file;
    EXPECT_EQ("HEADER VERSION:100\r\n1\t2\t3\tm\r\n", testsupport::ReadFile(dir + "/A.MRK"));
    EXPECT_NE(testsupport::ReadFile(target + "/A.MRK").find("\t1\t4\t"), std::string::npos)
        << "the unsaved marker went to the copy";
    for (int column = 0; column < 2; ++column)
        EXPECT_TRUE(IsSameFolder(GetFolderOfPath(doc.GetCurrentSet()->m_matrix.GetProfile(column)->GetDataPath()),
                                 target));
    EXPECT_EQ(target + "/moved", doc.m_pProject->GetPathName());
}

// A project file naming one profile twice (the same name, the same name in other
// letters as from Windows, or a link to the same files) opens with the profile once, the
// others beside it, and says once which line repeats which. The user's markers go to the
// profile's one marker file and survive Save and reopen; the Save writes the project
// file without the repeated entries (a baseline left without profiles keeps its points),
// and it opens again without a word.
TEST_F(QuarvisDocTest, AProfileNamedTwiceOpensOnceAndSaveWritesItOnce)
{
    struct Block {
        double stopX;
        std::vector<Line> lines;
    };
    // The project file as its writer writes it.
    auto text = [](const std::vector<Block>& blocks) {
        std::string t = platform::Format("VERSION:1\r\nNUMBER_OF_BASELINES:%zu\r\n", blocks.size());
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            t += platform::Format("BASELINE:%zu\r\nSTART_X:%-13.3f\r\nSTART_Y: %-13.3f\r\nSTOP_X:%-13.3f\r\n"
                                  "STOP_Y:%-13.3f\r\nNUMBER_OF_PROFILES:%zu\r\n",
                                  b + 1, 0.0, 0.0, blocks[b].stopX, 0.0, blocks[b].lines.size());
            for (const Line& l : blocks[b].lines)
                t += platform::Format("%s\r\nX_LENGTH:%-13.3f\r\nX_ANGLE:%-13.3f\r\nX_DIST2BASE:%-13.3f\r\n",
                                      l.name.c_str(), l.length, l.angle, l.dist);
        }
        return t;
    };
    struct Case {
        const char* name;
        std::vector<Block> file, saved;
        std::string told;  // the repeated line
        std::vector<std::string> second;  // the profiles of a second baseline
    };
    const Line first{"LINE01", 0.0}, other{"LINE02", 2.0};
    const Case cases[] = {
        {"the same name", {{10, {first, {"LINE01", 1.0}, other}}}, {{10, {first, other}}},
         "line 13: LINE01 (as line 9)"},
        {"another case", {{10, {first, {"line01", 1.0}, other}}}, {{10, {first, other}}},
         "line 13: line01 (as line 9)"},
        {"a link", {{10, {first, other, {"LINK01", 1.0}}}}, {{10, {first, other}}}, "line 17: LINK01 (as line 9)"},
        {"alone on another baseline", {{10, {first, other}}, {20, {{"LINE01", 5.0}}}}, {{10, {first, other}}, {20, {}}},
         "line 23: LINE01 (as line 9)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = testsupport::ScratchDir();
        WriteProfile(folder, "LINE01", Files(3, "1\t1\t1\tthere\r\n"));
        WriteProfile(folder, "LINE02");
        for (const char* ext : {".RAD", ".RD3", ".MRK"})
            fs::create_symlink(folder + "/LINE01" + ext, folder + "/LINK01" + ext);
        const std::string path = testsupport::WriteFile(folder + "/Site.qvx", text(c.file));
        testsupport::ResetBoxes();
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("The project file\n" + path + "\nnames a profile it names already:\n" + c.told +
                      "\nEach profile is shown once, as first named; a save writes the project without the lines "
                      "that repeat it.",
                  BoxTexts()[0]);
        EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
        EXPECT_EQ((std::vector<std::string>{"LINE01", "LINE02"}), Names(0));
        ASSERT_EQ(c.file.size(), doc.m_pProject->m_sets.size());
        if (c.file.size() > 1)
            EXPECT_EQ(c.second, Names(1));

        doc.InsertMarker(4, 0, 2, 1);  // on LINE01
        testsupport::ResetBoxes();
        EXPECT_EQ(1, doc.DoFileSave());
        EXPECT_TRUE(testsupport::Boxes().empty()) << BoxTexts().at(0);
        EXPECT_EQ(text(c.saved), testsupport::ReadFile(path));

        testsupport::ResetBoxes();
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        EXPECT_TRUE(testsupport::Boxes().empty()) << BoxTexts().at(0);
        EXPECT_EQ((std::vector<std::string>{"LINE01", "LINE02"}), Names(0));
        const auto& markers = doc.m_pProject->m_sets[0]->m_matrix.GetProfile(0)->m_markerList.m_markers;
        ASSERT_EQ(2u, markers.size());
        EXPECT_EQ("there", markers[0].m_strComment);
        EXPECT_EQ(4, markers[1].m_nType);
    }
}

// A project that names a profile a second time through links to its files, saved into
// another folder with its profiles copied along: the copy names only the profiles it
// took along, and opens whole, without a word.
TEST_F(QuarvisDocTest, SaveAsElsewhereOfAProfileNamedTwiceThroughALinkOpensWhole)
{
    WriteProfile(dir, "LINE01", Files(3, "1\t1\t1\tthere\r\n"));
    WriteProfile(dir, "LINE02");
    for (const char* ext : {".RAD", ".RD3", ".MRK"})
        fs::create_symlink(dir + "/LINE01" + ext, dir + "/LINK01" + ext);
    const std::string path =
        testsupport::WriteFile(dir + "/Site.qvx", BaselineProject({{"LINE01", 0.0}, {"LINE02", 2.0}, {"LINK01", 1.0}}));
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    ASSERT_EQ(1u, testsupport::Boxes().size());

    const std::string target = testsupport::ScratchDir();
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);  // copy the profiles along
    dialogAnswers = {target + "/Moved.qvx"};
    doc.OnFileSaveAs();
    ASSERT_EQ(target + "/Moved.qvx", doc.GetPathName());
    const std::string moved = testsupport::ReadFile(target + "/Moved.qvx");
    EXPECT_NE(std::string::npos, moved.find("NUMBER_OF_PROFILES:2\r\nLINE01\r\n")) << moved;
    EXPECT_EQ(std::string::npos, moved.find("LINK01")) << moved;
    EXPECT_FALSE(fs::exists(target + "/LINK01.RAD"));

    testsupport::ResetBoxes();
    ASSERT_EQ(1, doc.OnOpenDocument(target + "/Moved.qvx"));
    EXPECT_TRUE(testsupport::Boxes().empty()) << BoxTexts().at(0);
    EXPECT_EQ((std::vector<std::string>{"LINE01", "LINE02"}), Names(0));
    const auto& markers = doc.m_pProject->m_sets[0]->m_matrix.GetProfile(0)->m_markerList.m_markers;
    ASSERT_EQ(1u, markers.size());
    EXPECT_EQ("there", markers[0].m_strComment);
}

// Markers from a newer program version that this one cannot read (told at open).
const char kNewerMarkers[] = "HEADER VERSION:102\r\n1\t2\t3\tfrom a newer program\r\n4\t5\t6\tsecond\r\n";

std::string UnreadQuestion(const std::string& path)
{
    return path + " holds markers this program cannot read. Replace it with the markers of this profile?";
}

// A marker file this program cannot read stays through every Save while the user leaves
// that profile's markers alone. Once the user places a marker there, Save asks before it
// replaces the file (Enter keeps it): No keeps its bytes and the project modified, Yes
// writes the profile's markers. The question comes once per file and Save.
TEST_F(QuarvisDocTest, SaveAsksBeforeReplacingMarkersItCannotRead)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}, {"B", 2.0}});
    const std::string mrk = testsupport::WriteFile(dir + "/A.MRK", kNewerMarkers);
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    ASSERT_EQ(1u, testsupport::Boxes().size());  // told at open
    testsupport::ResetBoxes();
    doc.SetModifiedFlag();
    EXPECT_EQ(1, doc.DoFileSave());
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(kNewerMarkers, testsupport::ReadFile(mrk));

    doc.InsertMarker(4, 0, 2, 1);
    struct Step {
        int answer;  // 0: none queued, the default button
        int saved;
        const char* file;  // A.MRK afterwards; null: as the newer program wrote it
    };
    const Step steps[] = {{platform::IDNO, 0, nullptr}, {0, 0, nullptr}, {platform::IDYES, 1, "\t1\t4\t"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.answer);
        testsupport::ResetBoxes();
        if (step.answer)
            testsupport::QueueAnswer(step.answer);
        EXPECT_EQ(step.saved, doc.DoFileSave());
        ASSERT_EQ(1u, testsupport::Boxes().size()) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(UnreadQuestion(mrk), testsupport::Boxes()[0].text);
        EXPECT_EQ(kCaption, testsupport::Boxes()[0].caption);
        EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2, testsupport::Boxes()[0].flags);
        EXPECT_EQ(step.saved == 0, doc.IsModified());
        const std::string written = testsupport::ReadFile(mrk);
        if (step.file)
            EXPECT_EQ("HEADER VERSION:100\r\n2\t1\t4\t\r\n", written);
        else
            EXPECT_EQ(kNewerMarkers, written);
    }
    // The file holds this program's markers now: no more questions.
    testsupport::ResetBoxes();
    doc.InsertMarker(5, 0, 1, 1);
    EXPECT_EQ(1, doc.DoFileSave());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// Save As into another folder and Add Project copy a marker file this program cannot
// read byte for byte, and the copy is kept by the saves that follow. A marker placed on
// that profile before Save As goes to the copy only after the question.
TEST_F(QuarvisDocTest, CopiedProfilesKeepMarkersItCannotRead)
{
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "a marker placed" : "markers untouched");
        const std::string folder = testsupport::ScratchDir();
        const std::string path = WriteBaselineProject(folder, "Site", {{"A", 1.0}});
        testsupport::WriteFile(folder + "/A.MRK", kNewerMarkers);
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        if (placed)
            doc.InsertMarker(4, 0, 2, 1);
        const std::string target = testsupport::ScratchDir();
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);  // copy the profiles along
        if (placed)
            testsupport::QueueAnswer(platform::IDNO);  // keep the copied markers
        dialogAnswers = {target + "/Moved.qvx"};
        doc.OnFileSaveAs();
        EXPECT_EQ(target + "/Moved.qvx", doc.GetPathName());
        std::vector<std::string> boxes = {
            "1 of 1 profile(s) are in different location then project folder.\nDo you want to copy them to the project "
            "folder?"};
        if (placed)
            boxes.push_back(UnreadQuestion(target + "/A.MRK"));
        EXPECT_EQ(boxes, BoxTexts());
        EXPECT_EQ(kNewerMarkers, testsupport::ReadFile(target + "/A.MRK"));
        EXPECT_EQ(kNewerMarkers, testsupport::ReadFile(folder + "/A.MRK"));

        // Add Project from another folder brings the file along as it is.
        const std::string otherDir = testsupport::ScratchDir();
        const std::string other = WriteBaselineProject(otherDir, "Other", {{"C", 2.0}});
        testsupport::WriteFile(otherDir + "/C.MRK", kNewerMarkers);
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);
        dialogAnswers = {other};
        doc.OnAddProject();
        ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
        const std::string copied = platform::FindPathNoCase(target + "/C.mrk");
        EXPECT_EQ(kNewerMarkers, testsupport::ReadFile(copied));

        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDNO);
        doc.DoFileSave();
        EXPECT_EQ(placed ? std::vector<std::string>{UnreadQuestion(target + "/A.MRK")} : std::vector<std::string>{},
                  BoxTexts());
        for (const std::string& file : {target + "/A.MRK", copied})
            EXPECT_EQ(kNewerMarkers, testsupport::ReadFile(file)) << file;
        EXPECT_EQ(placed, doc.IsModified());
        doc.SetModifiedFlag(false);
    }
}

// Add Project reads the other project without telling its warnings: a marker file there
// that this program cannot read is named once, as the copy in this project's folder, and
// a line the other project names twice is not told as its warning at open but listed
// among the profiles not added, with its own reason.
TEST_F(QuarvisDocTest, AddProjectTellsTheOtherProjectsFilesThroughTheirCopiesAndListsRepeats)
{
    const std::string site = WriteBaselineProject(dir, "Site", {{"A", 1.0}});
    const std::string otherDir = testsupport::ScratchDir();
    WriteProfile(otherDir, "D");
    const std::string other =
        WriteBaselineProject(otherDir, "Other", {{"C", 2.0}, {"D", 3.0}, {"C", 4.0}});
    testsupport::WriteFile(otherDir + "/C.MRK", kNewerMarkers);
    ASSERT_EQ(1, doc.OnOpenDocument(site));

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);  // the overwrite warning
    dialogAnswers = {other};
    doc.OnAddProject();
    ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
    EXPECT_EQ((std::vector<std::string>{"C", "D"}), Names(1));
    const std::string copied = platform::FindPathNoCase(dir + "/C.mrk");
    ASSERT_NE("", copied);
    EXPECT_EQ(kNewerMarkers, testsupport::ReadFile(copied));
    EXPECT_EQ((std::vector<std::string>{
                  CFileWarnDlg::kText,
                  "The markers of this profile are not loaded:\n" + copied +
                      " is a marker file of version 102; this program reads versions 100 and 101\n\n"
                      "These profiles of " + other + " were not added:\nC (named twice in that project)"}),
              BoxTexts());
}

// Closing asks first: Cancel keeps the project open and modified, untouched on disk.
// Closing leaves no navigation pointing into the deleted project.
TEST_F(QuarvisDocTest, CloseAsksCancelKeepsTheProjectAndClosingLeavesNothingToIndex)
{
    const std::string path =
        WriteBaselineProject(dir, "Site", {{"A", 1.0}, {"B", 2.0}}, Files(3, "1\t2\t3\tm\r\n"));
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    doc.m_nCurSet = 0;
    doc.m_nCurProfile = 1;
    doc.m_nFirstVisibleProfile = 1;
    doc.m_pCurMarker = doc.GetMarkerAt(1);
    doc.m_nCurMarker = 1;
    doc.SetModifiedFlag();
    settings.m_bData32 = 0;
    markerList.messages.clear();

    testsupport::QueueAnswer(platform::IDCANCEL);
    EXPECT_EQ(0, doc.OnCloseDocument());
    EXPECT_EQ(std::vector<std::string>{"Save changes to the current project?"}, BoxTexts());
    EXPECT_TRUE(markerList.messages.empty());
    EXPECT_EQ(1, doc.m_bProjectOpen);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(0, settings.m_bData32);
    EXPECT_EQ(doc.GetMarkerAt(1), doc.m_pCurMarker);

    // No: closed without saving.
    testsupport::QueueAnswer(platform::IDNO);
    EXPECT_EQ(1, doc.OnCloseDocument());
    EXPECT_EQ(2u, BoxTexts().size());
    EXPECT_EQ((std::vector<MarkerListProbe::Message>{{UM_FILL_MARKER_LIST, 0, Self()}, {UM_FILL_MARKER_LIST, 0, 0}}),
              markerList.messages);
    EXPECT_EQ(1, settings.m_bData32);
    EXPECT_EQ(0, doc.m_bProjectOpen);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.m_pProject->m_sets.empty());
    EXPECT_EQ(nullptr, doc.m_pCurMarker);
    EXPECT_EQ(-1, doc.m_nCurMarker);
    EXPECT_EQ(nullptr, doc.GetCurrentProfile());
    EXPECT_EQ(nullptr, doc.GetMarkerAt(0));
    EXPECT_EQ(0, doc.GetVisibleProfileCount());
    EXPECT_EQ(0, doc.GetMarkerIndexOffset());
    EXPECT_FALSE(doc.CanEditFilterList());
    doc.EditProfileFilter();
    EXPECT_TRUE(doc.calls.empty());
    // The old files were not written.
    EXPECT_EQ("HEADER VERSION:100\r\n1\t2\t3\tm\r\n", testsupport::ReadFile(dir + "/A.MRK"));
}

TEST_F(QuarvisDocTest, AddProjectAppendsTheSetsAndAlignsOnlyThoseAdded)
{
    ASSERT_EQ(1, doc.OnOpenDocument(WriteBaselineProject(dir, "Site", {{"A", 1.0, 10.0}})));
    const std::string otherDir = testsupport::ScratchDir();
    const std::string other = WriteBaselineProject(otherDir, "Other", {{"C", 2.0, 4.0}, {"D", 1.0, 2.0}});
    doc.m_setOffsets[0] = 99;  // set 0 is not recomputed
    // Indexes a stale view left behind point past the project.
    doc.m_nCurSet = 3;
    doc.m_nCurProfile = 7;
    doc.m_nFirstVisibleProfile = 5;
    markerList.messages.clear();

    testsupport::QueueAnswer(platform::IDYES);
    dialogAnswers = {other};
    doc.OnAddProject();
    const auto& boxes = testsupport::Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("If the radar data files have the same\nname this operation will overwrite \nfiles in the current "
              "project directory.\nContinue?",
              boxes[0].text);
    EXPECT_EQ("Warning", boxes[0].caption);
    ASSERT_EQ(1u, requests.size());
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ("qvx", requests[0].defaultExtension);
    EXPECT_EQ(dir + "/Site", requests[0].fileName);
    EXPECT_EQ("Quarvis project files (*.qvx)|*.qvx|All files (*.*)|*.*||", requests[0].filter);
    EXPECT_EQ(platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, requests[0].flags);

    ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
    EXPECT_EQ((std::vector<std::string>{"D", "C"}), Names(1));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ((std::vector<std::int32_t>{99, 8}), doc.m_setOffsets);
    EXPECT_EQ((std::vector<std::int32_t>{-4, 0}), doc.m_profileOffsets[1]);
    EXPECT_EQ(std::vector<std::string>{"update"}, doc.calls);
    EXPECT_EQ((std::vector<MarkerListProbe::Message>{{UM_FILL_MARKER_LIST, 0, Self()}}), markerList.messages);
    EXPECT_EQ(1, doc.m_nCurSet);
    EXPECT_EQ(0, doc.m_nCurProfile);
    EXPECT_EQ(0, doc.m_nFirstVisibleProfile);
    ASSERT_NE(nullptr, doc.GetCurrentProfile());
}

// File > Add Project of a copy of the open project lying beside it: every profile of the
// copy is the project's own, so nothing is added (no second baseline over the same
// files) and the user is told which profiles were left out. A marker placed before is
// in the marker file after Save, and Save asks nothing.
TEST_F(QuarvisDocTest, AddProjectOfACopyBesideTheProjectAddsNothingAndKeepsThePlacedMarker)
{
    const std::string site =
        WriteBaselineProject(dir, "Site", {{"LINE01", 1.0}, {"LINE02", 2.0}}, Files(3, "1\t2\t0\tfirst day\r\n"));
    const std::string copy = testsupport::WriteFile(dir + "/Copy.qvx", testsupport::ReadFile(site));
    ASSERT_EQ(1, doc.OnOpenDocument(site));
    doc.InsertMarker(3, 0, 2, 1);  // placed, not yet saved
    const std::string placed = projectfixtures::Describe(*doc.m_pProject);
    doc.calls.clear();

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);  // the overwrite warning
    dialogAnswers = {copy};
    doc.OnAddProject();
    ASSERT_EQ(2u, testsupport::Boxes().size()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ("These profiles of " + copy +
                  " were not added:\nLINE01 (the project already holds this profile)\nLINE02 (the project already "
                  "holds this profile)",
              testsupport::Boxes()[1].text);
    EXPECT_EQ(kCaption, testsupport::Boxes()[1].caption);
    EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[1].flags);
    EXPECT_EQ(placed, projectfixtures::Describe(*doc.m_pProject));
    EXPECT_TRUE(doc.calls.empty());

    testsupport::ResetBoxes();
    EXPECT_EQ(1, doc.DoFileSave());
    EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
    AppSettings other;
    KQuarvisProject back(other);
    ASSERT_TRUE(back.Read(site, platform::MessageBoxReporter()));
    ::ApplyToAllProfiles(back, settings.m_nProfOrder != 0);
    EXPECT_EQ(placed, projectfixtures::Describe(back));
}

// File > Add Project from another folder whose profiles have names the open project
// already holds (also in another case, as from Windows) or that files in its folder
// have: after the one general warning, nothing of the open project is replaced and none
// of its profiles is listed twice; for the files of another survey the user is asked
// once per profile, naming its files, and No keeps them as they were and leaves the
// profile out; the user is told which profiles were left out. Saves after it ask about
// no file as changed by another program: this program wrote them all.
TEST_F(QuarvisDocTest, AddProjectFromAnotherFolderAsksPerCollidingProfileAndReplacesNothingOfTheProject)
{
    const std::string site =
        WriteBaselineProject(dir, "Site", {{"LINE01", 1.0}, {"LINE02", 2.0}}, Files(3, "1\t2\t0\tfirst day\r\n"));
    // Files of another survey in the project folder.
    WriteProfile(dir, "LINE05", Files(), 500);
    WriteProfile(dir, "LINE06", Files(), 600);
    const std::string otherDir = testsupport::ScratchDir();
    ProfileFiles lower = Files(3, "4\t5\t0\tsecond day\r\n");
    lower.upperCase = false;
    WriteProfile(otherDir, "line01", lower, 1000);
    for (const char* name : {"LINE05", "LINE06", "LINE07"})
        WriteProfile(otherDir, name, Files(3, "4\t5\t0\tsecond day\r\n"), 2000);
    const std::string other = testsupport::WriteFile(
        otherDir + "/Other.qvx", BaselineProject({{"line01", 1.0}, {"LINE05", 2.0}, {"LINE06", 3.0}, {"LINE07", 4.0}}));
    ASSERT_EQ(1, doc.OnOpenDocument(site));
    const auto before = testsupport::ReadFolder(dir);

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);  // the overwrite warning
    testsupport::QueueAnswer(platform::IDNO);   // LINE05: keep the files there
    testsupport::QueueAnswer(platform::IDYES);  // LINE06: replace them
    dialogAnswers = {other};
    doc.OnAddProject();
    const auto& boxes = testsupport::Boxes();
    ASSERT_EQ(4u, boxes.size()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(CFileWarnDlg::kText, boxes[0].text);
    for (const auto& [index, name] : {std::pair{1, "LINE05"}, std::pair{2, "LINE06"}}) {
        const auto& box = boxes[static_cast<std::size_t>(index)];
        EXPECT_EQ(std::string("The project folder already holds files of the profile ") + name + ":\n" + dir + "/" +
                      name + ".RAD\n" + dir + "/" + name + ".RD3\nReplace them with the files of the added project?",
                  box.text);
        EXPECT_EQ(kCaption, box.caption);
        EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2, box.flags);
    }
    EXPECT_EQ("These profiles of " + other +
                  " were not added:\nline01 (the project already holds this profile)\nLINE05 (its files in the "
                  "project folder were kept)",
              boxes[3].text);

    ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
    EXPECT_EQ((std::vector<std::string>{"LINE01", "LINE02"}), Names(0));
    EXPECT_EQ((std::vector<std::string>{"LINE06", "LINE07"}), Names(1));
    EXPECT_TRUE(doc.IsModified());
    auto after = testsupport::ReadFolder(dir);
    for (const auto& [name, bytes] : before)
        if (name.rfind("LINE06", 0) != 0)
            EXPECT_EQ(bytes, after[name]) << name;
    for (const char* name : {"LINE06.RAD", "LINE06.RD3", "LINE06.MRK"})
        EXPECT_EQ(testsupport::ReadFile(otherDir + "/" + name),
                  testsupport::ReadFile(platform::FindPathNoCase(dir + "/" + name)))
            << name;

    // Saved twice, with a marker placed between: no question about files this program wrote.
    for (int save = 0; save < 2; ++save) {
        testsupport::ResetBoxes();
        doc.InsertMarker(3, 0, 2, 1);
        EXPECT_EQ(1, doc.DoFileSave());
        EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
        EXPECT_FALSE(doc.IsModified());
    }
    AppSettings fresh;
    KQuarvisProject back(fresh);
    ASSERT_TRUE(back.Read(site, platform::MessageBoxReporter()));
    ASSERT_EQ(2u, back.m_sets.size());
    EXPECT_EQ(2, back.m_sets[0]->m_matrix.GetCount());
    EXPECT_EQ(2, back.m_sets[1]->m_matrix.GetCount());
}

// Profiles whose sample files take two pieces to copy.
ProfileFiles TwoPieces()
{
    ProfileFiles f;
    f.samples = 512;
    f.traces = static_cast<int>(platform::kCopyPieceBytes / 1024) + 10;
    return f;
}

// Save As into another folder and Add Project from one copy under the progress dialog,
// which hears of every piece; Cancel, whenever pressed, leaves no file of the copy behind
// and the project as it was. Without Cancel the copy completes.
TEST_F(QuarvisDocTest, CopiesReportTheirProgressAndCancelTakesThemBack)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}, {"B", 2.0}}, TwoPieces());
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    const std::string otherDir = testsupport::ScratchDir();
    const std::string other = WriteBaselineProject(otherDir, "Other", {{"C", 1.0}, {"D", 2.0}}, TwoPieces());
    const auto own = testsupport::ReadFolder(dir);
    const std::size_t dataBytes = own.at("A.RD3").size();
    int pieces = 0;
    int stopAt = 0;  // 0: never
    std::map<std::string, std::vector<std::uint64_t>> seen;  // copied bytes reported, by target name
    platform::SetCopyProgressResponder([&](const platform::CopyProgress& p) {
        seen[fs::path(p.target).filename().string()].push_back(p.copied);
        return ++pieces != stopAt;
    });
    auto dataPaths = [&] {
        std::vector<std::string> paths;
        for (const auto& set : doc.m_pProject->m_sets)
            for (int c = 0; c < set->m_matrix.GetCount(); ++c)
                paths.push_back(set->m_matrix.GetProfile(c)->GetDataPath());
        return paths;
    };
    const std::vector<std::string> placed = dataPaths();

    // A: header, samples (two pieces); B: the same. Cancel at the first piece, amid A's
    // samples, at B's header and at B's last piece.
    for (const int stop : {1, 2, 4, 6}) {
        SCOPED_TRACE(platform::Format("Save As, Cancel at piece %d", stop));
        const std::string target = testsupport::ScratchDir();
        pieces = 0;
        stopAt = stop;
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);  // copy the profiles along
        dialogAnswers = {target + "/Moved.qvx"};
        doc.OnFileSaveAs();
        EXPECT_EQ(stop, pieces);
        EXPECT_EQ(1u, testsupport::Boxes().size()) << "no box after Cancel";
        EXPECT_TRUE(fs::is_empty(target));
        EXPECT_EQ(path, doc.GetPathName());
        EXPECT_EQ(placed, dataPaths());
        EXPECT_FALSE(doc.IsModified());
    }

    for (const int stop : {1, 3, 6}) {
        SCOPED_TRACE(platform::Format("Add Project, Cancel at piece %d", stop));
        pieces = 0;
        stopAt = stop;
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);  // the overwrite warning
        dialogAnswers = {other};
        doc.OnAddProject();
        EXPECT_EQ(stop, pieces);
        EXPECT_EQ(1u, testsupport::Boxes().size()) << "no box after Cancel";
        EXPECT_EQ(own, testsupport::ReadFolder(dir));
        EXPECT_EQ(placed, dataPaths());
        EXPECT_FALSE(doc.IsModified());
    }

    // Not cancelled: every file reported piece by piece up to its size.
    stopAt = 0;
    seen.clear();
    testsupport::QueueAnswer(platform::IDYES);
    dialogAnswers = {other};
    doc.OnAddProject();
    EXPECT_EQ(2u, doc.m_pProject->m_sets.size());
    EXPECT_EQ((std::vector<std::uint64_t>{platform::kCopyPieceBytes, dataBytes}), seen["D.RD3"]);
    EXPECT_EQ(1u, seen["C.RAD"].size());
    const std::string target = testsupport::ScratchDir();
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    dialogAnswers = {target + "/Moved.qvx"};
    doc.OnFileSaveAs();
    EXPECT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(target + "/Moved.qvx", doc.GetPathName());
    EXPECT_EQ((std::vector<std::uint64_t>{platform::kCopyPieceBytes, dataBytes}), seen["B.RD3"]);
}

// Another survey's LINE06 lies where the copies go, and the user lets it be replaced.
// Then the copying stops: Cancel amid LINE06's samples, the disk full there (and Cancel
// in the box that tells it), or, once every copy is made, a file that may not be
// replaced (the project file Save As writes, or LINE06's header that another program
// marked read-only meanwhile). Every file of that folder is as it was, byte for byte:
// the new ones gone, LINE06's back. Save As into another folder; Add Project into this
// one, where a full disk leaves only LINE06 out.
TEST_F(QuarvisDocTest, CopiesThatStopLeaveTheFilesTheUserLetThemReplace)
{
    enum class Stop { Cancel, DiskFull, ReadOnly };
    struct Case {
        const char* name;
        bool saveAs;  // else Add Project
        Stop stop;
        std::string told;  // the last box, after the questions; "@" stands for the folder
    };
    const Case cases[] = {
        {"Save As, Cancel", true, Stop::Cancel, ""},
        {"Save As, a full disk", true, Stop::DiskFull,
         "Failed to copy profile LINE06.\ncannot write @/LINE06.RD3: No space left on device"},
        {"Save As, the project file read-only", true, Stop::ReadOnly,
         "Cannot write the file @/Moved.qvx\nThe file is read-only."},
        {"Add Project, Cancel", false, Stop::Cancel, ""},
        {"Add Project, a full disk", false, Stop::DiskFull, "Cannot copy *.RD3 or *.RAD file."},
        {"Add Project, LINE06's header read-only", false, Stop::ReadOnly,
         "Cannot copy *.RD3 or *.RAD file.\n@/LINE06.RAD: The file is read-only."},
    };
    ProfileFiles stray = Files(3, "9\t9\t9\tanother survey\r\n");
    stray.site = "another survey";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string own = testsupport::ScratchDir();
        const std::string other = testsupport::ScratchDir();
        // Save As copies this project's LINE06 into `other`; Add Project copies the other
        // project's LINE06 into `own`.
        const std::vector<Line> lines =
            c.saveAs ? std::vector<Line>{{"LINE01", 1.0}, {"LINE06", 2.0}} : std::vector<Line>{{"LINE01", 1.0}};
        const std::string site = WriteBaselineProject(own, "Site", lines, TwoPieces());
        const std::string added =
            c.saveAs ? std::string()
                     : WriteBaselineProject(other, "Other", {{"LINE06", 1.0}, {"LINE07", 2.0}}, TwoPieces());
        const std::string folder = c.saveAs ? other : own;
        WriteProfile(folder, "LINE06", stray, 60);
        if (c.saveAs && c.stop == Stop::ReadOnly)
            ASSERT_EQ(0, ::chmod(testsupport::WriteFile(other + "/Moved.qvx", "the user's project").c_str(), 0444));
        ASSERT_EQ(1, doc.OnOpenDocument(site));
        const auto before = testsupport::ReadFolder(folder);
        const std::string described = projectfixtures::Describe(*doc.m_pProject);

        platform::SetCopyProgressResponder([&](const platform::CopyProgress& p) {
            const bool amidLine06 = p.target.ends_with("/LINE06.RD3") && p.copied < p.size;
            if (c.stop == Stop::ReadOnly && p.target.ends_with("/LINE07.RD3"))
                ::chmod((own + "/LINE06.RAD").c_str(), 0444);
            return !(c.stop == Stop::Cancel && amidLine06);
        });
        platform::SetWriteFaultHook([&](const std::string& path, std::uint64_t written) {
            return c.stop == Stop::DiskFull && path.ends_with("/LINE06.RD3") && written > 0 ? ENOSPC : 0;
        });
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);  // copy the profiles along; Add Project's warning
        testsupport::QueueAnswer(platform::IDYES);  // LINE06 there may be replaced
        testsupport::QueueAnswer(platform::IDCANCEL);
        if (c.saveAs) {
            dialogAnswers = {other + "/Moved.qvx"};
            doc.OnFileSaveAs();
        } else {
            dialogAnswers = {added};
            doc.OnAddProject();
        }
        platform::SetWriteFaultHook({});
        platform::SetCopyProgressResponder({});
        ::chmod((own + "/LINE06.RAD").c_str(), 0644);

        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(c.told.empty() ? 2u : 3u, boxes.size()) << ::testing::PrintToString(boxes);
        std::string told = c.told;
        if (const std::size_t at = told.find('@'); at != std::string::npos)
            told.replace(at, 1, folder);
        if (!told.empty())
            EXPECT_EQ(told, boxes.back());
        auto after = testsupport::ReadFolder(folder);
        if (!c.saveAs && c.stop == Stop::DiskFull) {
            // LINE07 was added, and only LINE07.
            EXPECT_EQ((std::vector<std::string>{"LINE07"}), Names(1));
            EXPECT_EQ(1u, after.erase("LINE07.RAD"));
            EXPECT_EQ(1u, after.erase("LINE07.RD3"));
        } else {
            EXPECT_EQ(described, projectfixtures::Describe(*doc.m_pProject));
            EXPECT_EQ(site, doc.GetPathName());
        }
        EXPECT_EQ(before, after);
    }
}

TEST_F(QuarvisDocTest, AddProjectRefusals)
{
    const std::string own = WriteBaselineProject(dir, "Site", {{"A", 1.0}});
    ASSERT_EQ(1, doc.OnOpenDocument(own));
    const std::string otherDir = testsupport::ScratchDir();
    WriteProfile(otherDir, "G", Files(3, "", projectfixtures::Fix(1, 52.0, 13.0, 1.0)));
    const std::string gps = testsupport::WriteFile(otherDir + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");

    struct Case {
        const char* name;
        int warnAnswer;
        std::optional<std::string> chosen;
        std::vector<std::string> boxes;  // after the warning
        std::size_t dialogs;
    };
    const Case cases[] = {
        {"warning answered No", platform::IDNO, own, {}, 0},
        {"dialog cancelled", platform::IDYES, std::nullopt, {}, 1},
        {"own file", platform::IDYES, own, {"It is not possible to add a project to itself."}, 1},
        {"own file spelled otherwise", platform::IDYES, dir + "/./Site.qvx",
         {"It is not possible to add a project to itself."}, 1},
        {"other version", platform::IDYES, gps,
         {"It is not possible to combine projects of different types (version numbers)."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        requests.clear();
        testsupport::QueueAnswer(c.warnAnswer);
        dialogAnswers = {c.chosen};
        doc.OnAddProject();
        std::vector<std::string> texts = BoxTexts();
        ASSERT_FALSE(texts.empty());
        texts.erase(texts.begin());
        EXPECT_EQ(c.boxes, texts);
        for (std::size_t i = 1; i < testsupport::Boxes().size(); ++i) {
            EXPECT_EQ(kCaption, testsupport::Boxes()[i].caption);
            EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[i].flags);
        }
        EXPECT_EQ(c.dialogs, requests.size());
        EXPECT_EQ(1u, doc.m_pProject->m_sets.size());
        EXPECT_FALSE(doc.IsModified());
    }
}

// A project file too large to be one is refused with its reason before it is read,
// rather than met as a project of another version.
TEST_F(QuarvisDocTest, AddProjectRefusesAFileTooLargeToBeAProject)
{
    ASSERT_EQ(1, doc.OnOpenDocument(WriteBaselineProject(dir, "Site", {{"A", 1.0}})));
    std::string huge = "VERSION:1\r\nNUMBER_OF_BASELINES:0\r\n";
    huge.resize(KKeyValueFile::kMaxFileBytes + 1, '\n');
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/Huge.qvx", huge);
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    dialogAnswers = {path};
    doc.OnAddProject();
    ASSERT_EQ(2u, testsupport::Boxes().size());
    EXPECT_EQ("Cannot open project file.\n" + path + " is too large (4194305 bytes)", testsupport::Boxes()[1].text);
    EXPECT_EQ("Error", testsupport::Boxes()[1].caption);
    EXPECT_EQ(1u, doc.m_pProject->m_sets.size());
    EXPECT_FALSE(doc.IsModified());
}

// A project of channel pairs in `folder`, of the one line `line`; returns its file.
std::string PairProject(const std::string& folder, const std::string& name, const std::string& line)
{
    WriteProfile(folder, line + "_1");
    WriteProfile(folder, line + "_2");
    return testsupport::WriteFile(folder + "/" + name + ".qvx",
                                  "VERSION:3\r\nCHANNELS:2\r\n" + BaselineProject({{line, 1.0}}).substr(11));
}

// A merge of channel pairs writes the project at once; a failed write does not pass
// unseen.
TEST_F(QuarvisDocTest, PairMergeThatCannotWriteIsReportedAndLeavesTheProjectModified)
{
    const std::string own = PairProject(dir, "Site", "L");
    ASSERT_EQ(1, doc.OnOpenDocument(own));
    ASSERT_EQ(3, doc.m_pProject->m_nVersion);
    const std::string other = PairProject(testsupport::ScratchDir(), "Other", "M");
    fs::remove(own);
    fs::create_directory(own);  // the project file can no longer be replaced

    testsupport::QueueAnswer(platform::IDYES);
    dialogAnswers = {other};
    doc.OnAddProject();
    ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(2u, testsupport::Boxes().size());
    EXPECT_EQ(0u, testsupport::Boxes()[1].text.find("The project could not be saved.\n"));
    EXPECT_EQ("Error", testsupport::Boxes()[1].caption);
    EXPECT_EQ(2u, doc.m_profileOffsets.size());
}

// A merge of channel pairs writes the project as Save does, and asks as Save asks
// before it replaces a file another program changed since the project was opened: No
// keeps that file as the other program left it, Yes replaces it. The project stays
// modified either way.
TEST_F(QuarvisDocTest, PairMergeAsksBeforeReplacingWhatAnotherProgramChanged)
{
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer == platform::IDNO ? "No" : "Yes");
        const std::string folder = testsupport::ScratchDir();
        const std::string own = PairProject(folder, "Site", "L");
        ASSERT_EQ(1, doc.OnOpenDocument(own));
        const std::string other = PairProject(testsupport::ScratchDir(), "Other", "M");
        // Another program saves the project with a line of its own.
        WriteProfile(folder, "T_1");
        WriteProfile(folder, "T_2");
        const std::string theirs =
            "VERSION:3\r\nCHANNELS:2\r\n" + BaselineProject({{"L", 1.0}, {"T", 2.0}}).substr(11);
        testsupport::WriteFile(own, theirs);

        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);  // the overwrite warning
        testsupport::QueueAnswer(answer);
        dialogAnswers = {other};
        doc.OnAddProject();
        ASSERT_EQ(2u, testsupport::Boxes().size()) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(own + " was changed by another program since it was opened. Replace it?",
                  testsupport::Boxes()[1].text);
        EXPECT_EQ(kCaption, testsupport::Boxes()[1].caption);
        EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2, testsupport::Boxes()[1].flags);
        ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
        EXPECT_TRUE(doc.IsModified());
        const std::string written = testsupport::ReadFile(own);
        if (answer == platform::IDNO) {
            EXPECT_EQ(theirs, written);
        } else {
            EXPECT_NE(std::string::npos, written.find("NUMBER_OF_BASELINES:2\r\n"));
            EXPECT_EQ(std::string::npos, written.find("\r\nT\r\n"));
        }
        doc.SetModifiedFlag(false);
    }
}

// The two channels of a line carry the same markers. Where Save keeps one channel's
// marker file as it is (No to the question about another program's change, or about
// markers this program cannot read), it keeps the other channel's too, without asking
// about it: the two files never end up with different markers. Yes writes both alike.
TEST_F(QuarvisDocTest, AKeptMarkerFileKeepsItsOtherChannelToo)
{
    const std::string ours = "HEADER VERSION:100\r\n1\t2\t0\tfirst\r\n";
    const std::string theirs = "HEADER VERSION:100\r\n7\t3\t0\ttheirs\r\n";
    struct Case {
        const char* name;
        std::string first, second;  // the channels' marker files at open; empty: none
        bool firstChanged, secondChanged;  // another program writes `theirs` there meanwhile
        int asked;  // the channel (1 or 2) of the file asked about
        bool unread;  // asked because this program cannot read it
    };
    const Case cases[] = {
        {"first channel's file changed", ours, ours, true, false, 1, false},
        {"second channel's file changed", ours, ours, false, true, 2, false},
        {"both changed", ours, ours, true, true, 1, false},
        {"first channel's file unreadable", kNewerMarkers, "", false, false, 1, true},
        // The marker placed on the first channel goes to the second only after the question.
        {"second channel's file unreadable", ours, kNewerMarkers, false, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = testsupport::ScratchDir();
        const std::string own = PairProject(folder, "Site", "L");
        const std::string files[] = {folder + "/L_1.MRK", folder + "/L_2.MRK"};
        if (!c.first.empty())
            testsupport::WriteFile(files[0], c.first);
        if (!c.second.empty())
            testsupport::WriteFile(files[1], c.second);
        ASSERT_EQ(1, doc.OnOpenDocument(own));
        doc.InsertMarker(4, 0, 2, 1);
        if (c.firstChanged)
            testsupport::WriteFile(files[0], theirs);
        if (c.secondChanged)
            testsupport::WriteFile(files[1], theirs);
        std::map<std::string, std::string> before;
        for (const std::string& file : files)
            before[file] = testsupport::ReadFile(file);

        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDNO);
        EXPECT_EQ(0, doc.DoFileSave());
        const std::string asked = files[c.asked - 1];
        ASSERT_EQ(1u, testsupport::Boxes().size()) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(c.unread ? UnreadQuestion(asked)
                           : asked + " was changed by another program since it was opened. Replace it?",
                  BoxTexts()[0]);
        for (const std::string& file : files)
            EXPECT_EQ(before[file], testsupport::ReadFile(file)) << file;
        if (c.second.empty())
            EXPECT_EQ("", platform::FindPathNoCase(folder + "/L_2.mrk"));
        EXPECT_TRUE(doc.IsModified());

        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDYES);
        testsupport::QueueAnswer(platform::IDYES);
        EXPECT_EQ(1, doc.DoFileSave());
        const std::string first = testsupport::ReadFile(files[0]);
        EXPECT_NE(std::string::npos, first.find("\t1\t4\t"));
        EXPECT_EQ(first, testsupport::ReadFile(platform::FindPathNoCase(folder + "/L_2.mrk")));
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(QuarvisDocTest, NewProjectProposesTheNextNumberAndOpensWhatTheManagerBuilt)
{
    // Empty "CurDir": the documents folder's "qvx projects".
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString() + "/qvx projects/";
    EXPECT_EQ(documents + "Project" + std::to_string(NextFreeFileNumber(documents, "Project", ".qvx")),
              doc.ProposeNewProjectPath());
    EXPECT_EQ(documents, settings.m_strCurDir);

    WriteProfile(dir, "L1");
    WriteProfile(dir, "L2");
    testsupport::WriteFile(dir + "/Project4.qvx", "");
    settings.m_strCurDir = dir + "/";
    doc.managerAnswer = platform::IDCANCEL;
    EXPECT_EQ(0, doc.OnNewDocument());
    EXPECT_EQ(0, doc.m_bProjectOpen);
    EXPECT_EQ(std::vector<std::string>{"manager 0 " + dir + "/Project5"}, doc.calls);

    // What the manager builds: two lines, in the wrong order.
    doc.managerAnswer = platform::IDOK;
    auto set = std::make_unique<KRadarProfileSet>(settings, 1);
    ASSERT_TRUE(set->AddBaseLineProfile(dir + "/L1", {0, 0, 0}, {10, 0, 0}, 0, 270, 1.0, platform::MessageBoxReporter()));
    ASSERT_TRUE(set->AddBaseLineProfile(dir + "/L2", {0, 0, 0}, {10, 0, 0}, 0, 270, 2.0, platform::MessageBoxReporter()));
    doc.m_pProject->m_sets.push_back(std::move(set));
    settings.m_nProfOrder = 1;
    EXPECT_EQ(1, doc.OnNewDocument());
    EXPECT_EQ(1, doc.m_bProjectOpen);
    EXPECT_TRUE(doc.IsModified());
    // The new project's folder, never an empty one.
    EXPECT_EQ(dir + "/", settings.m_strCurDir);
    EXPECT_EQ((std::vector<std::string>{"L2", "L1"}), Names(0));
    EXPECT_EQ(1u, doc.m_profileOffsets.size());
}

TEST_F(QuarvisDocTest, ProjectManagerSwitchesAndFilterEditingTellTheViews)
{
    ASSERT_EQ(1, doc.OnOpenDocument(WriteBaselineProject(dir, "Site", {{"A", 1.0}, {"B", 2.0}})));
    const std::string project = doc.m_pProject->GetPathName();
    struct Case {
        const char* name;
        void (CQuarvisDoc::*command)();
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"filters", &CQuarvisDoc::OnToggleFilters, {"filters", "reload"}},
        {"surface markers", &CQuarvisDoc::OnToggleSurfaceMarkers, {"surface", "reload"}},
        {"migration", &CQuarvisDoc::OnMigration, {"profile view"}},
        {"manager cancelled", &CQuarvisDoc::OnProjectManager, {"manager 1 " + project, "reload", "map"}},
    };
    for (const Case& c : cases) {
        doc.calls.clear();
        (doc.*c.command)();
        EXPECT_EQ(c.calls, doc.calls) << c.name;
    }
    EXPECT_EQ(1, doc.m_bMigration);
    doc.OnMigration();
    EXPECT_EQ(0, doc.m_bMigration);

    doc.calls.clear();
    doc.managerAnswer = platform::IDOK;
    doc.managerBackup = dir + "/.~Site.qvx.qvtmp-1-0123456789abcdef-01234567-Ab12Cd";
    markerList.messages.clear();
    doc.OnProjectManager();
    EXPECT_EQ((std::vector<std::string>{"manager 1 " + project, "title", "reload", "map"}), doc.calls);
    EXPECT_EQ(dir + "/", settings.m_strCurDir);
    EXPECT_EQ(1u, markerList.messages.size());

    // Filter edits: only an accepted edit modifies the project.
    for (bool changed : {false, true}) {
        doc.calls.clear();
        doc.filtersChanged = changed;
        doc.m_nCurProfile = 1;
        ASSERT_TRUE(doc.CanEditFilterList());
        doc.EditProfileFilter();
        EXPECT_EQ((changed ? std::vector<std::string>{"edit filters", "reload"}
                           : std::vector<std::string>{"edit filters"}),
                  doc.calls);
        EXPECT_EQ(changed, doc.IsModified());
    }
    // A profile index past the set edits nothing.
    doc.calls.clear();
    doc.m_nCurProfile = 2;
    doc.EditProfileFilter();
    EXPECT_TRUE(doc.calls.empty());

    EXPECT_TRUE(doc.CanConvertBaseLineToGPS());
    for (int version : {2, 3, 4}) {
        doc.m_pProject->m_nVersion = version;
        EXPECT_FALSE(doc.CanConvertBaseLineToGPS()) << version;
    }
}

TEST_F(QuarvisDocTest, CurrentMarkerKeepsItsRowThroughAReorder)
{
    const std::string path = WriteBaselineProject(dir, "Site", {{"A", 1.0}, {"B", 2.0}});
    WriteProfile(dir, "A", Files(3, "1\t1\t0\ta0\r\n2\t2\t0\ta1\r\n"));
    WriteProfile(dir, "B", Files(3, "3\t3\t0\tb0\r\n"));
    ASSERT_EQ(1, doc.OnOpenDocument(path));
    KMarker* b0 = doc.GetMarkerAt(2);
    ASSERT_EQ("b0", b0->m_strComment);
    doc.m_pCurMarker = b0;
    doc.m_nCurMarker = 2;

    doc.ApplyToAllProfiles(1);
    ASSERT_EQ(1, doc.ComputeProfileOffsets(0));
    EXPECT_EQ(0, doc.m_nCurMarker);
    EXPECT_EQ(b0, doc.GetMarkerAt(0));
    EXPECT_EQ(2, doc.GetMarkerIndex(doc.GetMarkerAt(2)));
    doc.m_nCurSet = 0;
    doc.m_nFirstVisibleProfile = 1;
    EXPECT_EQ(1, doc.GetMarkerIndexOffset());
    EXPECT_EQ(1, doc.GetVisibleProfileCount());
}

TEST_F(QuarvisDocTest, DestructionEmptiesTheMarkerList)
{
    MarkerListProbe probe;
    {
        CQuarvisDoc other(settings);
        other.m_pMarkerList = &probe;
    }
    EXPECT_EQ((std::vector<MarkerListProbe::Message>{{UM_FILL_MARKER_LIST, 0, 0}}), probe.messages);
}

}  // namespace
