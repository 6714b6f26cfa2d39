#pragma once

#include "platform/core/fileerror.h"
#include "platform/core/mappedfile.h"
#include "platform/core/namedlock.h"

#include <cstdint>
#include <string>

// One read-only mapping of a sample file, guarded by a lock named after the file's
// path: while one holder has the view open, another process that opens the same path
// waits, at most platform::NamedLock::MaxWait(). Within one thread the same path may be
// opened through several objects at once.
class CMemMapFile {
public:
    // Share modes for MapFile. Linux has no mandatory share modes; the lock is what keeps
    // two programs apart.
    static constexpr std::uint32_t kShareRead = 0x1;
    static constexpr std::uint32_t kShareWrite = 0x2;

    enum class OpenStatus {
        Opened,
        NotMapped,   // no view to open
        TimedOut,    // another process (or thread) kept the lock for the whole wait
        LockFailed,  // the lock could not be used
    };

    CMemMapFile() = default;
    CMemMapFile(const CMemMapFile&) = delete;
    CMemMapFile& operator=(const CMemMapFile&) = delete;
    virtual ~CMemMapFile();

    // Maps an existing file, read-only (a writable mapping is refused). Refuses an empty
    // file and one of 4 GiB or more. With `named`, the lock is named after the path;
    // `growable` needs nothing here. On failure the object is unmapped and
    // GetError says why.
    [[nodiscard]] bool MapFile(const std::string& path, bool readOnly = true, std::uint32_t shareMode = kShareRead,
                 bool appendNull = false, bool named = false, bool growable = false, std::uint64_t startOffset = 0,
                 std::uint64_t bytesToMap = 0);
    // Maps m_dwLength bytes from startOffset of the file MapFile opened, and makes the
    // lock. On failure the object is unmapped.
    [[nodiscard]] bool MapHandle(std::uint64_t startOffset);
    // Mappings backed by memory alone have no counterpart here (and no user): both
    // report failure.
    bool MapMemory(const std::string& name, std::uint32_t size, bool readOnly);
    bool MapExistingMemory(const std::string& name, std::uint32_t size, bool readOnly);

    // Takes the lock (waiting at most timeoutMs, bounded by the lock's MaxWait) and
    // returns the mapped bytes; null when there is no view or the lock was not obtained
    // (GetOpenStatus tells which). Opening an open object returns the view again and
    // takes no further hold.
    const void* Open(std::uint32_t timeoutMs);
    // Releases the lock taken by Open; false when the object was not open.
    bool Close();
    // Writes the view back; false without a view.
    bool Flush();
    // The view's bytes [offset, offset + length) are not needed for now: they leave the
    // process's resident memory and are read again from the file when touched.
    void Release(std::uint64_t offset, std::uint64_t length) const { m_mapping.Release(offset, length); }
    // Closes, removes the view and the lock, and returns to the initial state.
    void UnMap();

    // The path with every '\' replaced by '_', in upper case; empty when not named.
    static std::string CreateMappingName(const std::string& path, bool named);
    std::string CreateMutexName() const;

    bool IsMapped() const { return m_lpData != nullptr; }
    bool IsOpen() const { return m_bOpen; }
    std::uint64_t GetLength() const { return m_dwLength; }
    // The mapped bytes the file still holds: GetLength() until another program shortens
    // the file under the view (the bytes beyond then read as zeros).
    std::uint64_t GetReadableLength() const { return m_mapping.ReadableSize(); }
    // True once after a read of the view met bytes its file no longer held.
    bool TakeFault() const { return m_mapping.TakeFault(); }
    const std::string& GetMappingName() const { return m_sMappingName; }
    OpenStatus GetOpenStatus() const { return m_openStatus; }
    // Why the last MapFile, MapHandle or Open failed, with the file concerned.
    const platform::FileError& GetError() const { return m_error; }

private:
    bool Refuse(const std::string& why);

    platform::MappedFile m_mapping;  // the file, then its view
    bool m_bReadOnly = true;
    bool m_bAppendNull = false;
    const void* m_lpData = nullptr;
    std::string m_sMappingName;
    bool m_bOpen = false;
    platform::NamedLock m_hMutex;  // created with the view when the mapping is named
    std::uint64_t m_dwLength = 0;
    OpenStatus m_openStatus = OpenStatus::NotMapped;
    std::string m_strPath;  // the file MapFile was given
    platform::FileError m_error;
};
