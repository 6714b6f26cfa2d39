#pragma once

#include "platformapi.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// A temporary file in the folder of `target` that takes the target's place only when
// Commit succeeds; until then the target is untouched, and a replacement that is
// dropped removes its temporary file.
class PLATFORM_API ReplacementFile {
public:
    // mode < 0: a replaced file keeps its permissions, a new file gets the usual ones.
    explicit ReplacementFile(const std::string& target, int mode = -1);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const void* data, std::size_t size);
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
};

// Replaces the file at `path` with `bytes` through a ReplacementFile: any failure leaves
// the old file as it was.
PLATFORM_API bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      std::string* error = nullptr);

// True when `path` names an existing file that carries no write permission at all: the
// user's "read-only" mark, which a writer honours although a rename could replace it.
PLATFORM_API bool IsReadOnlyFile(const std::string& path);

}  // namespace platform
