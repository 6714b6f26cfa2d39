/*
 * Reads Caps, Num and Scroll Lock from the X keyboard extension, where the build has XKB and Qt's
 * xcb support. Each lock's indicator bit is looked up by name once per display and cached. Each
 * call then fetches the current indicator state and masks it with those bits. Builds without XKB
 * and processes with no X11 display always answer none.
 */
#include "keyboardlocks.h"

#include <QGuiApplication>

#if defined(QUARVIS_HAVE_XKB) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#define QUARVIS_READ_XKB 1
#endif

namespace platform {

#ifdef QUARVIS_READ_XKB
namespace {

// The indicator bits of the three locks on one display, found by the indicators' names;
// a lock whose indicator the keyboard map does not name has no bit.
struct IndicatorBits {
    Display* display = nullptr;
    bool usable = false;
    unsigned caps = 0, num = 0, scroll = 0;
};

// Gives 0 when no atom of that name exists yet (True creates none), when the map has no indicator
// of that name, or when the index does not fit a 32-bit mask.
unsigned NamedIndicatorBit(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    int index = -1;
    if (atom == None || !XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr))
        return 0;
    return index >= 0 && index < 32 ? 1u << index : 0u;
}

const IndicatorBits& BitsOf(Display* display)
{
    // A single cache keyed by the display pointer; asking for another display rebuilds it.
    static IndicatorBits bits;
    if (bits.display == display)
        return bits;
    bits = IndicatorBits();
    bits.display = display;
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return bits;
    bits.caps = NamedIndicatorBit(display, "Caps Lock");
    bits.num = NamedIndicatorBit(display, "Num Lock");
    bits.scroll = NamedIndicatorBit(display, "Scroll Lock");
    // Usable once any lock has a bit; a lock without a bit then always reads as off.
    bits.usable = (bits.caps | bits.num | bits.scroll) != 0;
    return bits;
}

}  // namespace
#endif

std::optional<KeyboardLocks> ReadKeyboardLocks()
{
#ifdef QUARVIS_READ_XKB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const IndicatorBits& bits = BitsOf(display);
    unsigned state = 0;
    if (!bits.usable || XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    KeyboardLocks locks;
    locks.caps = (state & bits.caps) != 0;
    locks.num = (state & bits.num) != 0;
    locks.scroll = (state & bits.scroll) != 0;
    return locks;
#else
    return std::nullopt;
#endif
}

}  // namespace platform
