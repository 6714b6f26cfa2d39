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

    std::uint32_t flags = 0;
    std::uint32_t showCmd = SW_SHOWNORMAL;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normalPosition;

    std::string ToBytes() const;
    // False, leaving the record unchanged, for a block that is not 44 bytes long or
    // does not say so in its first value.
    bool FromBytes(std::string_view bytes);

    // The place of `window` now.
    static WindowPlacement Get(const QWidget& window);
    // Puts `window` there, when the normal rectangle is a sane size and its top edge
    // lies on a screen that exists now (a placement stored on a screen that has gone
    // would leave the window out of reach). False, with the window untouched, otherwise.
    bool Apply(QWidget& window) const;
    bool LiesOnAScreen(const QWidget& window) const;
};

}  // namespace platform
