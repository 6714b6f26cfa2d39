#pragma once

#include "platform/core/platformapi.h"

#include <functional>
#include <string>

namespace platform {

// Opens a file in whatever program the desktop keeps for its type; true when the
// desktop took it.
using OpenDocumentHandler = std::function<bool(const std::string& path)>;

// The file at `path` (bytes as the program holds paths) in the desktop's viewer.
PLATFORM_API bool OpenDocument(const std::string& path);

// Tests install a responder that takes the request in place of the desktop; an empty
// function removes it.
PLATFORM_API void SetOpenDocumentResponder(OpenDocumentHandler responder);

}  // namespace platform
