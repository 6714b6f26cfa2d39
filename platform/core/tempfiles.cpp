/*
 * Names, makes and sweeps up temporary files and folders whose names carry their maker: a dot, the
 * caller's name cut to kMaxNamePart bytes, the marker, the process id, a random token of the
 * process, a hash of the host name and six characters that mkostemp or mkdtemp fills in. Each
 * process takes a named lock named after its token and holds it while it runs.
 * RemoveStaleTemporaryFiles parses the names in a folder and deletes only entries of this host and
 * user whose process id is free and whose lock can be taken. g_mutex guards the process mark and
 * the set of folders already swept.
 */
#include "tempfiles.h"

#include "namedlock.h"
#include "textnumbers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr char kMarker[] = ".qvtmp-";
constexpr std::size_t kMaxNamePart = 120;  // the whole name stays far below NAME_MAX

std::mutex g_mutex;

struct ProcessMark {
    pid_t pid = 0;
    std::string token;    // 16 hex digits
    NamedLock* lock = nullptr;  // held for the life of the process; never destroyed
};

std::string LockName(const std::string& token)
{
    return "quarvis-process-" + token;
}

std::string NewToken()
{
    std::uint64_t value = 0;
    // With GRND_NONBLOCK, getrandom fails instead of waiting for entropy; the fallback mixes the
    // steady clock with the process id so that two processes still get different tokens.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        value = static_cast<std::uint64_t>(now) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(::getpid());
    }
    return Format("%016llx", static_cast<unsigned long long>(value));
}

// This process's mark, made (and its lock taken) on first use; a child made by fork
// gets a mark of its own. Called with g_mutex held.
const ProcessMark& OwnMark()
{
    static ProcessMark mark;
    // A child made by fork inherits the static mark, and its pid no longer matches, so it gets a
    // token and lock of its own.
    if (mark.pid != ::getpid()) {
        mark.pid = ::getpid();
        mark.token = NewToken();
        // Without a usable lock folder the mark holds no lock: its files then count as
        // alive while the process id is taken, as they should.
        mark.lock = new NamedLock;
        if (mark.lock->Create(LockName(mark.token)))
            static_cast<void>(mark.lock->Acquire(0));
    }
    return mark;
}

std::string HostMark()
{
    char host[256] = {};
    // One byte less than the buffer is passed, so the zeroed last byte ends the text even when the
    // name is cut.
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char* p = host; *p; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 16777619u;
    }
    return Format("%08x", hash);
}

bool IsHex(const std::string& text, std::size_t length)
{
    if (text.size() != length)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

struct Parsed {
    pid_t pid = 0;
    std::string token;
    std::string host;
};

bool Parse(const std::string& name, Parsed& out)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    // The last marker is taken, so a caller's name that itself holds the marker does not shift the
    // fields; the fields after it cannot hold a '.'.
    const std::size_t at = name.rfind(kMarker);
    if (at == std::string::npos || at < 1)
        return false;
    std::vector<std::string> fields;
    std::size_t start = at + sizeof kMarker - 1;
    for (;;) {
        const std::size_t dash = name.find('-', start);
        fields.push_back(name.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    // For ".LINE01.qvtmp-4242-<16 hex>-<8 hex>-Ab3xY9" the fields are the pid, token, host hash
    // and suffix; one more dash after the marker makes five fields and the name is refused.
    if (fields.size() != 4 || fields[0].empty() || fields[0].size() > 10 || !IsHex(fields[1], 16) ||
        !IsHex(fields[2], 8) || fields[3].size() != 6)
        return false;
    long long pid = 0;
    for (const char c : fields[0]) {
        if (c < '0' || c > '9')
            return false;
        pid = pid * 10 + (c - '0');
    }
    for (const char c : fields[3])
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    // Ten digits fit in a long long without overflow; the range keeps what a 32-bit pid_t holds
    // and leaves out 0, which kill would take as the process group.
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    out.pid = static_cast<pid_t>(pid);
    out.token = fields[1];
    out.host = fields[2];
    return true;
}

// Whether the process that made a file has ended: its lock must be free, and no process
// may have its id (ids are reused, locks are not).
bool HasEnded(const Parsed& file, const ProcessMark& own)
{
    if (file.token == own.token)
        return false;
    // Signal 0 only probes: EPERM (a process of another user holds the id) counts as alive. When
    // the file's pid is this process's own, the token differs, so an earlier process had the id
    // and the lock alone decides.
    if (file.pid != own.pid && !(::kill(file.pid, 0) != 0 && errno == ESRCH))
        return false;
    NamedLock lock;
    // A lock that cannot be made or taken counts as alive: a file is removed only when its maker's
    // lock is proven free.
    if (!lock.Create(LockName(file.token)))
        return false;
    if (lock.Acquire(0) != LockResult::Acquired)
        return false;
    lock.Release();
    return true;
}

std::string FolderPrefix(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    return folder.back() == '/' ? folder : folder + "/";
}

std::vector<char> TemporaryPattern(const std::string& folder, const std::string& name)
{
    std::string pattern;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        const ProcessMark& mark = OwnMark();
        static const std::string host = HostMark();
        // Folder "data" and name "LINE01" give "data/.LINE01.qvtmp-4242-<token>-<host>-XXXXXX".
        pattern = FolderPrefix(folder) + "." + name.substr(0, kMaxNamePart) + kMarker + std::to_string(mark.pid) +
                  "-" + mark.token + "-" + host + "-XXXXXX";
    }
    // mkostemp and mkdtemp rewrite the XXXXXX in place, so they need a writable buffer ended by
    // '\0'.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return buffer;
}

// RemoveTemporaryFolder of `name` in the folder open as `dir` (or AT_FDCWD).
bool RemoveFolderAt(int dir, const std::string& name)
{
    // O_NOFOLLOW: a symbolic link in the folder's place is not followed, so only that folder's own
    // entries are unlinked.
    const int inner = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return false;
    // fdopendir takes over the descriptor and closedir closes it; the duplicate keeps inner open
    // for unlinkat.
    DIR* listing = ::fdopendir(::dup(inner));
    if (listing) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string file = entry->d_name;
            if (file != "." && file != "..")
                names.push_back(file);
        }
        ::closedir(listing);
        // Names are gathered first and unlinked only after the listing is closed, so removing
        // entries does not disturb readdir.
        for (const std::string& file : names)
            static_cast<void>(::unlinkat(inner, file.c_str(), 0));
    }
    ::close(inner);
    return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

