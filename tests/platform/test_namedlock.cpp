#include "platform/core/namedlock.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::LockResult;
using platform::NamedLock;
using Clock = std::chrono::steady_clock;

// Restores the wait bound that a test shortens.
struct MaxWaitScope {
    explicit MaxWaitScope(std::uint32_t ms) : saved(NamedLock::MaxWait()) { NamedLock::SetMaxWait(ms); }
    ~MaxWaitScope() { NamedLock::SetMaxWait(saved); }
    std::uint32_t saved;
};

// Points XDG_RUNTIME_DIR elsewhere for one test.
struct RuntimeDirScope {
    explicit RuntimeDirScope(const std::string& dir) : saved(std::getenv("XDG_RUNTIME_DIR"))
    {
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ~RuntimeDirScope() { setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); }
    std::string saved;
};

std::string UniqueName(const char* what)
{
    static int counter = 0;
    return std::string("C:_SURVEY_") + what + std::to_string(getpid()) + "_" + std::to_string(++counter) + "MUTEX";
}

// Runs f on another thread and returns its result.
template <typename F>
auto OnOtherThread(F f)
{
    return std::async(std::launch::async, f).get();
}

TEST(NamedLock, NamesMapToStableSlotsOfOneFile)
{
    const std::string a = "C:_SURVEY_LINE1.RD3MUTEX";
    EXPECT_EQ(NamedLock::SlotFor(a), NamedLock::SlotFor(a));
    EXPECT_LT(NamedLock::SlotFor(a), 1ull << 62);
    // Names that differ anywhere, even only at the end of a long path, stay apart.
    const std::string longA = "/" + std::string(300, 'A') + "/ONE.RD3MUTEX";
    const std::string longB = "/" + std::string(300, 'A') + "/TWO.RD3MUTEX";
    EXPECT_NE(NamedLock::SlotFor(longA), NamedLock::SlotFor(longB));
    EXPECT_NE(NamedLock::SlotFor("A/B"), NamedLock::SlotFor("A_B"));
    EXPECT_NE(NamedLock::SlotFor(std::string("A\0B", 3)), NamedLock::SlotFor("A"));
}

