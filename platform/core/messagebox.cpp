#include "messagebox.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

MessageBoxHandler& Responder()
{
    static MessageBoxHandler responder;
    return responder;
}

}  // namespace

int DefaultAnswer(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags, WindowHandle owner)
{
    const MessageBoxRequest request{text, caption, flags, owner};
    if (Responder())
        return Responder()(request);
    if (Handler())
        return Handler()(request);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return DefaultAnswer(flags);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    Handler() = std::move(handler);
}

void SetMessageBoxResponder(MessageBoxHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform
