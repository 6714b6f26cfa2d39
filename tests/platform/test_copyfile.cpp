/*
 * Tests CopyFile, which copies bytes exactly and replaces an existing target unless its third
 * argument is true. It refuses a target that is the source under another spelling or a hard link,
 * and it puts the copy in place as a new file rather than rewriting the old one. Each piece is
 * reported to the copy's own handler, or else to the innermost CopyProgressScope. A handler
 * returning false cancels with kCopyCancelled and leaves the folder as it was, and a cancelled
 * scope fails its later copies at once.
 */
#include "platform/core/copyfile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

TEST(CopyFile, CopiesAndReplaces)
{
    const std::string dir = testsupport::ScratchDir();
    // The source holds NUL bytes, so the comparison checks that the copy keeps them.
    const std::string source = testsupport::WriteFile(dir + "/LINE01.RD3", std::string("\x01\x00\x02\x00", 4));
    ASSERT_TRUE(platform::CopyFile(source, dir + "/copy.rd3", false));
    EXPECT_EQ(testsupport::ReadFile(source), testsupport::ReadFile(dir + "/copy.rd3"));

    // The old target is longer than the source; equal contents afterwards show that none of its
    // tail survives.
    testsupport::WriteFile(dir + "/old.rd3", "older and longer");
    ASSERT_TRUE(platform::CopyFile(source, dir + "/old.rd3", false));
    EXPECT_EQ(testsupport::ReadFile(source), testsupport::ReadFile(dir + "/old.rd3"));

    std::string error;
    // With the third argument true, an existing target is refused and the reason is written to
    // `error`.
    EXPECT_FALSE(platform::CopyFile(source, dir + "/old.rd3", true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::CopyFile(dir + "/missing.rd3", dir + "/x.rd3", false));
    // A folder as source and a target in a missing folder fail just like a missing source.
    EXPECT_FALSE(platform::CopyFile(dir, dir + "/x.rd3", false));
    EXPECT_FALSE(platform::CopyFile(source, dir + "/no/folder/x.rd3", false));
}

TEST(CopyFile, NeverDestroysTheSourceByCopyingOntoItself)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string source = testsupport::WriteFile(dir + "/LINE01.RAD", "SAMPLES:512\r\n");
    // A hard link gives the source a second name on the same file, which a plain path comparison
    // would not catch.
    ASSERT_EQ(0, ::link(source.c_str(), (dir + "/alias.rad").c_str()));
    for (const std::string& target : {source, dir + "/./LINE01.RAD", dir + "/alias.rad"}) {
        EXPECT_FALSE(platform::CopyFile(source, target, false)) << target;
        EXPECT_EQ("SAMPLES:512\r\n", testsupport::ReadFile(source)) << target;
    }
}

TEST(CopyFile, AMappedTargetKeepsWhatItMapped)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string target = testsupport::WriteFile(dir + "/mapped.rd3", std::string(4096, 'a'));
    const std::string source = testsupport::WriteFile(dir + "/new.rd3", "b");
    const int fd = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A shared read-only view of the target's only page, held across the copy.
    void* view = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(MAP_FAILED, view);
    ASSERT_TRUE(platform::CopyFile(source, target, false));
    // A copy that truncated the file in place would make this read fault.
    EXPECT_EQ('a', static_cast<const char*>(view)[4095]);
    // The target's name now shows the new byte while the view still shows the old page. The copy
    // therefore replaced the file instead of writing into it.
    EXPECT_EQ("b", testsupport::ReadFile(target));
    ::munmap(view, 4096);
    ::close(fd);
}

