#include "platform/core/atomicfile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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

}  // namespace
