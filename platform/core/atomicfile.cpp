#include "atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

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
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    m_fd = ::mkstemp(buffer.data());
    if (m_fd < 0) {
        Fail("cannot create a file in the folder of " + target);
        return;
    }
    m_tempPath = buffer.data();
    if (mode < 0) {
        struct stat st {};
        mode = ::stat(target.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : static_cast<int>(NewFileMode());
    }
    if (::fchmod(m_fd, static_cast<mode_t>(mode)) != 0)
        Fail("cannot set the permissions of " + target);
}

ReplacementFile::~ReplacementFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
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
    while (m_ok && m_fd >= 0 && size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail("cannot write " + m_target);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return m_ok && m_fd >= 0;
}

bool ReplacementFile::Commit(bool failIfExists)
{
    if (!m_ok || m_fd < 0)
        return false;
    if (::fsync(m_fd) != 0)
        Fail("cannot write " + m_target);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        Fail("cannot write " + m_target);
    if (!m_ok)
        return false;
    // link() refuses an existing target where rename() would replace it.
    if (failIfExists ? ::link(m_tempPath.c_str(), m_target.c_str()) != 0
                     : ::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return Fail("cannot replace " + m_target);
    if (!failIfExists)
        m_tempPath.clear();  // renamed: nothing left to remove
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    ReplacementFile file(path);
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

}  // namespace platform
