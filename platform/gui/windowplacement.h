#pragma once

#include "platform/core/platformapi.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

// Where a frame window stands, as the "DataView" and "MapView" settings keep it: the
// 44-byte WINDOWPLACEMENT record (length, flags, show command, minimised and
// maximised positions, normal rectangle; little-endian 32-bit values). A child
// window's rectangle is in its parent's coordinates.
struct PLATFORM_API WindowPlacement {
    static constexpr std::size_t kStoredSize = 44;
    static constexpr std::uint32_t SW_SHOWNORMAL = 1;
    static constexpr std::uint32_t SW_SHOWMINIMIZED = 2;
    static constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;
    // No frame is larger or further out than this on any desktop: a stored place beyond it
    // is no place.
    static constexpr int kMaxExtent = 100000;

    std::uint32_t flags = 0;
    std::uint32_t showCmd = SW_SHOWNORMAL;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normalPosition;

    std::string ToBytes() const;
    // False, leaving the record unchanged, for a block that is not 44 bytes long or
    // does not say so in its first value.
    bool FromBytes(std::string_view bytes);

    // The place of `window` now. A window that still stands where Apply fitted it gives
    // the place it was asked for: back on a screen with room it opens as large again.
    static WindowPlacement Get(const QWidget& window);
    // Puts `window` there, fitted into the room it has: a child into its parent (the MDI
    // area's window area), a top-level window into the available area of the screen it was
    // on, or of the nearest one. False, with the window untouched, when the normal
    // rectangle is no sane place (empty, or beyond any desktop).
    bool Apply(QWidget& window) const;
    // `rect` inside `area`: moved in as far as needed, its size kept where it fits and cut
    // to the area's where it does not. An empty area leaves `rect` as it is.
    static QRect FitInto(const QRect& rect, const QRect& area);
    // The room `window` is placed in at `wanted`, in the coordinates of its geometry; empty
    // for a child whose parent is not shown.
    static QRect RoomFor(const QWidget& window, const QRect& wanted);
};

}  // namespace platform
