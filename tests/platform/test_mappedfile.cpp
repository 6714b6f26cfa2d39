#include "platform/core/mappedfile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('A' + i % 23);
    return bytes;
}

std::string Mapped(const platform::MappedFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.Data()), static_cast<std::size_t>(file.Size()));
}

TEST(MappedFile, MapsWholeFilesAndRangesAtAnyOffset)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string bytes = Pattern(3 * page + 100);
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/line.rd3", bytes);

    struct Case {
        std::uint64_t offset;
        std::uint64_t length;
    };
    const Case cases[] = {
        {0, bytes.size()},           // whole file
        {page, page},                // aligned range
        {page - 3, 10},              // across a page boundary
        {bytes.size() - 1, 1},       // last byte
        {5, bytes.size() - 5},       // unaligned up to the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        platform::MappedFile file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_EQ(bytes.size(), file.FileSize());
        ASSERT_TRUE(file.Map(c.offset, c.length, 0));
        EXPECT_FALSE(file.IsOpen());  // the view does not need the file
        EXPECT_EQ(bytes.substr(c.offset, c.length), Mapped(file));
        EXPECT_TRUE(file.Flush());
        file.Close();
        EXPECT_FALSE(file.IsMapped());
        EXPECT_EQ(nullptr, file.Data());
    }
}

TEST(MappedFile, ZeroTailFollowsTheDataWithoutChangingTheFile)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string dir = testsupport::ScratchDir();
    // A file ending inside a page, one ending on a page boundary, and a range that stops
    // before the end of its file (the tail then covers file bytes in memory only).
    struct Case {
        std::size_t fileSize;
        std::uint64_t length;
    };
    const Case cases[] = {{10, 10}, {page, page}, {2 * page, page - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.fileSize << " length " << c.length);
        const std::string bytes = Pattern(c.fileSize);
        const std::string path = testsupport::WriteFile(dir + "/tail.rd3", bytes);
        platform::MappedFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Map(0, c.length, 2));
        EXPECT_EQ(bytes.substr(0, c.length), Mapped(file));
        EXPECT_EQ(0, file.Data()[c.length]);
        EXPECT_EQ(0, file.Data()[c.length + 1]);
        file.Close();
        EXPECT_EQ(bytes, testsupport::ReadFile(path));
    }
}

TEST(MappedFile, RefusesWhatCannotBeMapped)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string path = testsupport::WriteFile(dir + "/small.rd3", "0123456789");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));

    // Opening: missing, a folder, a FIFO (must not wait for a writer).
    // Each is named as what it is, in the words the other readers use; the caller names
    // the file.
    for (const auto& [bad, why] : {std::pair{dir + "/missing.rd3", std::string("No such file or directory")},
                                   std::pair{dir, std::string("it is a folder, not a file")},
                                   std::pair{fifo, std::string("it is a named pipe, not a file")}}) {
        SCOPED_TRACE(bad);
        platform::MappedFile file;
        std::string error;
        EXPECT_FALSE(file.Open(bad, &error));
        EXPECT_EQ(why, error);
        EXPECT_FALSE(file.IsOpen());
    }

    // Mapping: nothing, past the end, a range that overflows.
    struct Case {
        std::uint64_t offset;
        std::uint64_t length;
    };
    const Case cases[] = {{0, 0}, {0, 11}, {10, 1}, {11, 0}, {5, ~std::uint64_t{0}}, {~std::uint64_t{0}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        platform::MappedFile file;
        ASSERT_TRUE(file.Open(path));
        std::string error;
        EXPECT_FALSE(file.Map(c.offset, c.length, 0, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(file.IsMapped());
        EXPECT_EQ(nullptr, file.Data());
    }

    platform::MappedFile notOpen;
    EXPECT_FALSE(notOpen.Map(0, 1, 0));
    EXPECT_TRUE(notOpen.Flush());
}

TEST(MappedFile, SeesTheSizeAtMappingTime)
{
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/shrinks.rd3", Pattern(100));
    platform::MappedFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_EQ(0, ::truncate(path.c_str(), 40));
    EXPECT_FALSE(file.Map(0, 100, 0));
    EXPECT_EQ(40u, file.FileSize());
    EXPECT_TRUE(file.Map(0, 40, 0));
}

// Released pages leave the process's resident memory and come back with the file's bytes
// when read again: whole files and ranges at unaligned offsets, with and without a zero
// tail (whose private last page must keep its zeros), and ranges that reach past the view.
TEST(MappedFile, ReleasedPagesLeaveTheProcessAndReadBackTheSame)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string bytes = Pattern(64 * page + 100);
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/long.rd3", bytes);
    struct Case {
        std::uint64_t offset;  // of the view in the file
        std::size_t zeroTail;
        std::uint64_t from;    // the released range, in the view
        std::uint64_t length;
    };
    const std::uint64_t size = bytes.size();
    const Case cases[] = {
        {0, 0, 0, size},
        {0, 0, 3 * page + 5, 20 * page},
        {page + 7, 0, 0, size},
        {0, 2, 0, size},
        {5, 2, 10 * page, 1u << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view at " << c.offset << ", tail " << c.zeroTail << ", released from "
                                        << c.from);
        platform::MappedFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Map(c.offset, size - c.offset, c.zeroTail));
        const std::string expected = bytes.substr(c.offset);
        EXPECT_EQ(expected, Mapped(file));  // every page read, so resident
        const long before = testsupport::MappedResidentBytes(file.Data());
        EXPECT_GE(before, static_cast<long>(size - c.offset - page));
        file.Release(c.from, c.length);
        const std::uint64_t released = std::min(c.length, size - c.offset - c.from);
        EXPECT_LE(testsupport::MappedResidentBytes(file.Data()), before - static_cast<long>(released) + static_cast<long>(page));
        EXPECT_EQ(expected, Mapped(file));
        for (std::size_t k = 0; k < c.zeroTail; ++k)
            EXPECT_EQ(0, file.Data()[file.Size() + k]);
    }
    // Nothing to release: no view, an empty range, a range beyond the view.
    platform::MappedFile none;
    none.Release(0, 100);
    platform::MappedFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Map(0, 10, 0));
    file.Release(0, 0);
    file.Release(10, 5);
    file.Release(1u << 20, 1);
    EXPECT_EQ(bytes.substr(0, 10), Mapped(file));
}

