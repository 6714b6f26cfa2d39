#pragma once

#include "platformapi.h"

#include <string>
#include <string_view>

namespace platform {

// Replaces the file at `path` with `bytes`: the bytes go to a temporary file in the
// same folder, which is flushed, closed and then renamed over the target. Any failure
// leaves the old file as it was and removes the temporary file. A new file gets the
// usual permissions; a replaced file keeps its own.
PLATFORM_API bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      std::string* error = nullptr);

}  // namespace platform