// A copy tells its handler of every piece; a handler that says stop leaves the target
// as it was (none, or the old file) and nothing else in its folder.
TEST(CopyFile, ReportsEachPieceAndAStoppedCopyLeavesTheTargetAsItWas)
{
    const std::string dir = testsupport::ScratchDir();
    // Two full pieces and 100 bytes give three reports: `copied` at kCopyPieceBytes, twice that,
    // then the full size.
    const std::size_t size = 2 * platform::kCopyPieceBytes + 100;
    const std::string source = testsupport::WriteFile(dir + "/big.rd3", std::string(size, 'x'));
    std::vector<std::uint64_t> seen;
    auto record = [&](const platform::CopyProgress& p) {
        EXPECT_EQ(source, p.source);
        EXPECT_EQ(size, p.size);
        seen.push_back(p.copied);
        return true;
    };
    ASSERT_TRUE(platform::CopyFile(source, dir + "/copy.rd3", false, nullptr, record));
    EXPECT_EQ((std::vector<std::uint64_t>{platform::kCopyPieceBytes, 2 * platform::kCopyPieceBytes, size}), seen);
    // An empty file is one piece.
    seen.clear();
    ASSERT_TRUE(platform::CopyFile(testsupport::WriteFile(dir + "/empty.mrk", ""), dir + "/e.mrk", false, nullptr,
                                   [&](const platform::CopyProgress& p) { return seen.push_back(p.size), true; }));
    EXPECT_EQ(std::vector<std::uint64_t>{0}, seen);

    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an old file" : "a new file");
        // The handler returns ++pieces < stopAt, so it says stop on report number stopAt. Finding
        // pieces equal to stopAt afterwards proves no report came after the stop.
        for (int stopAt = 1; stopAt <= 3; ++stopAt) {
            if (existed)
                testsupport::WriteFile(dir + "/target.rd3", "old");
            const auto before = testsupport::ReadFolder(dir);
            int pieces = 0;
            std::string error;
            EXPECT_FALSE(platform::CopyFile(source, dir + "/target.rd3", false, &error,
                                            [&](const platform::CopyProgress&) { return ++pieces < stopAt; }));
            EXPECT_EQ(stopAt, pieces);
            EXPECT_EQ(platform::kCopyCancelled, error);
            EXPECT_EQ(before, testsupport::ReadFolder(dir)) << "stopped after piece " << stopAt;
        }
    }
}

// Copies deep in a job report to the scope around it; once stopped, every later copy of
// the scope fails at once, and the scopes outside it are not touched.
TEST(CopyProgressScope, AStoppedScopeFailsEveryLaterCopy)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string a = testsupport::WriteFile(dir + "/a.rad", "a");
    const std::string b = testsupport::WriteFile(dir + "/b.rad", "b");
    std::vector<std::string> outer;
    platform::CopyProgressScope outside([&](const platform::CopyProgress& p) {
        outer.push_back(p.target);
        return true;
    });
    {
        std::vector<std::string> inner;
        platform::CopyProgressScope scope([&](const platform::CopyProgress& p) {
            inner.push_back(p.target);
            // Each of these files is one piece, so the scope lets the first copy through and stops
            // the second.
            return inner.size() < 2;
        });
        EXPECT_TRUE(platform::CopyFile(a, dir + "/a2.rad", false));
        EXPECT_FALSE(platform::IsCopyCancelled());
        std::string error;
        EXPECT_FALSE(platform::CopyFile(b, dir + "/b2.rad", false, &error));
        EXPECT_EQ(platform::kCopyCancelled, error);
        EXPECT_TRUE(scope.IsCancelled());
        EXPECT_TRUE(platform::IsCopyCancelled());
        // Stopped: the next copy is not even begun.
        EXPECT_FALSE(platform::CopyFile(a, dir + "/a3.rad", false, &error));
        EXPECT_EQ((std::vector<std::string>{dir + "/a2.rad", dir + "/b2.rad"}), inner);
        // A copy with a handler of its own goes its way.
        EXPECT_TRUE(platform::CopyFile(a, dir + "/a4.rad", false, nullptr, [](const platform::CopyProgress&) {
            return true;
        }));
    }
    EXPECT_FALSE(platform::IsCopyCancelled());
    EXPECT_TRUE(platform::CopyFile(b, dir + "/b5.rad", false));
    // Only b5 reaches the outer handler; the copies made while the inner scope lived never went to
    // it.
    EXPECT_EQ(std::vector<std::string>{dir + "/b5.rad"}, outer);
    // Neither the stopped copy nor the copy that was never begun left a file.
    EXPECT_FALSE(std::filesystem::exists(dir + "/b2.rad"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/a3.rad"));
}

}  // namespace
