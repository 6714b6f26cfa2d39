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

}  // namespace platform
