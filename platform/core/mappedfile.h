#pragma once

#include "platformapi.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A read-only memory mapping of part of a regular file: the file's bytes are paged in
// on access and never copied as a whole. Open, then Map; the file is closed once the
// view exists, so that thousands of views need no descriptors.
//
// Another program may shorten the file while it is mapped (truncate, or a copy written
// over it in place). Reading the view there would end the process (SIGBUS); instead the
// pages the file no longer backs read as zeros, and the reader learns of it:
// ReadableSize() gives the bytes the file still holds (checked against the file on
// disk before a read), and TakeFault() tells whether a read touched bytes that had gone
// meanwhile. A file replaced by renaming another over it keeps its old, mapped bytes.
class PLATFORM_API MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Opens an existing regular file for reading (a FIFO, device or folder is refused);
    // `error` says why not, without naming the file.
    bool Open(const std::string& path, std::string* error = nullptr);
    bool IsOpen() const { return m_fd >= 0; }
    // Size of the open file in bytes (at Open, Map or the last ReadableSize).
    std::uint64_t FileSize() const { return m_fileSize; }

    // Maps `length` bytes from `offset` of the open file; the range must lie inside the
    // file. `zeroTail` zero bytes follow the data in memory (the file is not changed).
    bool Map(std::uint64_t offset, std::uint64_t length, std::size_t zeroTail, std::string* error = nullptr);
    bool IsMapped() const { return m_view != nullptr; }
    // Start of the mapped bytes, or null without a view.
    const unsigned char* Data() const { return m_data; }
    // Mapped bytes, without the zero tail.
    std::uint64_t Size() const { return m_length; }
    // The mapped bytes, from the start, that the file still holds: Size() until the file
    // is shortened. Looks at the file (by the path it was opened with, when that still
    // names the same file) each time; never grows again once it has shrunk past a read.
    std::uint64_t ReadableSize() const;
    // True once after a read of the view met bytes the file no longer held (they read
    // as zeros); the read should be repeated within ReadableSize().
    bool TakeFault() const;
    // Writes dirty pages back; true without a view (nothing to write).
    bool Flush();
    // Tells the system that the mapped bytes [offset, offset + length) are not needed for
    // now: the pages holding them leave this process's resident memory (a file's pages
    // stay in the system's cache) and are read again from the file when touched. Nothing
    // without a view or outside it.
    void Release(std::uint64_t offset, std::uint64_t length) const;

    // Removes the view and closes the file.
    void Close();

private:
    int m_fd = -1;
    mutable std::uint64_t m_fileSize = 0;
    std::string m_path;        // as opened: the file is looked at again by it
    std::uint64_t m_device = 0;  // which file that was
    std::uint64_t m_inode = 0;
    std::uint64_t m_offset = 0;  // of the mapped range in the file
    void* m_view = nullptr;  // page-aligned start of the mapping
    std::size_t m_viewSize = 0;
    const unsigned char* m_data = nullptr;
    std::uint64_t m_length = 0;
    void* m_guard = nullptr;  // the view's entry among the guarded ranges
};

}  // namespace platform
