#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"
#include "platform/core/tempfiles.h"
#include "childprocess.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(AtomicFile, WritesNewAndReplacesOldKeepingItsMode)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string path = dir + "/list.fdf";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "one\r\n"));
    EXPECT_EQ("one\r\n", testsupport::ReadFile(path));

    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    ASSERT_TRUE(platform::WriteFileAtomically(path, std::string("two\0three", 9)));
    EXPECT_EQ(std::string("two\0three", 9), testsupport::ReadFile(path));
    struct stat st {};
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);

    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(1, files);
}

TEST(AtomicFile, FailureLeavesTheOldFileAndReportsIt)
{
    const std::string dir = testsupport::ScratchDir();
    std::string error;
    EXPECT_FALSE(platform::WriteFileAtomically(dir + "/missing/list.fdf", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::WriteFileAtomically("", "x"));

    // A target that is a folder cannot be replaced by a file.
    const std::string folder = dir + "/folder";
    std::filesystem::create_directory(folder);
    testsupport::WriteFile(folder + "/keep", "kept");
    EXPECT_FALSE(platform::WriteFileAtomically(folder, "x"));
    EXPECT_EQ("kept", testsupport::ReadFile(folder + "/keep"));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(1, files);
}

TEST(AtomicFile, ReadOnlyMeansNoWriteBitAtAll)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string path = testsupport::WriteFile(dir + "/table.txt", "x");
    struct Case {
        mode_t mode;
        bool readOnly;
    };
    for (const Case c : {Case{0444, true}, Case{0400, true}, Case{0644, false}, Case{0464, false}, Case{0, true}}) {
        ASSERT_EQ(0, chmod(path.c_str(), c.mode));
        EXPECT_EQ(c.readOnly, platform::IsReadOnlyFile(path)) << std::oct << c.mode;
    }
    // Only existing files carry the mark.
    EXPECT_FALSE(platform::IsReadOnlyFile(dir + "/missing.txt"));
    EXPECT_FALSE(platform::IsReadOnlyFile(""));
    ASSERT_EQ(0, chmod(dir.c_str(), 0555));
    EXPECT_FALSE(platform::IsReadOnlyFile(dir));
    ASSERT_EQ(0, chmod(dir.c_str(), 0755));
}

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The user's read-only mark is honoured by every replacement (writes and copies alike),
// and a symbolic link is written through to the file it names: the link stays, and the
// temporary file is made beside the file that is replaced.
TEST(AtomicFile, ReadOnlyTargetsAreRefusedAndLinksWrittenThrough)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string elsewhere = testsupport::ScratchDir();
    const std::string source = testsupport::WriteFile(dir + "/source.rd3", "new bytes");
    struct Case {
        const char* name;
        bool copy;  // CopyFile instead of WriteFileAtomically
    };
    for (const Case c : {Case{"written", false}, Case{"copied", true}}) {
        SCOPED_TRACE(c.name);
        auto replace = [&](const std::string& target, std::string* error) {
            return c.copy ? platform::CopyFile(source, target, false, error)
                          : platform::WriteFileAtomically(target, "new bytes", error);
        };
        const std::string locked = testsupport::WriteFile(dir + "/locked.mrk", "old");
        ASSERT_EQ(0, ::chmod(locked.c_str(), 0444));
        std::string error;
        EXPECT_FALSE(replace(locked, &error));
        EXPECT_EQ(platform::kReadOnlyReason, error);
        EXPECT_EQ("old", testsupport::ReadFile(locked));
        // Through a link to a read-only file: refused as well.
        fs::create_symlink(locked, dir + "/to-locked");
        EXPECT_FALSE(replace(dir + "/to-locked", &error));
        EXPECT_EQ("old", testsupport::ReadFile(locked));
        fs::remove(dir + "/to-locked");
        ASSERT_EQ(0, ::chmod(locked.c_str(), 0644));
        fs::remove(locked);

        // A link to a link to a file in another folder, one of them relative.
        const std::string real = testsupport::WriteFile(elsewhere + "/real.qvx", "old");
        fs::create_symlink(real, elsewhere + "/hop.qvx");
        fs::create_symlink("../" + fs::path(elsewhere).filename().string() + "/hop.qvx", dir + "/site.qvx");
        ASSERT_TRUE(replace(dir + "/site.qvx", &error)) << error;
        EXPECT_TRUE(fs::is_symlink(dir + "/site.qvx"));
        EXPECT_TRUE(fs::is_symlink(elsewhere + "/hop.qvx"));
        EXPECT_EQ("new bytes", testsupport::ReadFile(real));
        EXPECT_EQ((std::set<std::string>{"hop.qvx", "real.qvx"}), Names(elsewhere));
        fs::remove(dir + "/site.qvx");
        fs::remove(elsewhere + "/hop.qvx");
        fs::remove(real);

        // A link that names no file yet: the file is made where it points.
        fs::create_symlink(elsewhere + "/later.dat", dir + "/later.dat");
        ASSERT_TRUE(replace(dir + "/later.dat", &error)) << error;
        EXPECT_TRUE(fs::is_symlink(dir + "/later.dat"));
        EXPECT_EQ("new bytes", testsupport::ReadFile(elsewhere + "/later.dat"));
        fs::remove(dir + "/later.dat");
        fs::remove(elsewhere + "/later.dat");
    }
    // A loop of links is no file to write.
    fs::create_symlink(dir + "/b", dir + "/a");
    fs::create_symlink(dir + "/a", dir + "/b");
    std::string error;
    EXPECT_FALSE(platform::WriteFileAtomically(dir + "/a", "x", &error));
    EXPECT_NE(std::string::npos, error.find("symbolic links")) << error;
    EXPECT_EQ((std::set<std::string>{"a", "b", "source.rd3"}), Names(dir));
}

