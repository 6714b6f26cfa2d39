/*
 * Exercises CMemMapFile through its life cycle: MapFile or MapMemory sets up a mapping with a
 * named lock derived from the file path, Open takes that lock and returns a read pointer, Close
 * gives the lock back, and UnMap drops the mapping. Sample files are written to scratch folders
 * and compared byte for byte with what Open returns. Cross-process behaviour is checked by forking
 * children that map the same path and report through exit codes or a pipe. MaxWaitScope shortens
 * NamedLock's wait bound so that a blocked Open times out quickly.
 */
#include "model/memmapfile.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using platform::NamedLock;

// 16-bit samples, little-endian, as a sample file holds them.
std::string Samples(int count)
{
    // Each value is i*37-1000 wrapped into 16 bits and stored low byte first, so the string holds
    // 2*count bytes. For example, i=0 gives 64536 (0xFC18), stored as 0x18 then 0xFC.
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint16_t>(i * 37 - 1000);
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    }
    return bytes;
}

// Copies size bytes from a mapped view into a string so that EXPECT_EQ can compare them with the
// expected samples; data must have at least size readable bytes.
std::string View(const void* data, std::size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

// The call further down that appends two zero bytes and leaves the mapping unnamed flips the
// fourth and fifth flags of this one. The trailing 0, 0 map the whole file, where 100, 50 map 50
// bytes from offset 100.
bool MapNamed(CMemMapFile& file, const std::string& path)
{
    return file.MapFile(path, true, CMemMapFile::kShareRead, false, true, false, 0, 0);
}

// Replaces NamedLock's process-wide wait bound for one test and restores the saved value in the
// destructor. This holds even when a failing ASSERT leaves the test early, so later tests see the
// usual bound.
struct MaxWaitScope {
    explicit MaxWaitScope(std::uint32_t ms) : saved(NamedLock::MaxWait()) { NamedLock::SetMaxWait(ms); }
    ~MaxWaitScope() { NamedLock::SetMaxWait(saved); }
    std::uint32_t saved;
};

// Another process that maps `path` and tries to open it; its exit code says what it saw.
enum ChildSaw { kOpened = 10, kTimedOut = 11, kOther = 12 };

// The child maps path and waits with kWaitForever. It exits kOpened on success, and kTimedOut only
// if the failed Open leaves status TimedOut, the object not open, Close returning false and the
// mapping still in place; anything else gives kOther. The parent returns that exit code, or -1 if
// fork or waitpid fails or the child did not exit normally.
int OpenInChild(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        CMemMapFile file;
        int code = kOther;
        if (MapNamed(file, path)) {
            if (file.Open(platform::kWaitForever))
                code = kOpened;
            else if (file.GetOpenStatus() == CMemMapFile::OpenStatus::TimedOut && !file.IsOpen() && !file.Close() &&
                     file.IsMapped())
                code = kTimedOut;
        }
        // _exit skips the atexit handlers and static destructors inherited from the parent,
        // gtest's among them, so the child reports nothing of its own.
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(MemMapFile, NamesFollowThePath)
{
    // Mapping names are the path in upper case. In a drive path each backslash becomes an
    // underscore, while a POSIX path keeps its slashes and spaces; a false second argument gives
    // an empty name.
    EXPECT_EQ("C:_SURVEY_LINE1.RD3", CMemMapFile::CreateMappingName("C:\\Survey\\line1.rd3", true));
    EXPECT_EQ("/DATA/SURVEY 2/LINE1.RD7", CMemMapFile::CreateMappingName("/data/Survey 2/line1.rd7", true));
    EXPECT_EQ("", CMemMapFile::CreateMappingName("C:\\Survey\\line1.rd3", false));

    const std::string dir = testsupport::ScratchDir();
    const std::string path = testsupport::WriteFile(dir + "/line1.rd3", Samples(64));
    CMemMapFile a;
    CMemMapFile b;
    ASSERT_TRUE(MapNamed(a, path));
    ASSERT_TRUE(MapNamed(b, path));
    // Two objects mapping one path get the same mapping and mutex names, and this shared name is
    // what makes them share one lock.
    EXPECT_EQ(CMemMapFile::CreateMappingName(path, true), a.GetMappingName());
    EXPECT_EQ(a.GetMappingName(), b.GetMappingName());
    EXPECT_EQ(a.GetMappingName() + "MUTEX", a.CreateMutexName());
    EXPECT_EQ(a.CreateMutexName(), b.CreateMutexName());
}

TEST(MemMapFile, MapsAndOpensTheSamplesReadOnly)
{
    const std::string bytes = Samples(1000);
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/line.rd3", bytes);
    CMemMapFile file;
    ASSERT_TRUE(MapNamed(file, path));
    EXPECT_TRUE(file.IsMapped());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(bytes.size(), file.GetLength());
    EXPECT_FALSE(file.Close());  // not open: nothing to release

    // Nothing else holds this file's lock, so Open(0) succeeds straight away.
    const void* data = file.Open(0);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(CMemMapFile::OpenStatus::Opened, file.GetOpenStatus());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(bytes, View(data, file.GetLength()));
    EXPECT_EQ(data, file.Open(0));  // open again: same view, no second hold
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.Close());
    // The second Close fails, which shows that the two Opens above took only one hold.
    EXPECT_FALSE(file.Close());

    // After UnMap the length and name are cleared, Open refuses with NotMapped, and Flush fails.
    file.UnMap();
    EXPECT_FALSE(file.IsMapped());
    EXPECT_EQ(0u, file.GetLength());
    EXPECT_EQ("", file.GetMappingName());
    EXPECT_EQ(nullptr, file.Open(0));
    EXPECT_EQ(CMemMapFile::OpenStatus::NotMapped, file.GetOpenStatus());
    EXPECT_FALSE(file.Flush());

    // Two zero bytes after the data, a part of the file, an unnamed mapping.
    ASSERT_TRUE(file.MapFile(path, true, CMemMapFile::kShareRead, true, false, false, 0, 0));
    const auto* withNull = static_cast<const unsigned char*>(file.Open(0));
    ASSERT_NE(nullptr, withNull);
    EXPECT_EQ(bytes, View(withNull, bytes.size()));
    // The two bytes past the file's end can be read through the view and are zero.
    EXPECT_EQ(0, withNull[bytes.size()]);
    EXPECT_EQ(0, withNull[bytes.size() + 1]);
    EXPECT_EQ("", file.GetMappingName());
    // Mapping again with the same object replaces the earlier mapping; offset 100 and length 50
    // put file bytes 100 to 149 at the start of the view.
    ASSERT_TRUE(file.MapFile(path, true, CMemMapFile::kShareRead, false, true, false, 100, 50));
    EXPECT_EQ(bytes.substr(100, 50), View(file.Open(0), 50));
    EXPECT_EQ(bytes, testsupport::ReadFile(path));
}

// Files of 4 GiB and more map whole (sparse files, so no disk space is used).
TEST(MemMapFile, FilesBeyondFourGiBMapWhole)
{
    const std::string dir = testsupport::ScratchDir();
    // These sizes are one byte below 4 GiB, exactly 2^32, and 1.5 times 2^32, so a length cut to
    // 32 bits would show as a wrong GetLength or a failed map.
    for (const long long bytes : {0xFFFFFFFFLL, 0x100000000LL, 0x180000000LL}) {
        const std::string path = testsupport::WriteFile(dir + "/huge.rd7", "");
        // truncate grows the empty file without writing to it, which leaves the file sparse.
        ASSERT_EQ(0, truncate(path.c_str(), bytes));
        CMemMapFile file;
        ASSERT_TRUE(file.MapFile(path, true, CMemMapFile::kShareRead, false, true)) << file.GetError().message;
        EXPECT_EQ(static_cast<std::uint64_t>(bytes), file.GetLength());
        const auto* data = static_cast<const unsigned char*>(file.Open(0));
        ASSERT_NE(nullptr, data);
        // Reading the very last byte shows that the whole length is addressable through one view.
        EXPECT_EQ(0, data[bytes - 1]);
        file.Close();
        file.UnMap();
        std::remove(path.c_str());
    }
}

TEST(MemMapFile, RefusedFilesLeaveItUnmapped)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string good = testsupport::WriteFile(dir + "/good.rd3", Samples(10));
    const std::string empty = testsupport::WriteFile(dir + "/empty.rd3", "");

    struct Case {
        const char* what;
        std::string path;
        bool readOnly;
        std::uint64_t offset;
        std::uint64_t bytes;
    };
    // good holds Samples(10), which is 20 bytes. So length 21 from offset 0 runs one byte past the
    // end, and 16 + 8 = 24 also overruns.
    const Case cases[] = {
        {"missing", dir + "/missing.rd3", true, 0, 0},
        {"empty", empty, true, 0, 0},
        {"folder", dir, true, 0, 0},
        {"writable", good, false, 0, 0},
        {"past the end", good, true, 0, 21},
        {"offset past the end", good, true, 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemMapFile file;
        // Every refusal must leave an error message and all getters at their unmapped values.
        EXPECT_FALSE(file.MapFile(c.path, c.readOnly, CMemMapFile::kShareRead, false, true, false, c.offset, c.bytes));
        EXPECT_FALSE(file.GetError().message.empty());
        EXPECT_FALSE(file.IsMapped());
        EXPECT_EQ(0u, file.GetLength());
        EXPECT_EQ("", file.GetMappingName());
        EXPECT_EQ(nullptr, file.Open(0));
        EXPECT_EQ(CMemMapFile::OpenStatus::NotMapped, file.GetOpenStatus());
    }

    CMemMapFile memory;
    EXPECT_FALSE(memory.MapMemory("SHARED", 100, false));
    EXPECT_FALSE(memory.MapExistingMemory("SHARED", 100, true));
    EXPECT_EQ(nullptr, memory.Open(0));
}

// Without a usable lock the samples are not handed out at all.
TEST(MemMapFile, MappingFailsWhenItsLockCannotBeMade)
{
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/line.rd3", Samples(10));
    // XDG_RUNTIME_DIR points at a missing folder only for the MapFile call and is restored
    // straight after, so the lock cannot be made there and the error must mention the lock.
    const std::string saved = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", (testsupport::ScratchDir() + "/missing").c_str(), 1);
    CMemMapFile file;
    const bool mapped = MapNamed(file, path);
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    EXPECT_FALSE(mapped);
    EXPECT_FALSE(file.IsMapped());
    EXPECT_NE(std::string::npos, file.GetError().message.find("lock"));
    EXPECT_EQ(nullptr, file.Open(0));
}

// Two profiles of one process open the same sample file at once; another process waits
// for the bound while either still has it open, and gets it once both have closed.
TEST(MemMapFile, SameFileInTwoMappingsKeepsOtherProcessesOut)
{
    // The 150 ms bound keeps each child's blocked Open short.
    MaxWaitScope bound(150);
    const std::string bytes = Samples(500);
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/line.rd3", bytes);
    CMemMapFile first;
    CMemMapFile second;
    ASSERT_TRUE(MapNamed(first, path));
    ASSERT_TRUE(MapNamed(second, path));
    ASSERT_NE(nullptr, first.Open(0));
    ASSERT_NE(nullptr, second.Open(0));
    EXPECT_EQ(bytes, View(second.Open(0), second.GetLength()));

    // While either object holds the file, the child times out; only after both Close calls does it
    // open.
    EXPECT_EQ(kTimedOut, OpenInChild(path));
    EXPECT_TRUE(first.Close());
    EXPECT_EQ(kTimedOut, OpenInChild(path));
    EXPECT_TRUE(second.Close());
    EXPECT_EQ(kOpened, OpenInChild(path));

    // Unmapping an open file gives the lock back too.
    ASSERT_NE(nullptr, first.Open(0));
    EXPECT_EQ(kTimedOut, OpenInChild(path));
    first.UnMap();
    EXPECT_EQ(kOpened, OpenInChild(path));

    // So does mapping another file with the same object.
    const std::string other = testsupport::WriteFile(testsupport::ScratchDir() + "/other.rd3", Samples(8));
    // Mapping a different file with second, while second still holds path open, drops that hold,
    // so the child can open path.
    ASSERT_NE(nullptr, second.Open(0));
    ASSERT_TRUE(MapNamed(second, other));
    EXPECT_EQ(kOpened, OpenInChild(path));
}

// Another process holds the sample file open: Open waits for the bound, fails cleanly
// and keeps the mapping; once that process is gone the file opens.
TEST(MemMapFile, OpenWaitsBoundedForAnotherProcess)
{
    MaxWaitScope bound(200);
    const std::string bytes = Samples(300);
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/line.rd3", bytes);
    // ready carries the child's 'O' or 'F' once it has tried to open. hold is never written, so
    // the child blocks in read with the file open until it is killed.
    int ready[2];
    int hold[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(hold));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CMemMapFile file;
        const char state = MapNamed(file, path) && file.Open(0) ? 'O' : 'F';
        (void)!write(ready[1], &state, 1);
        char c;
        (void)!read(hold[0], &c, 1);  // until killed
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(1, read(ready[0], &state, 1));
    ASSERT_EQ('O', state);

    CMemMapFile file;
    ASSERT_TRUE(MapNamed(file, path));
    const auto start = Clock::now();
    EXPECT_EQ(nullptr, file.Open(platform::kWaitForever));
    const auto waited = Clock::now() - start;
    // The bound is 200 ms, and 190 leaves room for timer slack. The 10 s ceiling fails an Open
    // that waited without bound despite kWaitForever.
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(CMemMapFile::OpenStatus::TimedOut, file.GetOpenStatus());
    EXPECT_FALSE(file.GetError().message.empty());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(file.IsMapped());

    // Killing the child ends its hold, and waitpid makes sure the child is gone before the next
    // Open.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The same object, still mapped after its timeout, now opens and reads the samples.
    const void* data = file.Open(platform::kWaitForever);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(bytes, View(data, file.GetLength()));
    for (int fd : {ready[0], ready[1], hold[0], hold[1]})
        close(fd);
}

}  // namespace
