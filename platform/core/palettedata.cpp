/*
 * Holds a palette of kColors colours plus a contrast and converts it to and from a fixed-size
 * little-endian byte string. Each colour is stored as four bytes, followed by the bit pattern of
 * the float contrast.
 */
#include "palettedata.h"

#include "littleendian.h"

#include <cmath>
#include <cstring>

PaletteData::PaletteData()
{
    for (std::size_t i = 0; i < kColors; ++i)
        colors[i] = static_cast<std::uint32_t>(i) * 0x040404u;
    contrast = 1.0f;
}

float PaletteData::ValidContrast(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 1.0f;
}

std::string PaletteData::ToBytes() const
{
    std::string out;
    out.reserve(kStoredSize);
    for (std::uint32_t color : colors)
        platform::PutLittleEndian(out, color, 4);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &contrast, sizeof bits);
    platform::PutLittleEndian(out, bits, 4);
    return out;
}

bool PaletteData::FromBytes(std::string_view bytes)
{
    if (bytes.size() != kStoredSize)
        return false;
    // The contrast is decoded and checked before any colour is written, so a rejected buffer
    // leaves the palette unchanged.
    const auto contrastBits = static_cast<std::uint32_t>(platform::GetLittleEndian(bytes, 4 * kColors, 4));
    float newContrast = 0.0f;
    std::memcpy(&newContrast, &contrastBits, sizeof newContrast);
    // NaN, infinity, zero or a negative value becomes 1.0 rather than a failure.
    newContrast = ValidContrast(newContrast);
    // The sliders turn the contrast into a position; it must be a number they can hold.
    if (newContrast > kMaxContrast)
        return false;
    for (std::size_t i = 0; i < kColors; ++i)
        colors[i] = static_cast<std::uint32_t>(platform::GetLittleEndian(bytes, 4 * i, 4));
    contrast = newContrast;
    return true;
}

bool operator==(const PaletteData& a, const PaletteData& b)
{
    // Colours are compared bytewise; contrast uses float equality.
    return std::memcmp(a.colors, b.colors, sizeof a.colors) == 0 && a.contrast == b.contrast;
}
