#include "filestamp.h"

#include <cerrno>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::int64_t ModifiedNs(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Gives the file's bytes to `take` piece by piece, while it answers true; false when the
// file cannot be read whole or `take` stopped.
template <class Take>
bool ReadPieces(const std::string& path, Take take)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0 || !(ok = take(std::string_view(buffer, static_cast<std::size_t>(n)))))
            break;
    }
    ::close(fd);
    return ok;
}

// FNV-1a of the file's bytes; false when it cannot be read whole.
bool HashFile(const std::string& path, std::uint64_t& hash, std::uint64_t& size)
{
    std::uint64_t h = 14695981039346656037ull;
    std::uint64_t total = 0;
    const bool ok = ReadPieces(path, [&](std::string_view piece) {
        for (const char c : piece) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        total += piece.size();
        return true;
    });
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
    std::size_t at = 0;
    const bool same = ReadPieces(path, [&](std::string_view piece) {
        if (piece.size() > bytes.size() - at || bytes.substr(at, piece.size()) != piece)
            return false;
        at += piece.size();
        return true;
    });
    return same && at == bytes.size();
}

}  // namespace platform
