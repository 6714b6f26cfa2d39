#pragma once

#include "platformapi.h"

#include <string>

namespace platform {

// Copies a file, replacing the target unless failIfExists. Unlike a plain copy on Linux
// it never destroys data: a copy of a file onto itself (same device and inode, whatever
// the path says) is refused, and the target is replaced by renaming a finished
// temporary copy over it, so a target that is mapped by a reader keeps its old pages.
PLATFORM_API bool CopyFile(const std::string& source, const std::string& target, bool failIfExists,
                           std::string* error = nullptr);

}  // namespace platform
