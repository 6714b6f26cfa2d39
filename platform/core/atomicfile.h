#pragma once

#include "platformapi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The reason given when a file the user marked read-only is not replaced.
inline constexpr char kReadOnlyReason[] = "The file is read-only.";

// A temporary file in the folder of `target` that takes the target's place only when
// Commit succeeds; until then the target is untouched, and a replacement that is
// dropped removes its temporary file (one that a killed process leaves is removed
// later: see tempfiles.h).
//
// A target that is a symbolic link is written through: the file it names (following
// every link) is replaced, beside it, and the link stays. A target the user marked
// read-only (IsReadOnlyFile) is refused, with kReadOnlyReason as the error.
class PLATFORM_API ReplacementFile {
public:
    // mode < 0: a replaced file keeps its permissions, a new file gets the usual ones.
    explicit ReplacementFile(const std::string& target, int mode = -1);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    bool IsOpen() const { return m_fd >= 0; }
    // The file that Commit replaces: the target, or the file its links lead to.
    const std::string& FinalPath() const { return m_target; }
    // True when the target was refused as read-only.
    bool IsReadOnlyRefusal() const { return m_readOnly; }
    bool Write(const void* data, std::size_t size);
    // Has the system start writing what was written since the last call to the disk, and
    // waits for what the call before started: a long copy made of many writes leaves
    // Commit little to wait for. Failures show at Commit.
    void WriteBack();
    // Flushes, closes and moves the file into place. With failIfExists an existing
    // target is never replaced.
    bool Commit(bool failIfExists = false);
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& what);

    std::string m_target;
    std::string m_tempPath;
    std::string m_error;
    int m_fd = -1;
    bool m_ok = true;
    bool m_readOnly = false;
    std::uint64_t m_written = 0;
    std::uint64_t m_writeBackStarted = 0;  // bytes from 0 whose writing to disk was started
    std::uint64_t m_writeBackWaited = 0;   // bytes from 0 known to be on disk
};

// A seam for tests: asked before every write of a ReplacementFile with the file it will
// replace and the bytes written so far; an errno other than 0 fails that write as the
// system would have (ENOSPC: the disk is full). An empty function removes it.
using WriteFaultHook = std::function<int(const std::string& target, std::uint64_t written)>;
PLATFORM_API void SetWriteFaultHook(WriteFaultHook hook);

// Replaces the file at `path` with `bytes` through a ReplacementFile: any failure leaves
// the old file as it was; a read-only file is refused with kReadOnlyReason.
PLATFORM_API bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      std::string* error = nullptr);

// True when `path` names an existing file that carries no write permission at all: the
// user's "read-only" mark, which a writer honours although a rename could replace it.
PLATFORM_API bool IsReadOnlyFile(const std::string& path);

// The file a path leads to: the path itself unless it is a symbolic link, else the
// target of the link and of every link after it (relative ones taken from the folder of
// their link). The target need not exist. False, with errno ELOOP, for a loop.
PLATFORM_API bool FollowLinks(const std::string& path, std::string& target);

}  // namespace platform
