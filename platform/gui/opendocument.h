#pragma once

#include "platform/core/platformapi.h"

#include <functional>
#include <string>

namespace platform {

// Opens a file in whatever program the desktop keeps for its type; true when the
// desktop took it.
using OpenDocumentHandler = std::function<bool(const std::string& path)>;

// The file at `path` (bytes as the program holds paths) in a viewer: the desktop's
// choice inside a desktop session; elsewhere (a plain X session, where the desktop's
// launcher answers before it knows whether anything shows the file) the first viewer
// for the file's type found on PATH. False when none could be started.
PLATFORM_API bool OpenDocument(const std::string& path);

// The program OpenDocument starts outside a desktop session for the file at `path`:
// the full path of the first known viewer of its type on PATH, or "" when there is
// none.
PLATFORM_API std::string DocumentViewer(const std::string& path);

// Tests install a responder that takes the request in place of the desktop; an empty
// function removes it.
PLATFORM_API void SetOpenDocumentResponder(OpenDocumentHandler responder);

}  // namespace platform
