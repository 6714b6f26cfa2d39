#include "mappedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool Fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

std::size_t PageSize()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

std::size_t RoundUp(std::size_t n, std::size_t page)
{
    return (n + page - 1) / page * page;
}

}  // namespace

MappedFile::~MappedFile()
{
    Close();
}

bool MappedFile::Open(const std::string& path, std::string* error)
{
    Close();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Fail(error, "cannot open " + path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(error, "cannot read the size of " + path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(error, path + " is not a regular file", EINVAL);
    }
    m_fd = fd;
    m_fileSize = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool MappedFile::Map(std::uint64_t offset, std::uint64_t length, std::size_t zeroTail, std::string* error)
{
    if (m_fd < 0 || m_view)
        return Fail(error, m_view ? "already mapped" : "no open file", EINVAL);
    // The size again: the file may have changed since it was opened.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return Fail(error, "cannot read the file size", errno);
    m_fileSize = static_cast<std::uint64_t>(st.st_size);
    if (length == 0)
        return Fail(error, "nothing to map", EINVAL);
    if (offset > m_fileSize || length > m_fileSize - offset)
        return Fail(error, "the range lies beyond the end of the file", EINVAL);

    const std::size_t page = PageSize();
    const std::uint64_t aligned = offset - offset % page;
    const std::uint64_t delta = offset - aligned;
    const std::uint64_t limit = std::numeric_limits<std::size_t>::max() - 2 * page;
    if (length > limit - delta || zeroTail > limit - delta - length)
        return Fail(error, "the range is too large to map", EFBIG);
    const std::size_t fileBytes = static_cast<std::size_t>(delta + length);
    const off_t fileOffset = static_cast<off_t>(aligned);

    void* view = MAP_FAILED;
    std::size_t viewSize = fileBytes;
    if (zeroTail == 0) {
        view = ::mmap(nullptr, fileBytes, PROT_READ, MAP_SHARED, m_fd, fileOffset);
        if (view == MAP_FAILED)
            return Fail(error, "cannot map the file", errno);
    } else {
        // Zero pages reserved for data and tail; the file's pages go over the start as a
        // private copy, so the tail can be cleared where it shares the file's last page.
        viewSize = RoundUp(fileBytes + zeroTail, page);
        view = ::mmap(nullptr, viewSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (view == MAP_FAILED)
            return Fail(error, "cannot reserve memory for the mapping", errno);
        if (::mmap(view, fileBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, m_fd, fileOffset) ==
            MAP_FAILED) {
            const int err = errno;
            ::munmap(view, viewSize);
            return Fail(error, "cannot map the file", err);
        }
        const std::size_t filePages = RoundUp(fileBytes, page);
        std::memset(static_cast<unsigned char*>(view) + fileBytes, 0, std::min(zeroTail, filePages - fileBytes));
        ::mprotect(view, filePages, PROT_READ);
    }
    m_view = view;
    m_viewSize = viewSize;
    m_data = static_cast<const unsigned char*>(view) + delta;
    m_length = length;
    ::close(m_fd);
    m_fd = -1;
    return true;
}

bool MappedFile::Flush()
{
    return !m_view || ::msync(m_view, m_viewSize, MS_SYNC) == 0;
}

void MappedFile::Release(std::uint64_t offset, std::uint64_t length) const
{
    if (!m_view || offset >= m_length || length == 0)
        return;
    length = std::min(length, m_length - offset);
    const std::size_t page = PageSize();
    // Every page the range touches, within the view: a page shared with bytes beside the
    // range is read again when they are.
    const auto view = reinterpret_cast<std::uintptr_t>(m_view);
    const auto from = reinterpret_cast<std::uintptr_t>(m_data + offset) / page * page;
    const auto to = std::min<std::uintptr_t>(RoundUp(reinterpret_cast<std::uintptr_t>(m_data + offset + length), page),
                                             view + RoundUp(m_viewSize, page));
    if (from < to)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void MappedFile::Close()
{
    if (m_view)
        ::munmap(m_view, m_viewSize);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileSize = 0;
    m_view = nullptr;
    m_viewSize = 0;
    m_data = nullptr;
    m_length = 0;
}

}  // namespace platform
