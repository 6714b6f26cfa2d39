#pragma once

#include "platformapi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The display palette of the radargrams: 64 colours 0x00RRGGBB (entry 32 is the
// colour of a zero sample) followed directly by the contrast factor. Stored as one
// block of 260 bytes, little-endian. The palette editor works on this record too.
struct PLATFORM_API PaletteData {
    static constexpr std::size_t kColors = 64;
    static constexpr std::size_t kStoredSize = 260;
    static constexpr std::size_t kZeroEntry = 32;
    // The largest contrast the sliders and the editor can hold.
    static constexpr float kMaxContrast = 65535.0f;

    std::uint32_t colors[kColors];
    float contrast;

    // The grey ramp: colour i = i * 0x040404, contrast 1.0.
    PaletteData();

    // A contrast that is zero, negative or not a number would blank or invert every
    // radargram: such a value becomes 1.0.
    static float ValidContrast(float contrast);

    std::string ToBytes() const;
    // False, leaving the palette unchanged, for a block of the wrong length or a
    // contrast above kMaxContrast. A zero, negative or non-finite contrast is taken as
    // 1.0 with the colours of the block.
    bool FromBytes(std::string_view bytes);
};
static_assert(sizeof(PaletteData) == PaletteData::kStoredSize);

PLATFORM_API bool operator==(const PaletteData& a, const PaletteData& b);
