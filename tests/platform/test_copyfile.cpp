#include "platform/core/copyfile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

TEST(CopyFile, CopiesAndReplaces)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string source = testsupport::WriteFile(dir + "/LINE01.RD3", std::string("\x01\x00\x02\x00", 4));
    ASSERT_TRUE(platform::CopyFile(source, dir + "/copy.rd3", false));
    EXPECT_EQ(testsupport::ReadFile(source), testsupport::ReadFile(dir + "/copy.rd3"));

    testsupport::WriteFile(dir + "/old.rd3", "older and longer");
    ASSERT_TRUE(platform::CopyFile(source, dir + "/old.rd3", false));
    EXPECT_EQ(testsupport::ReadFile(source), testsupport::ReadFile(dir + "/old.rd3"));

    std::string error;
    EXPECT_FALSE(platform::CopyFile(source, dir + "/old.rd3", true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::CopyFile(dir + "/missing.rd3", dir + "/x.rd3", false));
    EXPECT_FALSE(platform::CopyFile(dir, dir + "/x.rd3", false));
    EXPECT_FALSE(platform::CopyFile(source, dir + "/no/folder/x.rd3", false));
}

TEST(CopyFile, NeverDestroysTheSourceByCopyingOntoItself)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string source = testsupport::WriteFile(dir + "/LINE01.RAD", "SAMPLES:512\r\n");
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
    void* view = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(MAP_FAILED, view);
    ASSERT_TRUE(platform::CopyFile(source, target, false));
    // A copy that truncated the file in place would make this read fault.
    EXPECT_EQ('a', static_cast<const char*>(view)[4095]);
    EXPECT_EQ("b", testsupport::ReadFile(target));
    ::munmap(view, 4096);
    ::close(fd);
}

}  // namespace
