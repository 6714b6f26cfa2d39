// Files that replace files of one folder together: written aside, moved into place at
// once, and put back whole when anything fails.

#include "platform/core/atomicfile.h"
#include "platform/core/stagedfiles.h"
#include "platform/core/tempfiles.h"
#include "childprocess.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every entry of the folder: files with their bytes, folders as "name/".
std::map<std::string, std::string> State(const std::string& dir)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && !entry.is_symlink())
            state[name + "/"] = "";
        else
            state[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                             : testsupport::ReadFile(entry.path().string());
    }
    return state;
}

// A set of three steps on a folder holding a.rad and c.cor: a.rad replaced, b.rd3 added,
// c.cor removed.
void Stage(platform::StagedFiles& staged, const std::string& dir)
{
    testsupport::WriteFile(staged.Folder() + "a.rad", "new a");
    testsupport::WriteFile(staged.Folder() + "b.rd3", "new b");
    staged.Move("a.rad", dir + "/a.rad");
    staged.Move("b.rd3", dir + "/b.rd3");
    staged.Remove(dir + "/c.cor");
}

TEST(StagedFiles, CommitReplacesTogetherAndRevertPutsEveryFileBack)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/a.rad", "old a");
    testsupport::WriteFile(dir + "/c.cor", "old c");
    const auto before = State(dir);
    {
        platform::StagedFiles staged(dir, "site.qvx");
        ASSERT_TRUE(staged.IsOpen()) << staged.Error();
        const std::string folder = staged.Folder().substr(dir.size() + 1);
        EXPECT_EQ(0u, folder.find(".site.qvx.qvtmp-"));
        EXPECT_TRUE(platform::IsTemporaryFileName(folder.substr(0, folder.size() - 1))) << folder;
        Stage(staged, dir);
        ASSERT_TRUE(staged.Commit()) << staged.Error();
        auto now = State(dir);
        EXPECT_EQ("new a", now["a.rad"]);
        EXPECT_EQ("new b", now["b.rd3"]);
        EXPECT_EQ(0u, now.count("c.cor"));

        staged.Revert();
        EXPECT_EQ("old a", testsupport::ReadFile(dir + "/a.rad"));
        EXPECT_EQ("old c", testsupport::ReadFile(dir + "/c.cor"));
        EXPECT_FALSE(fs::exists(dir + "/b.rd3"));
        // What was taken back can go into place again; the set ends without Keep.
        ASSERT_TRUE(staged.Commit()) << staged.Error();
        EXPECT_EQ("new b", testsupport::ReadFile(dir + "/b.rd3"));
    }
    EXPECT_EQ(before, State(dir));

    {
        platform::StagedFiles staged(dir, "site.qvx");
        Stage(staged, dir);
        ASSERT_TRUE(staged.Commit()) << staged.Error();
        staged.Keep();
    }
    EXPECT_EQ((std::map<std::string, std::string>{{"a.rad", "new a"}, {"b.rd3", "new b"}}), State(dir));
}

