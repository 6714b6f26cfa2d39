#pragma once

#include "platformapi.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace platform {

// Opens `path` for reading, in binary mode, only when it is a regular file of at most
// maxBytes (0: any size). A folder, FIFO or device named like a survey file is refused:
// opening a FIFO blocks and a device may never end.
PLATFORM_API bool OpenRegularFile(std::ifstream& in, const std::string& path, std::uintmax_t maxBytes = 0,
                                  std::string* error = nullptr);

// Why `path` cannot be read as a file, in words a message can show after the path: empty
// when it is a regular file that opens for reading; else what it is instead ("it is a
// folder, not a file") or the system's reason ("No such file or directory").
PLATFORM_API std::string WhyNotReadableFile(const std::string& path);

// True when nothing at all is at `path` (it, or a folder on its way, does not exist).
PLATFORM_API bool IsMissingPath(const std::string& path);

}  // namespace platform
