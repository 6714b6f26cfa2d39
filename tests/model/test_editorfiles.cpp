// The model's readers on files from other editors and systems: a UTF-8 byte-order mark at
// the start, or CR alone at each line end. What a reader reports names the same line as
// for the plain file, and what the program writes back has CR LF and no mark.

#include "model/appsettings.h"
#include "model/filterlist.h"
#include "model/headerinfo.h"
#include "model/markerlist.h"
#include "model/projectheader.h"
#include "model/quarvisproject.h"

#include "platform/core/messagebox.h"
#include "projectfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";

struct Form {
    const char* name;
    bool mark;
    bool crOnly;
};
const Form kForms[] = {{"plain", false, false}, {"mark", true, false}, {"CR alone", false, true},
                       {"mark and CR alone", true, true}};

// `text`, written with CR LF, in the given form.
std::string Reform(const std::string& text, const Form& form)
{
    std::string out = form.mark ? kMark : "";
    for (const char c : text)
        if (!(form.crOnly && c == '\n'))
            out += c;
    return out;
}

// A refusal or a left-out entry names the line of the file at fault; a mark before the
// first line and CR line ends change no line number.
TEST(EditorFiles, ReportedLinesAreTheFilesLines)
{
    const std::string profile = "SAMPLES:4\r\nLAST TRACE:3\r\n";
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"project number", "Site.qvx",
         "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: north\r\n",
         "line 5: no number that fits for \"START_Y:\""},
        {"project profile", "Site.qvx",
         "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\nSTOP_X:10.000\r\n"
         "STOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\n\r\n\r\nMISSING\r\nX_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n",
         "line 11: the profile MISSING cannot be loaded"},
        {"first line", "Site.qvx", "VERSION:7\r\n", "line 1: project version 7 is not one of 1 to 4"},
        {"header", "LINE.rad", "SAMPLES:4\r\n\r\nSITE:x\r\nSTACKS:-3\r\n", "line 4: stack count -3 out of range"},
        {"header first line", "LINE.rad", "SAMPLES:0\r\n", "line 1: samples per trace 0 out of range 1 to 65536"},
        {"filter list", "filters.dat", "FILTER:1\r\nSTART:3\r\nEND:9\r\n\r\nFILTER:2\r\nSTART:1\r\n",
         "line 5: filter 2 of the list (FILTER:2) is not whole: its settings are cut off or not numbers"},
    };
    for (const Case& c : cases)
        for (const Form& form : kForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + form.name);
            const std::string dir = testsupport::ScratchDir();
            const std::string path = testsupport::WriteFile(dir + "/" + c.file, Reform(c.text, form));
            std::string reason;
            if (std::string(c.file) == "Site.qvx") {
                AppSettings settings;
                KQuarvisProject project(settings);
                testsupport::RecordingReporter report;
                EXPECT_FALSE(project.Read(path, report));
                reason = project.GetError().Reason();
            } else if (std::string(c.file) == "LINE.rad") {
                KHeaderInfo header;
                EXPECT_FALSE(header.Read(dir + "/LINE"));
                reason = header.GetError().Reason();
            } else {
                CFilterList list;
                std::vector<platform::FileError> leftOut;
                EXPECT_TRUE(list.LoadWholeFilters(path, leftOut));
                EXPECT_EQ(1, list.GetSize());
                ASSERT_EQ(1u, leftOut.size());
                reason = leftOut[0].Reason();
            }
            EXPECT_EQ(c.reason, reason);
        }
}

// The reader of Add Project and of merging reads the same project in every form.
TEST(EditorFiles, ProjectHeaderReaderTakesEveryForm)
{
    const std::string text = "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:1.500\r\n"
                             "START_Y: 2.000\r\nSTOP_X:11.500\r\nSTOP_Y:2.000\r\nNUMBER_OF_PROFILES:2\r\n"
                             "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:1.000\r\n"
                             "LINE02\r\nX_LENGTH:0.500\r\nX_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n";
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/Other.qvx", Reform(text, form));
        KProjectHeader header(path.c_str());
        EXPECT_EQ(3, header.GetVersion());
        EXPECT_EQ(2, header.GetChannels());
        EXPECT_EQ(1, header.GetBaselineCount());
        const KProjectBaseline* baseline = header.ReadBaseline(1);
        ASSERT_NE(nullptr, baseline);
        EXPECT_EQ(11.5f, baseline->m_fStopX);
        ASSERT_EQ(2u, baseline->m_profiles.size());
        EXPECT_EQ("LINE01", baseline->m_profiles[0].name);
        EXPECT_EQ("LINE02", baseline->m_profiles[1].name);
        EXPECT_EQ(270, baseline->m_profiles[1].xAngle);
    }
}

// A header read from any form and written back (Options > OK) is the program's own file.
TEST(EditorFiles, HeaderWrittenBackHasCrLfAndNoMark)
{
    const std::string text = "SAMPLES:512\r\nTIME FLAG:1\r\nTIME INTERVAL:0.5\r\nCOMMENT:  two blanks\r\n"
                             "LAST TRACE:100\r\nSTART POSITION:10\r\nWHO KNOWS:this\r\n";
    std::string plain;
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::string dir = testsupport::ScratchDir();
        testsupport::WriteFile(dir + "/LINE.rad", Reform(text, form));
        KHeaderInfo header;
        ASSERT_TRUE(header.Read(dir + "/LINE"));
        EXPECT_EQ(512, header.m_samples);
        EXPECT_EQ(100, header.m_lastTrace);
        EXPECT_EQ("  two blanks", header.m_comment);
        ASSERT_TRUE(header.Write());
        const std::string written = testsupport::ReadFile(dir + "/LINE.rad");
        if (plain.empty())
            plain = written;
        EXPECT_EQ(plain, written);
    }
    EXPECT_EQ(0u, plain.rfind("SAMPLES:512\r\n", 0));
    EXPECT_NE(std::string::npos, plain.find("\r\nSTOP POSITION:60.000       \r\n"));
    EXPECT_NE(std::string::npos, plain.find("\r\nWHO KNOWS:this\r\n"));
}

// A marker file of another version is named by its version in every form; one of a
// version this program reads loads its markers.
TEST(EditorFiles, MarkerFileVersionIsReadAfterAMark)
{
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::string dir = testsupport::ScratchDir();
        testsupport::WriteFile(dir + "/A.mrk", Reform("HEADER VERSION:102\r\n1\t2\t3\tx\r\n", form));
        KMarkerList refused;
        EXPECT_FALSE(refused.Load(dir + "/A"));
        EXPECT_EQ(dir + "/A.mrk is a marker file of version 102; this program reads versions 100 and 101",
                  refused.GetError().message);
        testsupport::WriteFile(dir + "/B.mrk", Reform("HEADER VERSION:101\r\n1\t2\t3\tx y\r\n\r\n4\t5\t6\t\r\n", form));
        KMarkerList read;
        ASSERT_TRUE(read.Load(dir + "/B"));
        ASSERT_EQ(2u, read.m_markers.size());
        EXPECT_EQ("x y", read.m_markers[0].m_strComment);
        EXPECT_EQ(4, read.m_markers[1].m_nTrace);
        EXPECT_EQ("", read.m_markers[1].m_strComment);
    }
}

}  // namespace