int CreateTemporaryFile(const std::string& folder, const std::string& name, std::string& path)
{
    std::vector<char> buffer = TemporaryPattern(folder, name);
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0)
        path = buffer.data();
    return fd;
}

bool CreateTemporaryFolder(const std::string& folder, const std::string& name, std::string& path)
{
    std::vector<char> buffer = TemporaryPattern(folder, name);
    if (!::mkdtemp(buffer.data()))
        return false;
    path = buffer.data();
    return true;
}

bool RemoveTemporaryFolder(const std::string& path)
{
    return !path.empty() && RemoveFolderAt(AT_FDCWD, path);
}

bool IsTemporaryFileName(const std::string& name)
{
    Parsed parsed;
    return Parse(name, parsed);
}

int RemoveStaleTemporaryFiles(const std::string& folder)
{
    const std::string where = folder.empty() ? std::string(".") : folder;
    const int dir = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    DIR* listing = ::fdopendir(::dup(dir));
    if (!listing) {
        ::close(dir);
        return 0;
    }
    std::vector<std::pair<std::string, Parsed>> candidates;
    while (const dirent* entry = ::readdir(listing)) {
        Parsed parsed;
        if (Parse(entry->d_name, parsed))
            candidates.emplace_back(entry->d_name, parsed);
    }
    ::closedir(listing);

    int removed = 0;
    // The mark, and with it this process's lock, is made only when some name matched.
    if (!candidates.empty()) {
        const std::lock_guard<std::mutex> lock(g_mutex);
        const ProcessMark& own = OwnMark();
        static const std::string host = HostMark();
        for (const auto& [name, parsed] : candidates) {
            struct stat st {};
            // Skipped: another host's entries (the folder may be shared), entries gone meanwhile,
            // links and other kinds of entry, another user's, and those whose maker may still run.
            if (parsed.host != host || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) || st.st_uid != ::geteuid() || !HasEnded(parsed, own))
                continue;
            if (S_ISDIR(st.st_mode) ? RemoveFolderAt(dir, name) : ::unlinkat(dir, name.c_str(), 0) == 0)
                ++removed;
        }
    }
    ::close(dir);
    return removed;
}

void RemoveStaleTemporaryFilesOnce(const std::string& folder)
{
    // Keyed by device and inode, so one folder reached by different spellings is swept once per
    // process.
    static std::set<std::pair<std::uint64_t, std::uint64_t>> done;
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        // The folder is marked before its sweep, so a second caller returns at once even while the
        // first is still sweeping.
        if (!done.emplace(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)).second)
            return;
    }
    // Called after g_mutex is released: the sweep takes g_mutex itself, and std::mutex cannot be
    // locked twice by one thread.
    RemoveStaleTemporaryFiles(folder);
}

}  // namespace platform
