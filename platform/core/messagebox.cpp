/*
 * Routes each message box to a test responder, then to the GUI handler, and falls back to standard
 * error with the default answer. While a MessageBoxBatch lives, OK-only boxes are held in a
 * process-wide list instead of shown. The batch depth and that list sit in function-local statics,
 * so nested batches only count up and down and every MessageBox call shares them. The list is
 * shown as one combined box when the outermost batch ends, or just before any box with other
 * buttons is shown.
 */
#include "messagebox.h"

#include <cstdio>
#include <utility>
#include <vector>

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

struct Batch {
    int depth = 0;
    std::vector<MessageBoxRequest> pending;
};

Batch& Gathered()
{
    static Batch batch;
    return batch;
}

// The responder wins over the handler. With neither, nobody can be asked, so the box is printed
// and answered with its default button.
int Show(const MessageBoxRequest& request)
{
    if (Responder())
        return Responder()(request);
    if (Handler())
        return Handler()(request);
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return DefaultAnswer(request.flags);
}

// Error before warning before information.
int Severity(unsigned flags)
{
    // Question and missing icons both rank 0, below information.
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return 3;
    case MB_ICONWARNING: return 2;
    case MB_ICONINFORMATION: return 1;
    default: return 0;
    }
}

void ShowGathered()
{
    // The list is taken out and left empty before anything is shown. A box queued while a handler
    // runs then lands in a fresh list, not the one being combined.
    std::vector<MessageBoxRequest> pending = std::move(Gathered().pending);
    Gathered().pending.clear();
    if (pending.empty())
        return;
    // The first box's caption and flags stay unless a later one is strictly more severe, so the
    // earlier box wins a tie. Example: info "A", error "B", warning "C" gives text "A\n\nB\n\nC"
    // with B's caption and flags.
    MessageBoxRequest one = pending.front();
    for (std::size_t i = 1; i < pending.size(); ++i) {
        one.text += "\n\n" + pending[i].text;
        if (Severity(pending[i].flags) > Severity(one.flags)) {
            one.caption = pending[i].caption;
            one.flags = pending[i].flags;
        }
    }
    Show(one);
}

}  // namespace

MessageBoxBatch::MessageBoxBatch()
{
    ++Gathered().depth;
}

MessageBoxBatch::~MessageBoxBatch()
{
    // Only the outermost batch shows the boxes; going from depth 2 to 1 shows nothing.
    if (--Gathered().depth == 0)
        ShowGathered();
}

int DefaultAnswer(unsigned flags)
{
    // A second-button default only changes sets that have a second button. MB_YESNO|MB_DEFBUTTON2
    // gives IDNO, while MB_OK|MB_DEFBUTTON2 falls through to IDOK.
    if ((flags & MB_DEFMASK) == MB_DEFBUTTON2) {
        switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        case MB_ABORTRETRYIGNORE: return IDRETRY;
        case MB_YESNOCANCEL:
        case MB_YESNO: return IDNO;
        default: break;
        }
    }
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
    // Any icon still counts as OK-only, and the caller gets IDOK at once without the box being
    // seen yet.
    if (Gathered().depth > 0 && (flags & MB_TYPEMASK) == MB_OK) {
        // The same text twice (two levels saying one thing) is shown once.
        for (const MessageBoxRequest& p : Gathered().pending)
            if (p.text == text)
                return IDOK;
        Gathered().pending.push_back(request);
        return IDOK;
    }
    // A question comes after what was to be said before it.
    ShowGathered();
    return Show(request);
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
