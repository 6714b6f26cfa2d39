#include "platform/core/filestamp.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Moves the file's time on by a second, as a later write would, whatever the clock's grain.
void MoveTime(const std::string& path)
{
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 1;
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// Bytes longer than one piece of the reader, so that a difference in the second piece counts.
std::string Bytes()
{
    std::string bytes(70000, 'm');
    for (std::size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

TEST(FileStamp, FileHoldsExactlyTheBytes)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string bytes = Bytes();
    const std::string path = testsupport::WriteFile(dir + "/LINE01.MRK", bytes);
    std::string lastDiffers = bytes;
    lastDiffers.back() = 'x';
    struct Case {
        const char* name;
        std::string bytes;
        bool holds;
    };
    const Case cases[] = {
        {"the same", bytes, true},
        {"the last byte differs", lastDiffers, false},
        {"one byte shorter", bytes.substr(0, bytes.size() - 1), false},
        {"one byte longer", bytes + "m", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.holds, platform::FileHoldsBytes(path, c.bytes));
    }
    EXPECT_FALSE(platform::FileHoldsBytes(dir + "/missing.mrk", ""));
    EXPECT_FALSE(platform::FileHoldsBytes(dir, ""));
}

TEST(FileStamp, OnlyOtherBytesOrANewFileCountAsAChange)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string bytes = Bytes();
    const std::string path = testsupport::WriteFile(dir + "/P.qvx", bytes);
    const platform::FileStamp stamp = platform::FileStamp::Take(path);
    EXPECT_FALSE(stamp.IsChangedOnDisk(path));
    EXPECT_FALSE(stamp.IsChangedOnDisk(dir + "/other.qvx")) << "a stamp of another file says nothing";

    // Written again with the same bytes: nothing to lose.
    testsupport::WriteFile(path, bytes);
    MoveTime(path);
    EXPECT_FALSE(stamp.IsChangedOnDisk(path));

    // The same size, another byte in the second piece.
    std::string other = bytes;
    other[66000] = '#';
    testsupport::WriteFile(path, other);
    MoveTime(path);
    EXPECT_TRUE(stamp.IsChangedOnDisk(path));

    // Gone: replacing it loses nothing.
    ASSERT_EQ(0, std::remove(path.c_str()));
    EXPECT_FALSE(stamp.IsChangedOnDisk(path));

    // None when the stamp was taken, one now: another program made it.
    const platform::FileStamp none = platform::FileStamp::Take(path);
    testsupport::WriteFile(path, bytes);
    EXPECT_TRUE(none.IsChangedOnDisk(path));
}

}  // namespace
