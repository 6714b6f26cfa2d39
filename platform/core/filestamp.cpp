#include "filestamp.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::int64_t ModifiedNs(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// FNV-1a of the file's bytes; false when it cannot be read whole.
bool HashFile(const std::string& path, std::uint64_t& hash, std::uint64_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::uint64_t h = 14695981039346656037ull;
    std::uint64_t total = 0;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(buffer[i]);
            h *= 1099511628211ull;
        }
        total += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    hash = h;
    size = total;
    return ok;
}

}  // namespace

FileStamp FileStamp::Take(const std::string& path)
{
    FileStamp stamp;
    stamp.path = path;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.modifiedNs = ModifiedNs(st);
    // The size the bytes were hashed at: a writer between stat and read makes the
    // stamp disagree with the file, which asks once too often, never once too few.
    if (!HashFile(path, stamp.hash, stamp.size))
        stamp.size = static_cast<std::uint64_t>(st.st_size);
    return stamp;
}

bool FileStamp::IsChangedOnDisk(const std::string& filePath) const
{
    if (path.empty() || filePath != path)
        return false;
    struct stat st {};
    if (::stat(filePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!exists)
        return true;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size != this->size)
        return true;
    // The same file, untouched: a program that replaces files (as this one does) gives
    // the new one another identity, and one that writes in place moves its time.
    if (static_cast<std::uint64_t>(st.st_dev) == device && static_cast<std::uint64_t>(st.st_ino) == inode &&
        ModifiedNs(st) == modifiedNs)
        return false;
    std::uint64_t nowHash = 0;
    std::uint64_t nowSize = 0;
    if (!HashFile(filePath, nowHash, nowSize))
        return true;
    return nowSize != this->size || nowHash != hash;
}

bool FileHoldsBytes(const std::string& path, std::string_view bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != bytes.size())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t at = 0;
    char buffer[65536];
    bool same = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            same = false;
        if (n <= 0)
            break;
        const auto count = static_cast<std::size_t>(n);
        if (at + count > bytes.size() || bytes.compare(at, count, std::string_view(buffer, count)) != 0) {
            same = false;
            break;
        }
        at += count;
    }
    ::close(fd);
    return same && at == bytes.size();
}

}  // namespace platform
