#include "mappedfile.h"

#include "readablefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// The file-backed ranges of every view, for the SIGBUS handler: a fault inside one of
// them means its file was shortened under the view. The handler reads the table
// without locks, so entries are plain atomics in blocks that are never freed; views
// are made and removed outside the handler, under g_guardMutex.
struct GuardRange {
    std::atomic<std::uintptr_t> begin{0};  // 0: free
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::uintptr_t> zeroFrom{0};  // first address the handler put zeros at
    std::atomic<int> faulted{0};
};

struct GuardBlock {
    static constexpr int kRanges = 256;
    GuardRange ranges[kRanges];
    std::atomic<GuardBlock*> next{nullptr};
};

GuardBlock g_guards;
std::mutex g_guardMutex;
std::once_flag g_handlerInstalled;
struct sigaction g_previousBus {};
std::uintptr_t g_pageSize = 4096;

// Passes a SIGBUS that is none of the views' on to whoever handled it before.
void ForwardBus(int signal, siginfo_t* info, void* context)
{
    if ((g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_sigaction) {
        g_previousBus.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN && g_previousBus.sa_handler) {
        g_previousBus.sa_handler(signal);
        return;
    }
    // The default action: the faulting access runs again and ends the process as it would
    // have without this handler.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(SIGBUS, &plain, nullptr);
}

// A read of a view beyond the end of its shortened file: zero pages take the place of
// the missing ones, from the faulting page to the end of the view, and the access is
// repeated. Only system calls and atomics here.
void OnBus(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
    if (info && info->si_code == BUS_ADRERR && address != 0) {
        for (GuardBlock* block = &g_guards; block; block = block->next.load(std::memory_order_acquire)) {
            for (GuardRange& range : block->ranges) {
                const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
                const std::uintptr_t end = range.end.load(std::memory_order_acquire);
                if (begin == 0 || address < begin || address >= end)
                    continue;
                const std::uintptr_t page = address & ~(g_pageSize - 1);
                const long mapped = ::syscall(SYS_mmap, page, end - page, PROT_READ,
                                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
                if (mapped == static_cast<long>(page)) {
                    if (page < range.zeroFrom.load(std::memory_order_relaxed))
                        range.zeroFrom.store(page, std::memory_order_relaxed);
                    range.faulted.store(1, std::memory_order_release);
                    errno = savedErrno;
                    return;
                }
            }
        }
    }
    errno = savedErrno;
    ForwardBus(signal, info, context);
}

void InstallHandler()
{
    std::call_once(g_handlerInstalled, [] {
        g_pageSize = PageSize();
        struct sigaction action {};
        action.sa_sigaction = OnBus;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBus);
    });
}

GuardRange* Guard(const void* begin, std::size_t size)
{
    InstallHandler();
    const std::lock_guard<std::mutex> lock(g_guardMutex);
    GuardBlock* block = &g_guards;
    for (;;) {
        for (GuardRange& range : block->ranges) {
            if (range.begin.load(std::memory_order_relaxed) != 0)
                continue;
            const auto start = reinterpret_cast<std::uintptr_t>(begin);
            range.faulted.store(0, std::memory_order_relaxed);
            range.zeroFrom.store(start + size, std::memory_order_relaxed);
            range.end.store(start + size, std::memory_order_release);
            range.begin.store(start, std::memory_order_release);
            return &range;
        }
        GuardBlock* next = block->next.load(std::memory_order_acquire);
        if (!next) {
            next = new GuardBlock;
            block->next.store(next, std::memory_order_release);
        }
        block = next;
    }
}

void Unguard(void* entry)
{
    if (!entry)
        return;
    const std::lock_guard<std::mutex> lock(g_guardMutex);
    auto* range = static_cast<GuardRange*>(entry);
    range->begin.store(0, std::memory_order_release);
    range->end.store(0, std::memory_order_release);
    range->faulted.store(0, std::memory_order_relaxed);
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
    // The errors say only why: the caller names the file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(error, "cannot read its size", err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // Named as what it is ("it is a folder, not a file"), as the other readers name it.
        const std::string what = WhyNotReadableFile(path);
        if (error)
            *error = what.empty() ? std::string("it is not a file") : what;
        return false;
    }
    m_fd = fd;
    m_fileSize = static_cast<std::uint64_t>(st.st_size);
    m_path = path;
    m_device = static_cast<std::uint64_t>(st.st_dev);
    m_inode = static_cast<std::uint64_t>(st.st_ino);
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
    m_offset = offset;
    m_guard = Guard(view, RoundUp(fileBytes, page));
    ::close(m_fd);
    m_fd = -1;
    return true;
}

std::uint64_t MappedFile::ReadableSize() const
{
    if (!m_view)
        return 0;
    // By the path: the view keeps no descriptor. Another file there now (a rename over
    // it, a deletion) leaves the mapped one, and its size, as they were.
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == m_device &&
        static_cast<std::uint64_t>(st.st_ino) == m_inode)
        m_fileSize = std::min(m_fileSize, static_cast<std::uint64_t>(st.st_size));
    std::uint64_t readable = m_fileSize > m_offset ? std::min(m_length, m_fileSize - m_offset) : 0;
    // Pages read as zeros since stay zeros, whatever the file holds again.
    const auto* range = static_cast<const GuardRange*>(m_guard);
    const std::uintptr_t zeroFrom = range->zeroFrom.load(std::memory_order_acquire);
    const auto data = reinterpret_cast<std::uintptr_t>(m_data);
    readable = std::min<std::uint64_t>(readable, zeroFrom > data ? zeroFrom - data : 0);
    return readable;
}

bool MappedFile::TakeFault() const
{
    return m_guard && static_cast<GuardRange*>(m_guard)->faulted.exchange(0, std::memory_order_acq_rel) != 0;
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
    // The range leaves the table before its addresses can be used again.
    Unguard(m_guard);
    m_guard = nullptr;
    if (m_view)
        ::munmap(m_view, m_viewSize);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileSize = 0;
    m_path.clear();
    m_device = 0;
    m_inode = 0;
    m_offset = 0;
    m_view = nullptr;
    m_viewSize = 0;
    m_data = nullptr;
    m_length = 0;
}

}  // namespace platform
