/*
 * Replaces a file by writing a temporary file beside it and renaming or linking that over the
 * target only at Commit. The constructor resolves symbolic links, refuses read-only targets,
 * clears stale temporaries, creates the temporary and sets its permissions. After that, Write and
 * WriteBack may be called any number of times, then Commit once. Failures latch in m_ok, with the
 * first message kept, so every later call becomes a no-op. The destructor removes whatever
 * temporary name is left.
 */
#include "atomicfile.h"

#include "fileremoval.h"
#include "tempfiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

WriteFaultHook& FaultHook()
{
    static WriteFaultHook hook;
    return hook;
}

// umask can only be read by setting it, so it is set to 0 and restored. With the common mask 022
// the result is 0666 & ~022 = 0644.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target, int mode) : m_target(target)
{
    if (target.empty()) {
        errno = ENOENT;
        Fail("empty file name");
        return;
    }
    // Through a link to the file it names: the link is the user's, and so is its target.
    if (!FollowLinks(target, m_target)) {
        Fail("cannot replace " + target);
        return;
    }
    // Set directly rather than through Fail, so the message has no errno text. m_fd stays -1, so
    // Write and Commit then return false.
    if (IsReadOnlyFile(m_target)) {
        m_readOnly = true;
        m_ok = false;
        m_error = kReadOnlyReason;
        return;
    }
    const std::size_t slash = m_target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    // What killed writers left here goes before this program adds a file of its own.
    RemoveStaleTemporaryFilesOnce(folder);
    m_fd = CreateTemporaryFile(folder, name, m_tempPath);
    if (m_fd < 0) {
        m_tempPath.clear();
        Fail("cannot create a file in the folder of " + m_target);
        return;
    }
    // An existing target keeps its full permission bits, including setuid, setgid and sticky
    // (07777); a new file gets what the umask allows.
    if (mode < 0) {
        struct stat st {};
        mode = ::stat(m_target.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777)
                                                  : static_cast<int>(NewFileMode());
    }
    if (::fchmod(m_fd, static_cast<mode_t>(mode)) != 0)
        Fail("cannot set the permissions of " + m_target);
}

ReplacementFile::~ReplacementFile()
{
    // A dropped replacement may be most of a large copy: its name goes at once, its
    // blocks piece by piece (see fileremoval.h).
    if (!m_tempPath.empty()) {
        // With the name already gone, the open descriptor goes to CloseRemovedFile. If the unlink
        // fails or there is no descriptor, the path is removed by RemoveFileInPieces instead.
        if (m_fd >= 0 && ::unlink(m_tempPath.c_str()) == 0) {
            CloseRemovedFile(m_fd);
            return;
        }
        if (m_fd >= 0)
            ::close(m_fd);
        RemoveFileInPieces(m_tempPath);
        return;
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ReplacementFile::Fail(const std::string& what)
{
    if (m_ok)
        m_error = what + ": " + std::strerror(errno);
    m_ok = false;
    return false;
}

bool ReplacementFile::Write(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    // Loops over partial writes and retries on EINTR. Example: 3 MB written 1 MB per call takes
    // three passes, and the hook is asked at 0, 1 MB and 2 MB.
    while (m_ok && m_fd >= 0 && size > 0) {
        if (const WriteFaultHook& hook = FaultHook()) {
            if (const int err = hook(m_target, m_written)) {
                errno = err;
                return Fail("cannot write " + m_target);
            }
        }
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail("cannot write " + m_target);
        p += n;
        size -= static_cast<std::size_t>(n);
        m_written += static_cast<std::uint64_t>(n);
    }
    return m_ok && m_fd >= 0;
}

void ReplacementFile::WriteBack()
{
    if (m_fd < 0 || !m_ok)
        return;
    // Two stages: first wait for the range the previous call started, then start the new one.
    // Example: written 1 MB starts 0..1M; written 2 MB waits on 0..1M and starts 1M..2M. Errors
    // are ignored here; fsync in Commit reports them.
    if (m_writeBackStarted > m_writeBackWaited) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_writeBackWaited),
                          static_cast<off_t>(m_writeBackStarted - m_writeBackWaited),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        m_writeBackWaited = m_writeBackStarted;
    }
    if (m_written > m_writeBackStarted) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_writeBackStarted),
                          static_cast<off_t>(m_written - m_writeBackStarted), SYNC_FILE_RANGE_WRITE);
        m_writeBackStarted = m_written;
    }
}

bool ReplacementFile::Commit(bool failIfExists)
{
    if (!m_ok || m_fd < 0)
        return false;
    if (::fsync(m_fd) != 0)
        Fail("cannot write " + m_target);
    const int fd = m_fd;
    // Cleared before close so the destructor never closes it again, even when close fails.
    m_fd = -1;
    if (::close(fd) != 0)
        Fail("cannot write " + m_target);
    if (!m_ok)
        return false;
    // link() refuses an existing target where rename() would replace it.
    if (failIfExists ? ::link(m_tempPath.c_str(), m_target.c_str()) != 0
                     : ::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return Fail("cannot replace " + m_target);
    // After link() the temporary name still exists, so it stays in m_tempPath for the destructor
    // to remove.
    if (!failIfExists)
        m_tempPath.clear();  // renamed: nothing left to remove
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    ReplacementFile file(path);
    // A refused or failed constructor already set m_ok false, so Write returns false and its
    // message is the one reported.
    const bool ok = file.Write(bytes.data(), bytes.size()) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    return ok;
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void SetWriteFaultHook(WriteFaultHook hook)
{
    FaultHook() = std::move(hook);
}

bool FollowLinks(const std::string& path, std::string& target)
{
    std::string current = path;
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = current;
            return true;
        }
        // A link's st_size is the length of its text; 0 falls back to 255. One extra byte lets a
        // full buffer reveal truncation, since readlink adds no terminator and a result filling
        // the buffer may be cut, so the loop below doubles and rereads.
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = 0;
        for (;;) {
            n = ::readlink(current.c_str(), buffer.data(), buffer.size());
            if (n < 0) {
                target = current;
                return true;  // gone meanwhile: the path is the file
            }
            if (static_cast<std::size_t>(n) < buffer.size())
                break;
            buffer.resize(buffer.size() * 2);
        }
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        if (!link.empty() && link.front() == '/') {
            current = link;
        } else {
            const std::size_t slash = current.rfind('/');
            // A relative link is joined to its own link's folder: /a/b/l pointing to ../c becomes
            // /a/b/../c.
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
    }
    errno = ELOOP;
    return false;
}

}  // namespace platform
