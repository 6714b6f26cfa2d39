// Removing a large file piece by piece: its name goes at once, its blocks from its end,
// with the pauses of the innermost RemovalPauseScope between the pieces; what another name
// or a link keeps stays whole.

#include "platform/core/atomicfile.h"
#include "platform/core/fileremoval.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kPiece = platform::kRemovePieceBytes;

// A file of `size` bytes that takes no room on the disk (a hole), its last byte 'z'.
std::string WriteLargeFile(const std::string& path, std::uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(0, ::ftruncate(fd, static_cast<off_t>(size - 1)));
    EXPECT_EQ(1, ::pwrite(fd, "z", 1, static_cast<off_t>(size - 1)));
    ::close(fd);
    return path;
}

std::int64_t SizeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

char LastByte(const std::string& path)
{
    char last = 0;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0 && ::pread(fd, &last, 1, static_cast<off_t>(SizeOf(path) - 1)) != 1)
        last = 0;
    if (fd >= 0)
        ::close(fd);
    return last;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(FileRemoval, ALargeFileGoesPieceByPieceWhatAnotherNameKeepsStays)
{
    struct Case {
        const char* name;
        std::uint64_t size;
        const char* other;  // another name for the file: "link" (hard), "symlink" (to it), "" none
        int pauses;         // pieces freed before the close frees the last
    } cases[] = {
        {"five pieces and a bit", 5 * kPiece + 100, "", 5},
        {"exactly two pieces", 2 * kPiece, "", 1},
        {"one piece", kPiece, "", 0},
        {"small", 4096, "", 0},
        {"with another name", 3 * kPiece, "link", 0},
        {"a link to a large file", 3 * kPiece, "symlink", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        const std::string file = WriteLargeFile(dir + "/LINE01.RD3", c.size);
        std::string removed = file;
        std::string kept;
        if (std::string(c.other) == "link") {
            kept = dir + "/alias.rd3";
            ASSERT_EQ(0, ::link(file.c_str(), kept.c_str()));
        } else if (std::string(c.other) == "symlink") {
            kept = file;
            removed = dir + "/pointer.rd3";
            ASSERT_EQ(0, ::symlink(file.c_str(), removed.c_str()));
        }
        int pauses = 0;
        bool nameGoneAtOnce = true;
        {
            platform::RemovalPauseScope outer([] { ADD_FAILURE() << "the outer scope is not told"; });
            platform::RemovalPauseScope scope([&] {
                ++pauses;
                nameGoneAtOnce = nameGoneAtOnce && !Exists(removed);
            });
            EXPECT_TRUE(platform::RemoveFileInPieces(removed));
        }
        EXPECT_FALSE(Exists(removed));
        EXPECT_EQ(c.pauses, pauses);
        EXPECT_TRUE(nameGoneAtOnce);
        if (!kept.empty()) {
            EXPECT_EQ(static_cast<std::int64_t>(c.size), SizeOf(kept));
            EXPECT_EQ('z', LastByte(kept));
        }
    }
    // Nothing there: false, as unlink says.
    errno = 0;
    EXPECT_FALSE(platform::RemoveFileInPieces(testsupport::ScratchDir() + "/missing.rd3"));
    EXPECT_EQ(ENOENT, errno);
}

// A replacement that is dropped after a large part was written (a copy stopped near its
// end) frees its temporary file piece by piece and leaves nothing in the folder.
TEST(FileRemoval, ADroppedLargeReplacementGoesPieceByPiece)
{
    const std::string dir = testsupport::ScratchDir();
    int pauses = 0;
    {
        platform::RemovalPauseScope scope([&] {
            ++pauses;
            EXPECT_TRUE(testsupport::ReadFolder(dir).empty()) << "the name goes first";
        });
        platform::ReplacementFile out(dir + "/LINE01.RD3");
        ASSERT_TRUE(out.IsOpen());
        const std::string chunk(std::size_t{1} << 20, 's');
        for (std::uint64_t written = 0; written < 3 * kPiece; written += chunk.size())
            ASSERT_TRUE(out.Write(chunk.data(), chunk.size()));
    }
    EXPECT_EQ(2, pauses);
    EXPECT_TRUE(testsupport::ReadFolder(dir).empty());
}

}  // namespace
