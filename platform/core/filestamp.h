#pragma once

#include "platformapi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A file as this program last read or wrote it: enough to tell, before the program
// replaces it, whether another program (another user, another machine on a shared
// folder, another session) has changed it since. Meant for the small text files of a
// project; the bytes are hashed, never kept.
struct PLATFORM_API FileStamp {
    std::string path;  // the file the stamp belongs to; empty: nothing known
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t hash = 0;

    // The file at `path` as it is now.
    static FileStamp Take(const std::string& path);

    // True when the file at `path` holds what this stamp does not know: it was created,
    // or holds other bytes, since the stamp was taken. False when the stamp is of another
    // file or of none, when the file is gone (replacing it loses nothing), and when it
    // was only rewritten with the same bytes. Its bytes are read only when its size,
    // time and identity do not already say it is the same file.
    bool IsChangedOnDisk(const std::string& path) const;
};

// True when the file at `path` holds exactly `bytes`: replacing it with them loses nothing.
PLATFORM_API bool FileHoldsBytes(const std::string& path, std::string_view bytes);

}  // namespace platform
