#pragma once

#include "platformapi.h"
#include "windowhandle.h"

#include <functional>
#include <string>

namespace platform {

// Button sets, icons and answers keep their Windows values, so stored or logged
// numbers mean the same on every platform.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    // The second button is the default (Enter, and the answer when nobody can be asked).
    MB_DEFBUTTON2 = 0x100,
    MB_DEFMASK = 0xF00,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
    WindowHandle owner = nullptr;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a modal message box and returns the button pressed (IDOK, IDYES, ...).
// Text and caption are bytes as the program holds them (UTF-8 or Windows-1252).
PLATFORM_API int MessageBox(const std::string& text, const std::string& caption, unsigned flags,
                            WindowHandle owner = nullptr);

// The answer a box gets when nobody can be asked: its default button, the first one
// unless MB_DEFBUTTON2 makes it the second.
PLATFORM_API int DefaultAnswer(unsigned flags);

// The GUI layer installs the handler that shows real boxes. Without one, boxes are
// written to standard error and answered with DefaultAnswer.
PLATFORM_API void SetMessageBoxHandler(MessageBoxHandler handler);

// A responder takes precedence over the handler; tests install one to record and
// answer every box. Pass an empty function to remove it.
PLATFORM_API void SetMessageBoxResponder(MessageBoxHandler responder);

// For its lifetime, boxes that only inform (an OK button alone) are gathered instead of
// shown; they come as one box when the outermost batch ends, or before the first
// question asked meanwhile: the texts one after the other, with the caption and icon of
// the most severe. So one failure that several levels report reaches the user once.
class PLATFORM_API MessageBoxBatch {
public:
    MessageBoxBatch();
    ~MessageBoxBatch();
    MessageBoxBatch(const MessageBoxBatch&) = delete;
    MessageBoxBatch& operator=(const MessageBoxBatch&) = delete;
};

}  // namespace platform
