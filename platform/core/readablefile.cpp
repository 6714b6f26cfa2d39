/*
 * Three checks on a path that rest on a stat made just before any read: OpenRegularFile opens only
 * a regular file within a size limit, WhyNotReadableFile puts into words why a path cannot be
 * read, and IsMissingPath tells absence apart from other failures. None keeps state, so each
 * answer holds only for the moment it was taken.
 */
#include "readablefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool OpenRegularFile(std::ifstream& in, const std::string& path, std::uintmax_t maxBytes, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        return false;
    };
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return fail("cannot open " + path);
    if (!S_ISREG(st.st_mode))
        return fail(path + " is not a file");
    // A limit of 0 turns the check off; with maxBytes 100, a file of 101 bytes is refused before
    // it is opened.
    if (maxBytes != 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return fail(path + " is too large (" + std::to_string(st.st_size) + " bytes)");
    in.open(path, std::ios::binary);
    if (!in)
        return fail("cannot open " + path);
    return true;
}

std::string WhyNotReadableFile(const std::string& path)
{
    struct stat st {};
    // An empty path is reported with the same words as a missing file, by setting errno to ENOENT
    // for strerror.
    if (path.empty()) {
        errno = ENOENT;
        return std::strerror(errno);
    }
    if (::stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode))
        return "it is a named pipe, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "it is a device, not a file";
    if (S_ISSOCK(st.st_mode))
        return "it is a socket, not a file";
    if (!S_ISREG(st.st_mode))
        return "it is not a file";
    // Opened without blocking: the path may have turned into something else meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return {};
}

bool IsMissingPath(const std::string& path)
{
    struct stat st {};
    // Only ENOENT and ENOTDIR count as missing; a stat that fails for another reason, such as
    // EACCES, counts as something being there.
    return path.empty() || (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

}  // namespace platform
