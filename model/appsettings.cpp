/*
 * Moves the user settings between AppSettings and a platform::Settings store, and holds small
 * helpers for units, rounding and file names. LoadSettings passes each integer through
 * GetIntInRange, so a value out of range falls back to its default. The velocity is stored as the
 * eight little-endian bytes of a double, through DoubleToBytes and BytesToDouble, and the palette
 * through PaletteData's own byte form. SaveSettings writes the same keys LoadSettings reads;
 * m_bData32 is not among them and is derived from ProfSize on each load.
 */
#include "appsettings.h"

#include "platform/core/littleendian.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"

#include <cmath>
#include <cstring>

namespace {

using platform::GetLittleEndian;
using platform::PutLittleEndian;

std::string DoubleToBytes(double value)
{
    std::uint64_t bits = 0;
    // Copying the bits keeps every double exactly, NaN and -0 included, so a saved velocity reads
    // back unchanged.
    std::memcpy(&bits, &value, sizeof bits);
    std::string out;
    PutLittleEndian(out, bits, 8);
    return out;
}

double BytesToDouble(std::string_view bytes)
{
    // Callers pass exactly eight bytes; LoadSettings checks the size first.
    const std::uint64_t bits = GetLittleEndian(bytes, 0, 8);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A stored integer is taken only inside its range; anything else gives the default.
int GetIntInRange(const platform::Settings& store, const char* key, int def, int lo, int hi)
{
    const int value = store.GetInt(key, def);
    // For kVertScale, a stored 5 lies outside 0 to 1 and gives kVertScaleDefault, 0.
    return value >= lo && value <= hi ? value : def;
}

}  // namespace

std::string AppSettings::MarkerTypeKey(int type)
{
    return platform::Format("Type #%d", type);
}

AppSettings::AppSettings() = default;

void AppSettings::LoadSettings(const platform::Settings& store)
{
    m_nZeroLevel = GetIntInRange(store, kZeroLevel, kZeroLevelDefault, -kMaxZeroLevel, kMaxZeroLevel);
    m_nVertScale = GetIntInRange(store, kVertScale, kVertScaleDefault, 0, 1);
    m_nProfOrder = GetIntInRange(store, kProfOrder, kProfOrderDefault, 0, 1);
    m_nProfSize = GetIntInRange(store, kProfSize, kProfSizeDefault, 0, 2);
    // Only ProfSize 1 (16-bit) clears m_bData32; 0 and 2 keep 32-bit samples.
    if (m_nProfSize == 1)
        m_bData32 = 0;
    else
        m_bData32 = 1;
    m_nMaxProfile = GetIntInRange(store, kMaxProfile, kMaxProfileDefault, 1, 10);
    m_nUnits = GetIntInRange(store, kUnits, kUnitsDefault, 0, 1);
    m_nTitleFlag = GetIntInRange(store, kTitleFlag, kTitleFlagDefault, 0, 1);
    m_strTitleText = store.GetString(kTitleText, "");
    m_nOrientation = GetIntInRange(store, kOrientation, kOrientationDefault, 0, 1);
    m_nCoordOrder = GetIntInRange(store, kCoordOrder, kCoordOrderDefault, 0, 1);
    m_strCurDir = store.GetString(kCurDir, "");
    m_nMapType = GetIntInRange(store, kMapType, kMapTypeDefault, 0, 3);
    m_nMapOpacity = GetIntInRange(store, kMapOpacity, kMapOpacityDefault, 0, 100);

    std::string bytes;
    if (store.GetBinary(kPalette, bytes))
        m_palette.FromBytes(bytes);
    if (store.GetBinary(kVelocity, bytes) && bytes.size() == 8) {
        const double velocity = BytesToDouble(bytes);
        // NaN, infinities, 0 or 350 are refused, and m_dVelocity keeps its earlier value, as it
        // does when the stored value is not eight bytes long.
        if (std::isfinite(velocity) && velocity > 0.0 && velocity <= kMaxVelocity)
            m_dVelocity = velocity;
    }
    for (int type = 0; type < kMarkerTypes; ++type)
        m_strMarkerTypes[static_cast<std::size_t>(type)] = store.GetString(MarkerTypeKey(type), "");
}

bool AppSettings::SaveSettings(platform::Settings& store) const
{
    store.WriteInt(kZeroLevel, m_nZeroLevel);
    store.WriteInt(kVertScale, m_nVertScale);
    store.WriteInt(kProfOrder, m_nProfOrder);
    store.WriteInt(kProfSize, m_nProfSize);
    store.WriteInt(kMaxProfile, m_nMaxProfile);
    store.WriteInt(kUnits, m_nUnits);
    store.WriteInt(kTitleFlag, m_nTitleFlag);
    store.WriteString(kTitleText, m_strTitleText);
    store.WriteInt(kOrientation, m_nOrientation);
    store.WriteInt(kCoordOrder, m_nCoordOrder);
    store.WriteBinary(kVelocity, DoubleToBytes(m_dVelocity));
    store.WriteBinary(kPalette, m_palette.ToBytes());
    store.WriteString(kCurDir, m_strCurDir);
    store.WriteInt(kMapType, m_nMapType);
    store.WriteInt(kMapOpacity, m_nMapOpacity);
    for (int type = 0; type < kMarkerTypes; ++type)
        store.WriteString(MarkerTypeKey(type), m_strMarkerTypes[static_cast<std::size_t>(type)]);
    return store.Flush();
}

std::string AppSettings::GetUnitName() const
{
    return m_nUnits == 1 ? "ft" : "m";
}

double AppSettings::ToMetres(double x) const
{
    // At 0.3048 m to the foot, 10 ft gives 3.048 m.
    return m_nUnits == 1 ? x * 0.3048 : x;
}

double AppSettings::ToDisplayUnits(double x) const
{
    return m_nUnits == 1 ? x / 0.3048 : x;
}

double RoundTo(double x, int n)
{
    const double y = x * n;
    // Beyond +-2^63 (or not a number) there is no integer part to round to.
    if (n == 0 || !(std::fabs(y) < 9223372036854775808.0))
        return x;
    const auto t = static_cast<std::int64_t>(y);
    const double td = static_cast<double>(t);
    // With x 1.25 and n 10: y is 12.5 and t is 12, the remainder 0.5 is not below 0.5, so 13 / 10
    // gives 1.3.
    return y - td < 0.5 ? td / n : (td + 1.0) / n;
}

std::string GetFileNameFromPath(const std::string& path)
{
    // Either separator counts, so a mixed path such as C:\data/L1.rd3 gives L1.rd3, and a trailing
    // separator gives an empty name.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