// Another program shortens a mapped file. Reading the view where the file no longer
// holds bytes gives zeros instead of SIGBUS; the view says how much is left, checked
// before a read (ReadableSize) or learnt from a read that met the missing pages
// (TakeFault). Either way, what is gone stays gone for this view.
TEST(MappedFile, ShortenedFileReadsAsZerosBeyondItsNewEnd)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string bytes = Pattern(4 * page);
    struct Case {
        const char* name;
        std::size_t zeroTail;
        bool lookFirst;  // ReadableSize before the read, or the read meets the gap
    };
    for (const Case c : {Case{"looked at first", 0, true}, Case{"found by the read", 0, false},
                         Case{"with a zero tail", 2, false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/line.rd3", bytes);
        platform::MappedFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Map(0, bytes.size(), c.zeroTail));
        EXPECT_EQ(bytes.size(), file.ReadableSize());
        EXPECT_FALSE(file.TakeFault());

        ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(page + page / 2)));
        if (c.lookFirst)
            EXPECT_EQ(page + page / 2, file.ReadableSize());
        // Every byte of the view can be read; those past the new end are zero.
        std::string seen(reinterpret_cast<const char*>(file.Data()), bytes.size());
        EXPECT_EQ(bytes.substr(0, page + page / 2), seen.substr(0, page + page / 2));
        EXPECT_EQ(std::string(bytes.size() - page - page / 2, '\0'), seen.substr(page + page / 2));
        EXPECT_TRUE(file.TakeFault());
        EXPECT_FALSE(file.TakeFault());
        EXPECT_EQ(page + page / 2, file.ReadableSize());

        // The file grows again: the pages read as zeros stay zeros, and so does the size.
        ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(bytes.size())));
        EXPECT_EQ(page + page / 2, file.ReadableSize());
        file.Close();
        EXPECT_EQ(0u, file.ReadableSize());
    }

    // A file renamed over the mapped one leaves the view its own bytes.
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/kept.rd3", bytes);
    platform::MappedFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Map(page, 2 * page, 0));
    testsupport::WriteFile(path + ".new", "short");
    ASSERT_EQ(0, ::rename((path + ".new").c_str(), path.c_str()));
    EXPECT_EQ(2 * page, file.ReadableSize());
    EXPECT_EQ(bytes.substr(page, 2 * page), Mapped(file));
    EXPECT_FALSE(file.TakeFault());
}

// Only the views' faults are taken: a mapping made elsewhere that reads past its file's
// end still ends the process, as it would without the views.
TEST(MappedFileDeathTest, OtherMappingsStillFault)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string dir = testsupport::ScratchDir();
    const std::string viewed = testsupport::WriteFile(dir + "/viewed.rd3", Pattern(2 * page));
    const std::string other = testsupport::WriteFile(dir + "/other.bin", Pattern(2 * page));
    EXPECT_DEATH(
        {
            platform::MappedFile file;
            if (!file.Open(viewed) || !file.Map(0, 2 * page, 0))
                std::_Exit(0);
            const int fd = ::open(other.c_str(), O_RDONLY);
            void* raw = ::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, fd, 0);
            if (raw == MAP_FAILED || ::truncate(other.c_str(), 0) != 0)
                std::_Exit(0);
            const volatile char* bytes = static_cast<const volatile char*>(raw);
            std::fprintf(stderr, "%d\n", bytes[page]);
            std::_Exit(0);
        },
        "");
}

}  // namespace
