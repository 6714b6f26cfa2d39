#include "namedlock.h"

#include "textnumbers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<std::uint32_t> g_maxWaitMs{5000};

// One entry per lock (lock file and byte) and process: the byte of a name is locked
// through the process's one description of the lock file, so every object of a name
// shares this entry, and the threads of the process are kept apart here.
struct Entry {
    std::string folder;  // which shared file (key of Table::files)
    off_t slot = 0;
    int handles = 0;  // objects created with this name
    int holds = 0;    // recursive holds of `owner`
    std::thread::id owner;
    bool locking = false;  // a thread waits for the file lock outside the table's mutex
};

// The lock file of one folder, open once per process while any of its locks exists.
struct SharedFile {
    int fd = -1;
    int users = 0;  // entries that lock through it
};

struct Table {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Entry> entries;
    std::map<std::string, SharedFile> files;
    pid_t pid = ::getpid();
    std::uint64_t generation = 0;

    // A child made by fork inherits the parent's descriptors, and with them the parent's
    // open file descriptions: it closes them without unlocking (that would release the
    // parent's locks) and starts afresh; objects it inherited no longer hold or take
    // anything.
    void ForgetParent()
    {
        if (pid == ::getpid())
            return;
        for (auto& [folder, file] : files)
            ::close(file.fd);
        files.clear();
        entries.clear();
        ++generation;
        pid = ::getpid();
    }

    void DropEntry(const std::string& key)
    {
        const auto it = entries.find(key);
        if (it == entries.end())
            return;
        const auto file = files.find(it->second.folder);
        if (file != files.end() && --file->second.users == 0) {
            ::close(file->second.fd);
            files.erase(file);
        }
        entries.erase(it);
    }
};

// Never destroyed: objects with static lifetime may release their locks late. Returns
// with the table's mutex held by `guard`.
Table& LockTable(std::unique_lock<std::mutex>& guard)
{
    static Table* table = new Table;
    guard = std::unique_lock<std::mutex>(table->mutex);
    table->ForgetParent();
    return *table;
}

bool Fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

bool IsPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Opens the lock folder without following a symbolic link, and only when it belongs to
// this user alone. Returns the folder's descriptor or -1.
int OpenLockFolder(std::string& folder, std::string* error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/quarvis-locks";
    else
        folder = "/tmp/quarvis-locks-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail(error, "cannot create the lock folder " + folder, errno);
        return -1;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Fail(error, "cannot open the lock folder " + folder, errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !IsPrivateFolder(st)) {
        ::close(fd);
        Fail(error, "the lock folder " + folder + " is not a private folder of this user", EPERM);
        return -1;
    }
    return fd;
}

