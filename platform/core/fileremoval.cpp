#include "fileremoval.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// The innermost scope; removals run on the user-interface thread only.
RemovalPauseScope*& CurrentScope()
{
    static RemovalPauseScope* scope = nullptr;
    return scope;
}

bool IsLarge(const struct stat& st)
{
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kRemovePieceBytes;
}

}  // namespace

RemovalPauseScope::RemovalPauseScope(std::function<void()> pause) : m_pause(std::move(pause)), m_outer(CurrentScope())
{
    CurrentScope() = this;
}

RemovalPauseScope::~RemovalPauseScope()
{
    CurrentScope() = m_outer;
}

void PauseBetweenRemovalPieces()
{
    if (RemovalPauseScope* scope = CurrentScope(); scope && scope->m_pause)
        scope->m_pause();
}

bool RemoveFileInPieces(const std::string& path)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0)
        return false;
    // A link, a small file or a file with another name goes as a name only: the blocks
    // of a file that another name keeps are not this removal's to free.
    if (!IsLarge(named) || named.st_nlink != 1)
        return ::unlink(path.c_str()) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        // Read-only, or no longer the file looked at: the name goes the usual way.
        if (fd >= 0)
            ::close(fd);
        return ::unlink(path.c_str()) == 0;
    }
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    CloseRemovedFile(fd);
    return true;
}

void CloseRemovedFile(int fd)
{
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && IsLarge(st) && st.st_nlink == 0) {
        // From the end, so that what is left is always the file's beginning; the last
        // piece goes with the close.
        auto size = static_cast<std::uint64_t>(st.st_size);
        while (size > kRemovePieceBytes) {
            size -= kRemovePieceBytes;
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
                break;
            PauseBetweenRemovalPieces();
        }
    }
    ::close(fd);
}

}  // namespace platform
