// Survey files as other editors and systems leave them: a UTF-8 byte-order mark at the
// start (Windows editors write one) or CR alone at each line end (old Macintosh tools).
// The program opens them as the files they are, and Save writes its own way: CR LF,
// no mark.

#include "app/document/quarvisdoc.h"
#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"
#include "app/shell/quarvisapp.h"

#include "model/filterlist.h"
#include "model/quarvisproject.h"

#include "../../model/projectfixtures.h"
#include "../appfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kMark[] = "\xEF\xBB\xBF";
const char kFilters[] = "FILTER:1\r\nSTART:3\r\nEND:9\r\n";

enum class Form { Mark, CrOnly, MarkAndCrOnly };

std::string Reform(std::string text, Form form)
{
    if (form != Form::Mark) {
        std::string cr;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                cr += text[i] == '\n' ? '\r' : text[i];
        text = cr;
    }
    return form == Form::CrOnly ? text : kMark + text;
}

const char* Name(Form form)
{
    return form == Form::Mark ? "byte-order mark" : form == Form::CrOnly ? "CR alone" : "mark and CR alone";
}

// A baseline project of two lines (markers in the first) and a GPS project of one line,
// each in its own folder with a filter list; returns the two project files.
std::vector<std::string> WriteSites(const std::string& dir)
{
    const std::string baseline = dir + "/baseline";
    const std::string gps = dir + "/gps";
    fs::create_directories(baseline);
    fs::create_directories(gps);
    projectfixtures::ProfileFiles files;
    files.markers = "1\t2\t3\tfirst\r\n0\t1\t5\tsecond one\r\n";
    files.headerLines = "COMMENT:  two blanks\r\nTIME INTERVAL:0.25\r\n";
    projectfixtures::WriteProfile(baseline, "LINE01", files, 1);
    files.markers.clear();
    projectfixtures::WriteProfile(baseline, "LINE02", files, 9);
    files.coordinates = projectfixtures::Fix(1, 52.5, 13.25, 30.0) + projectfixtures::Fix(3, 52.75, 13.5, 31.5);
    files.markers = "2\t1\t0\tgps\r\n";
    projectfixtures::WriteProfile(gps, "G1", files, 5);
    for (const std::string& folder : {baseline, gps})
        testsupport::WriteFile(folder + "/filters.dat", kFilters);
    return {testsupport::WriteFile(baseline + "/Site.qvx",
                                   "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                                   "START_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
                                   "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n"
                                   "LINE02\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n"),
            testsupport::WriteFile(gps + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG1\r\n")};
}

// What an open project shows: its profiles, markers, fixes and filters.
std::string Shown(const CQuarvisDoc& doc)
{
    return projectfixtures::Describe(*doc.m_pProject) + "filters:\n" + g_filterList.GetDefinitionText().value_or("?");
}

class EditorFilesTest : public appfixtures::ProgramTest {
protected:
    // Opens both sites plain, rewrites their files that end in `suffix` in `form`, then
    // opens, edits, saves and reopens each.
    void OpenEditSaveReopen(const std::string& suffix, Form form);
};

void EditorFilesTest::OpenEditSaveReopen(const std::string& suffix, Form form)
{
    const std::string dir = testsupport::ScratchDir();
    const std::vector<std::string> sites = WriteSites(dir);
    std::vector<std::string> plain;
    for (const std::string& site : sites) {
        CQuarvisDoc* doc = app->OpenDocumentFile(site);
        ASSERT_NE(doc, nullptr);
        plain.push_back(Shown(*doc));
    }
    ASSERT_NE(std::string::npos, plain[0].find("marker 0 1 5 'second one'"));
    ASSERT_NE(std::string::npos, plain[1].find("fix 3 52.750000000 13.500000000 31.50"));
    ASSERT_NE(std::string::npos, plain[0].find(kFilters));
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string path = entry.path().string();
        if (entry.is_regular_file() && path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), std::string::npos, suffix) == 0)
            testsupport::WriteFile(path, Reform(testsupport::ReadFile(path), form));
    }
    testsupport::ResetBoxes();
    for (std::size_t s = 0; s < sites.size(); ++s) {
        SCOPED_TRACE(sites[s]);
        const std::string folder = fs::path(sites[s]).parent_path().string();
        CQuarvisDoc* doc = app->OpenDocumentFile(sites[s]);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(testsupport::Boxes().empty()) << testsupport::Boxes().front().text;
        EXPECT_EQ(plain[s], Shown(*doc));
        const std::string filters = testsupport::ReadFile(folder + "/filters.dat");
        doc->InsertMarker(7, 0, 2, 3);
        frame->GetAction(ID_FILE_SAVE)->trigger();
        EXPECT_FALSE(doc->IsModified());
        const std::string saved = Shown(*doc);
        ASSERT_NE(std::string::npos, saved.find("marker 2 3 7 ''"));
        const std::string bytes = testsupport::ReadFile(sites[s]);
        EXPECT_NE(0u, bytes.rfind(kMark, 0));
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
        EXPECT_EQ(std::string::npos, bytes.find("\r\r"));
        // The filters were not changed: their file stays as the editor wrote it.
        EXPECT_EQ(filters, testsupport::ReadFile(folder + "/filters.dat"));
        const std::string markers = testsupport::ReadFile(folder + (s == 0 ? "/LINE01.MRK" : "/G1.MRK"));
        EXPECT_EQ(0u, markers.rfind("HEADER VERSION:100\r\n", 0));
        EXPECT_NE(std::string::npos, markers.find("2\t3\t7\t\r\n"));
        doc = app->OpenDocumentFile(sites[s]);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(saved, Shown(*doc));
        EXPECT_TRUE(testsupport::Boxes().empty());
    }
}

// Each format in each form, alone: the project opens without a word, shows what the
// plain files show, and a marker placed and saved is there after reopening, in files
// written with CR LF and no mark.
TEST_F(EditorFilesTest, FilesWithAByteOrderMarkOrCrLineEndsOpenAsTheSameProject)
{
    for (const char* suffix : {".qvx", ".RAD", ".MRK", ".COR", "filters.dat"})
        for (const Form form : {Form::Mark, Form::CrOnly, Form::MarkAndCrOnly}) {
            SCOPED_TRACE(std::string(suffix) + ", " + Name(form));
            OpenEditSaveReopen(suffix, form);
        }
}

}  // namespace