int OpenLockFile(std::string& folder, std::string* error)
{
    const int dir = OpenLockFolder(folder, error);
    if (dir < 0)
        return -1;
    const std::string fileName = NamedLock::kLockFileName;
    const int fd = ::openat(dir, fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openErrno = errno;
    ::close(dir);
    if (fd < 0) {
        Fail(error, "cannot open the lock file " + folder + "/" + fileName, openErrno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        Fail(error, "the lock file " + folder + "/" + fileName + " is not a file of this user", EPERM);
        return -1;
    }
    return fd;
}

std::uint64_t HashName(const std::string& name)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Locks or unlocks one byte of the lock file through this process's description of it:
// such a lock conflicts with every other description (every other process), survives
// the closing of other descriptors and goes with the process.
int SetByteLock(int fd, off_t slot, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = slot;
    range.l_len = 1;
    range.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &range);
}

// Takes the byte lock, trying again until the deadline.
LockResult LockFile(int fd, off_t slot, Clock::time_point deadline, std::string* error)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (SetByteLock(fd, slot, F_WRLCK) == 0)
            return LockResult::Acquired;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES) {
            Fail(error, "cannot lock", errno);
            return LockResult::Failed;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return LockResult::TimedOut;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace

NamedLock::~NamedLock()
{
    Close();
}

void NamedLock::SetMaxWait(std::uint32_t ms)
{
    g_maxWaitMs = ms;
}

std::uint32_t NamedLock::MaxWait()
{
    return g_maxWaitMs;
}

std::uint64_t NamedLock::SlotFor(const std::string& name)
{
    // Below 2^62: the byte and the range end stay far from the largest file offset.
    return HashName(name) & 0x3FFFFFFFFFFFFFFFull;
}

bool NamedLock::LockFolder(std::string& folder, std::string* error)
{
    const int fd = OpenLockFolder(folder, error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int NamedLock::OpenDescriptorCount()
{
    std::unique_lock<std::mutex> guard;
    Table& table = LockTable(guard);
    return static_cast<int>(table.files.size());
}

bool NamedLock::Create(const std::string& name, std::string* error)
{
    Close();
    if (name.empty())
        return Fail(error, "a lock needs a name", EINVAL);
    // The folder and the file are checked on every Create: the runtime folder may have
    // changed, and a folder or file that is no longer safe must not be used.
    std::string folder;
    const int fd = OpenLockFile(folder, error);
    if (fd < 0)
        return false;
    const off_t slot = static_cast<off_t>(SlotFor(name));
    const std::string key = folder + "\n" + Format("%016llx", static_cast<unsigned long long>(slot));
    std::unique_lock<std::mutex> guard;
    Table& table = LockTable(guard);
    SharedFile& file = table.files[folder];
    if (file.fd < 0)
        file.fd = fd;
    else
        ::close(fd);
    Entry& entry = table.entries[key];
    if (entry.handles == 0) {
        entry.folder = folder;
        entry.slot = slot;
        ++file.users;
    }
    ++entry.handles;
    m_name = name;
    m_key = key;
    m_generation = table.generation;
    return true;
}

LockResult NamedLock::Acquire(std::uint32_t timeoutMs, std::string* error)
{
    if (m_key.empty()) {
        Fail(error, "the lock was not created", EINVAL);
        return LockResult::Failed;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::min(timeoutMs, MaxWait()));
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard;
    Table& table = LockTable(guard);
    if (m_generation != table.generation) {
        Fail(error, "the lock belongs to the parent process", EINVAL);
        return LockResult::Failed;
    }
    Entry& entry = table.entries[m_key];  // stays while this object has its handle
    for (;;) {
        if (entry.holds > 0 && entry.owner == me) {
            ++entry.holds;
            ++m_holds;
            return LockResult::Acquired;
        }
        if (entry.holds == 0 && !entry.locking)
            break;
        if (table.changed.wait_until(guard, deadline) == std::cv_status::timeout &&
            !(entry.holds == 0 && !entry.locking))
            return LockResult::TimedOut;
    }
    entry.locking = true;
    const int fd = table.files[entry.folder].fd;
    const off_t slot = entry.slot;
    guard.unlock();
    const LockResult result = LockFile(fd, slot, deadline, error);
    guard.lock();
    entry.locking = false;
    if (result == LockResult::Acquired) {
        entry.holds = 1;
        entry.owner = me;
        ++m_holds;
    }
    table.changed.notify_all();
    return result;
}

bool NamedLock::Release()
{
    if (m_holds == 0)
        return false;
    std::unique_lock<std::mutex> guard;
    Table& table = LockTable(guard);
    if (m_generation != table.generation)
        return false;
    Entry& entry = table.entries[m_key];
    if (entry.owner != std::this_thread::get_id())
        return false;
    --m_holds;
    if (--entry.holds == 0) {
        SetByteLock(table.files[entry.folder].fd, entry.slot, F_UNLCK);
        entry.owner = std::thread::id();
        table.changed.notify_all();
    }
    return true;
}

void NamedLock::Close()
{
    if (m_key.empty())
        return;
    std::unique_lock<std::mutex> guard;
    Table& table = LockTable(guard);
    if (m_generation == table.generation) {
        Entry& entry = table.entries[m_key];
        // An object that goes away gives back its holds, whichever thread took them.
        if (m_holds > 0) {
            entry.holds -= m_holds;
            m_holds = 0;
            if (entry.holds == 0) {
                SetByteLock(table.files[entry.folder].fd, entry.slot, F_UNLCK);
                entry.owner = std::thread::id();
            }
        }
        if (--entry.handles == 0 && entry.holds == 0 && !entry.locking)
            table.DropEntry(m_key);
        table.changed.notify_all();
    }
    m_name.clear();
    m_key.clear();
    m_holds = 0;
}

}  // namespace platform
