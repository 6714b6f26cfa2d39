#pragma once

#include "messagebox.h"
#include "platformapi.h"
#include "windowhandle.h"

#include <functional>
#include <string>

namespace platform {

// A modal editor that a layer without widgets opens through a table the GUI fills (the
// filter library's Filter Manager and settings dialogs): what it is and its owner.
struct ModalRequest {
    std::string title;
    WindowHandle owner = nullptr;
};

using ModalHandler = std::function<int(const ModalRequest&)>;

// Runs `show`, which opens the editor and returns IDOK or IDCANCEL; when a test installed
// a responder, the responder answers instead and `show` does not run.
PLATFORM_API int RunModal(const ModalRequest& request, const std::function<int()>& show);

// Tests install a responder that answers in place of every editor run through RunModal;
// an empty function removes it.
PLATFORM_API void SetModalResponder(ModalHandler responder);

}  // namespace platform