// A process that begins replacing `target` and then waits, half done, to be killed.
std::unique_ptr<testsupport::ForkedChild> StartWriter(const std::string& target)
{
    return std::make_unique<testsupport::ForkedChild>([&target](const testsupport::ForkedChild::Halt& halt) {
        platform::ReplacementFile file(target);
        file.Write("half", 4);
        halt();
    });
}

// A process killed in the middle of a save leaves its temporary file. Such files are
// named so that this program knows them; the next time it writes into the folder, the
// files whose process has ended go. Files of running processes stay, and so does
// anything that only looks alike.
TEST(AtomicFile, TemporaryFilesOfEndedProcessesAreRemoved)
{
    const std::string dir = testsupport::ScratchDir();
    const std::unique_ptr<testsupport::ForkedChild> killed[] = {StartWriter(dir + "/LINE01.mrk"),
                                                                StartWriter(dir + "/LINE01.rd3")};
    const std::unique_ptr<testsupport::ForkedChild> writer = StartWriter(dir + "/LINE02.mrk");
    const pid_t running = writer->Pid();
    ASSERT_GT(running, 0);
    for (const auto& child : killed) {
        ASSERT_TRUE(child->Started());
        child->Kill();  // kill -9 in the middle of a save
    }
    std::set<std::string> left = Names(dir);
    ASSERT_EQ(3u, left.size());
    std::string runningFile;
    for (const std::string& name : left) {
        EXPECT_TRUE(platform::IsTemporaryFileName(name)) << name;
        if (name.find(".LINE02.mrk.qvtmp-" + std::to_string(running) + "-") == 0)
            runningFile = name;
    }
    ASSERT_FALSE(runningFile.empty());
    // Names that look alike but are no temporary file of this program, or not of this
    // machine, and the user's own files.
    const std::string other = runningFile.substr(0, runningFile.size() - 15) + "00000000-abcdef";
    const std::set<std::string> kept = {runningFile, "LINE03.mrk", ".LINE03.mrk.qvtmp-1-2-3-abcdef", other};
    for (const std::string& name : kept)
        if (name != runningFile)
            testsupport::WriteFile(dir + "/" + name, "mine");
    for (const char* name : {"LINE03.mrk", ".LINE03.mrk.qvtmp-1-2-3-abcdef"})
        EXPECT_FALSE(platform::IsTemporaryFileName(name)) << name;

    // This process writes into the folder: the dead writers' files go, its own stays
    // until it is done.
    platform::ReplacementFile own(dir + "/LINE04.mrk");
    ASSERT_TRUE(own.IsOpen());
    std::set<std::string> now = Names(dir);
    for (const std::string& name : kept)
        EXPECT_EQ(1u, now.count(name)) << name;
    EXPECT_EQ(kept.size() + 1, now.size());
    EXPECT_EQ(0, platform::RemoveStaleTemporaryFiles(dir));

    // The running writer ends: its file goes at the next look.
    writer->Kill();
    EXPECT_EQ(1, platform::RemoveStaleTemporaryFiles(dir));
    EXPECT_EQ(0u, Names(dir).count(runningFile));
    ASSERT_TRUE(own.Write("x", 1) && own.Commit());
    now = Names(dir);
    EXPECT_EQ((std::set<std::string>{"LINE03.mrk", ".LINE03.mrk.qvtmp-1-2-3-abcdef", other, "LINE04.mrk"}), now);
}

// A write that fails (the disk is full) keeps the old file and leaves nothing behind.
TEST(AtomicFile, FailedWritesSayWhyAndLeaveNothing)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string path = testsupport::WriteFile(dir + "/site.qvx", "old");
    const std::string source = testsupport::WriteFile(dir + "/source.rd3", std::string(3u << 20, 'x'));
    platform::SetWriteFaultHook([](const std::string&, std::uint64_t written) { return written > 0 ? ENOSPC : 0; });
    std::string error;
    EXPECT_TRUE(platform::WriteFileAtomically(path, "new", &error)) << "one write only";
    EXPECT_FALSE(platform::CopyFile(source, dir + "/copy.rd3", false, &error));
    EXPECT_EQ("cannot write " + dir + "/copy.rd3: No space left on device", error);
    platform::SetWriteFaultHook([](const std::string&, std::uint64_t) { return ENOSPC; });
    EXPECT_FALSE(platform::WriteFileAtomically(path, "newer", &error));
    platform::SetWriteFaultHook({});
    EXPECT_EQ("new", testsupport::ReadFile(path));
    EXPECT_EQ((std::set<std::string>{"site.qvx", "source.rd3"}), Names(dir));
}

}  // namespace
