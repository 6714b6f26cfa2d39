#pragma once

#include "platform/core/platformapi.h"

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

// Where a window lies, as the program stores it in the settings: the 44-byte record
// of length, flags, show state, minimised and maximised positions and the normal
// rectangle (left, top, right, bottom; relative to the parent's client area for a
// child window), all little-endian 32-bit integers.
class PLATFORM_API WindowPlacement {
public:
    static constexpr std::size_t kSize = 44;
    static constexpr std::int32_t kShowNormal = 1;
    static constexpr std::int32_t kShowMinimized = 2;
    static constexpr std::int32_t kShowMaximized = 3;

    // The placement of a shown window.
    static WindowPlacement Capture(const QWidget& window);
    std::string ToBytes() const;
    // False, leaving the placement unchanged, for a record of another length or size.
    bool FromBytes(std::string_view bytes);
    // Moves and sizes the window; false (nothing changes) when the rectangle is empty,
    // absurdly large or lies wholly outside the parent (or the screens for a
    // top-level window).
    bool Apply(QWidget& window) const;

    std::int32_t length = kSize;
    std::int32_t flags = 0;
    std::int32_t showCmd = kShowNormal;
    std::int32_t minX = -1;
    std::int32_t minY = -1;
    std::int32_t maxX = -1;
    std::int32_t maxY = -1;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

}  // namespace platform