// A step that fails puts back those before it; what cannot be replaced at all (a folder,
// a read-only file) stops the set before anything moves.
TEST(StagedFiles, AFailureHalfWayLeavesEveryTargetAsItWas)
{
    struct Case {
        const char* name;
        const char* target;  // of a fourth step, after the three of Stage
        const char* reason;
    };
    const Case cases[] = {
        {"a staged file that is not there", "d.mrk", "cannot write @/d.mrk: No such file or directory"},
        {"a folder", "folder", "cannot replace @/folder: Is a directory"},
        {"a read-only file", "readonly.mrk", platform::kReadOnlyReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        testsupport::WriteFile(dir + "/a.rad", "old a");
        testsupport::WriteFile(dir + "/c.cor", "old c");
        fs::create_directory(dir + "/folder");
        chmod(testsupport::WriteFile(dir + "/readonly.mrk", "mine").c_str(), 0444);
        const auto before = State(dir);
        platform::StagedFiles staged(dir, "site.qvx");
        Stage(staged, dir);
        if (std::string(c.target) != "d.mrk")
            testsupport::WriteFile(staged.Folder() + c.target, "new");
        staged.Move(c.target, dir + "/" + c.target);
        EXPECT_FALSE(staged.Commit());
        std::string reason = c.reason;
        if (const std::size_t at = reason.find('@'); at != std::string::npos)
            reason.replace(at, 1, dir);
        EXPECT_EQ(reason, staged.Error());
        EXPECT_EQ(dir + "/" + c.target, staged.FailedTarget());
        auto now = State(dir);
        now.erase(staged.Folder().substr(dir.size() + 1, staged.Folder().size() - dir.size() - 2) + "/");
        EXPECT_EQ(before, now);
    }
}

// A target the caller found free (its question named only the files that were there)
// is never replaced nor removed by the set: a file that has appeared there since, as
// another program writing the same names makes it, stops the commit before anything
// moves and keeps its bytes. Once it is gone again the set commits.
TEST(StagedFiles, AFileThatAppearedSinceTheCallerLookedStopsTheCommit)
{
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "a file to go there" : "a target to stay free");
        const std::string dir = testsupport::ScratchDir();
        testsupport::WriteFile(dir + "/a.rad", "old a");
        testsupport::WriteFile(dir + "/c.cor", "old c");
        platform::StagedFiles staged(dir, "site.qvx");
        Stage(staged, dir);
        if (move) {
            testsupport::WriteFile(staged.Folder() + "d.mrk", "new d");
            staged.Move("d.mrk", dir + "/d.mrk", false);
        } else {
            staged.RequireFree(dir + "/d.mrk");
        }
        testsupport::WriteFile(dir + "/d.mrk", "another program's");
        const std::string stage = staged.Folder().substr(dir.size() + 1, staged.Folder().size() - dir.size() - 2) + "/";
        auto before = State(dir);
        EXPECT_FALSE(staged.Commit());
        EXPECT_EQ("cannot write " + dir + "/d.mrk: File exists", staged.Error());
        EXPECT_EQ(dir + "/d.mrk", staged.FailedTarget());
        EXPECT_EQ(before, State(dir));

        fs::remove(dir + "/d.mrk");
        ASSERT_TRUE(staged.Commit()) << staged.Error();
        staged.Keep();
        before.erase(stage);
        before.erase("c.cor");
        before["a.rad"] = "new a";
        before["b.rd3"] = "new b";
        if (move)
            before["d.mrk"] = "new d";
        else
            before.erase("d.mrk");
        auto after = State(dir);
        after.erase(stage);
        EXPECT_EQ(before, after);
    }
}

// A link among the targets is the user's: the file it names is replaced and the link
// stays, as every writer of the program does it; a link that is to go goes itself.
TEST(StagedFiles, LinksAreWrittenThrough)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string real = testsupport::WriteFile(dir + "/real.mrk", "old");
    const std::string aside = testsupport::WriteFile(dir + "/aside.cor", "kept");
    fs::create_symlink("real.mrk", dir + "/line.mrk");
    fs::create_symlink("aside.cor", dir + "/line.cor");
    {
        platform::StagedFiles staged(dir, "site.qvx");
        testsupport::WriteFile(staged.Folder() + "line.mrk", "new");
        staged.Move("line.mrk", dir + "/line.mrk");
        staged.Remove(dir + "/line.cor");
        ASSERT_TRUE(staged.Commit()) << staged.Error();
        staged.Keep();
    }
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"real.mrk", "new"}, {"line.mrk", "-> real.mrk"}, {"aside.cor", "kept"}}),
              State(dir));
}

// A process killed with its files half staged leaves its folder; the next time this
// program writes into that folder it goes, with the files in it. A running process's
// folder stays.
TEST(StagedFiles, FoldersOfEndedProcessesAreRemoved)
{
    const std::string dir = testsupport::ScratchDir();
    auto stage = [&dir](const testsupport::ForkedChild::Halt& halt) {
        platform::StagedFiles staged(dir, "site.qvx");
        testsupport::WriteFile(staged.Folder() + "LINE01.rd3", "half");
        halt();
    };
    testsupport::ForkedChild killed(stage);
    testsupport::ForkedChild running(stage);
    ASSERT_TRUE(killed.Started());
    ASSERT_TRUE(running.Started());
    killed.Kill();
    ASSERT_EQ(2u, State(dir).size());

    EXPECT_EQ(1, platform::RemoveStaleTemporaryFiles(dir));
    const auto left = State(dir);
    ASSERT_EQ(1u, left.size());
    EXPECT_NE(std::string::npos, left.begin()->first.find("-" + std::to_string(running.Pid()) + "-"));
    running.Kill();
    EXPECT_EQ(1, platform::RemoveStaleTemporaryFiles(dir));
    EXPECT_TRUE(State(dir).empty());
}

}  // namespace