TEST(NamedLock, LockFilesArePrivateToTheUser)
{
    const std::string name = UniqueName("PRIVATE");
    NamedLock lock;
    ASSERT_TRUE(lock.Create(name));
    std::string folder;
    ASSERT_TRUE(NamedLock::LockFolder(folder));
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/quarvis-locks", folder);
    struct stat st {};
    ASSERT_EQ(0, lstat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    const std::string file = folder + "/" + NamedLock::kLockFileName;
    ASSERT_EQ(0, lstat(file.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

// Thousands of profiles hold their locks for the whole session: one descriptor serves
// them all, no file is made per name, and nothing is left behind.
TEST(NamedLock, ThousandsOfHeldLocksShareOneDescriptor)
{
    std::string folder;
    ASSERT_TRUE(NamedLock::LockFolder(folder));
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(folder), {});
    const int before = NamedLock::OpenDescriptorCount();
    std::vector<std::unique_ptr<NamedLock>> locks;
    for (int i = 0; i < 3000; ++i) {
        locks.push_back(std::make_unique<NamedLock>());
        ASSERT_TRUE(locks.back()->Create(UniqueName("MANY")));
        ASSERT_EQ(LockResult::Acquired, locks.back()->Acquire(0));
    }
    EXPECT_EQ(1, NamedLock::OpenDescriptorCount());
    EXPECT_LE(std::distance(std::filesystem::directory_iterator(folder), {}), std::max<long>(filesBefore, 1));
    locks.clear();
    EXPECT_EQ(before, NamedLock::OpenDescriptorCount());
}

TEST(NamedLock, RefusesUnsafeFoldersAndFiles)
{
    std::string error;
    NamedLock unnamed;
    EXPECT_FALSE(unnamed.Create("", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(LockResult::Failed, unnamed.Acquire(0));

    // A symbolic link planted where the lock file goes is not followed.
    const std::string planted = testsupport::ScratchDir();
    ASSERT_EQ(0, chmod(planted.c_str(), 0700));
    ASSERT_EQ(0, mkdir((planted + "/quarvis-locks").c_str(), 0700));
    const std::string outside = testsupport::WriteFile(testsupport::ScratchDir() + "/victim", "keep");
    ASSERT_EQ(0, symlink(outside.c_str(), (planted + "/quarvis-locks/" + NamedLock::kLockFileName).c_str()));
    {
        RuntimeDirScope scope(planted);
        NamedLock lock;
        EXPECT_FALSE(lock.Create(UniqueName("PLANTED"), &error));
        EXPECT_FALSE(lock.IsCreated());
    }
    EXPECT_EQ("keep", testsupport::ReadFile(outside));

    // Lock folders that are a link, open to others, or cannot be made.
    const std::string linked = testsupport::ScratchDir();
    const std::string real = testsupport::ScratchDir();
    ASSERT_EQ(0, chmod(real.c_str(), 0700));
    ASSERT_EQ(0, symlink(real.c_str(), (linked + "/quarvis-locks").c_str()));
    const std::string open = testsupport::ScratchDir();
    ASSERT_EQ(0, mkdir((open + "/quarvis-locks").c_str(), 0700));
    ASSERT_EQ(0, chmod((open + "/quarvis-locks").c_str(), 0755));
    const std::string missing = testsupport::ScratchDir() + "/gone";
    std::string folder;
    for (const std::string& runtime : {linked, open, missing}) {
        SCOPED_TRACE(runtime);
        RuntimeDirScope scope(runtime);
        NamedLock lock;
        error.clear();
        EXPECT_FALSE(lock.Create(UniqueName("UNSAFE"), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(NamedLock::LockFolder(folder));
    }
    EXPECT_TRUE(std::filesystem::is_empty(real));
}

TEST(NamedLock, RecursiveForTheOwningThreadExclusiveForOthers)
{
    MaxWaitScope bound(100);
    const std::string name = UniqueName("THREADS");
    NamedLock first;
    NamedLock second;
    ASSERT_TRUE(first.Create(name));
    ASSERT_TRUE(second.Create(name));
    ASSERT_EQ(LockResult::Acquired, first.Acquire(0));
    ASSERT_EQ(LockResult::Acquired, second.Acquire(0));
    ASSERT_EQ(LockResult::Acquired, second.Acquire(0));
    EXPECT_EQ(2, second.HoldCount());

    auto tryOther = [&name](std::uint32_t timeout) {
        NamedLock other;
        if (!other.Create(name))
            return LockResult::Failed;
        return other.Acquire(timeout);
    };
    // The bound caps even an endless wait.
    const auto start = Clock::now();
    EXPECT_EQ(LockResult::TimedOut, OnOtherThread([&] { return tryOther(platform::kWaitForever); }));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));

    // Another thread cannot give back what this one holds.
    EXPECT_FALSE(OnOtherThread([&] { return first.Release(); }));

    EXPECT_TRUE(first.Release());
    EXPECT_FALSE(first.Release());
    EXPECT_EQ(LockResult::TimedOut, OnOtherThread([&] { return tryOther(0); }));
    EXPECT_TRUE(second.Release());
    EXPECT_EQ(LockResult::TimedOut, OnOtherThread([&] { return tryOther(0); }));
    EXPECT_TRUE(second.Release());
    EXPECT_EQ(LockResult::Acquired, OnOtherThread([&] { return tryOther(0); }));

    // An object that goes away gives back its holds.
    {
        NamedLock scoped;
        ASSERT_TRUE(scoped.Create(name));
        ASSERT_EQ(LockResult::Acquired, scoped.Acquire(0));
        ASSERT_EQ(LockResult::Acquired, scoped.Acquire(0));
    }
    EXPECT_EQ(LockResult::Acquired, OnOtherThread([&] { return tryOther(0); }));
}

// A child process takes the lock; the parent waits for the bound and fails cleanly,
// then gets the lock as soon as the child dies without releasing it.
TEST(NamedLock, AnotherProcessHoldsUntilItEnds)
{
    MaxWaitScope bound(200);
    const std::string name = UniqueName("PROCESS");
    int ready[2];
    int hold[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(hold));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedLock lock;
        const char state = lock.Create(name) && lock.Acquire(0) == LockResult::Acquired ? 'L' : 'F';
        (void)!write(ready[1], &state, 1);
        char c;
        (void)!read(hold[0], &c, 1);  // until the parent kills this process
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(1, read(ready[0], &state, 1));
    ASSERT_EQ('L', state);

    NamedLock lock;
    ASSERT_TRUE(lock.Create(name));
    const auto start = Clock::now();
    EXPECT_EQ(LockResult::TimedOut, lock.Acquire(platform::kWaitForever));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(0, lock.HoldCount());
    EXPECT_FALSE(lock.Release());

    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ(LockResult::Acquired, lock.Acquire(platform::kWaitForever));
    EXPECT_TRUE(lock.Release());
    for (int fd : {ready[0], ready[1], hold[0], hold[1]})
        close(fd);
}

// A forked child does not inherit the parent's holds: it waits like any other process,
// and the lock objects it inherited take nothing.
TEST(NamedLock, ForkedChildHoldsNothingOfItsParent)
{
    MaxWaitScope bound(100);
    const std::string name = UniqueName("FORK");
    NamedLock lock;
    ASSERT_TRUE(lock.Create(name));
    ASSERT_EQ(LockResult::Acquired, lock.Acquire(0));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        if (lock.Acquire(0) != LockResult::Failed || lock.Release())
            code |= 1;
        NamedLock own;
        if (!own.Create(name) || own.Acquire(platform::kWaitForever) != LockResult::TimedOut)
            code |= 2;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // The parent still holds it.
    EXPECT_EQ(1, lock.HoldCount());
    EXPECT_TRUE(lock.Release());
}

}  // namespace
