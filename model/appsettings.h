#pragma once

#include "platform/core/palettedata.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Settings;
}

// Every user setting the model and the views read, with its stored name and default.
// The application object owns one, fills it at start-up and saves it at exit; the
// model is handed it instead of reaching for a window.
class AppSettings {
public:
    static constexpr int kMarkerTypes = 14;

    // Stored names of section "settings".
    static constexpr const char* kZeroLevel = "ZeroLevel";
    static constexpr const char* kVertScale = "VertScale";
    static constexpr const char* kProfOrder = "ProfOrder";
    static constexpr const char* kProfSize = "ProfSize";
    static constexpr const char* kMaxProfile = "MaxProfile";
    static constexpr const char* kUnits = "Units";
    static constexpr const char* kTitleFlag = "TitleFlag";
    static constexpr const char* kTitleText = "TitleText";
    static constexpr const char* kOrientation = "Orientation";
    static constexpr const char* kCoordOrder = "CoordOrder";
    static constexpr const char* kCurDir = "CurDir";
    static constexpr const char* kVelocity = "Velocity";  // 8 bytes, an IEEE double, little-endian
    static constexpr const char* kPalette = "Palette";    // 260 bytes, PaletteData
    static constexpr const char* kMapType = "MapType";        // site map background type
    static constexpr const char* kMapOpacity = "MapOpacity";  // its opacity in percent
    // "Type #0" to "Type #13".
    static std::string MarkerTypeKey(int type);

    // Values of the same section that their windows read and write themselves.
    static constexpr const char* kMarkerList = "MarkerList";  // 16 bytes, the marker bar's rectangle
    static constexpr const char* kSliderBar = "SliderBar";    // 16 bytes, the slider bar's, once moved
    static constexpr const char* kMarkVis = "MarkVis";
    static constexpr int kMarkVisDefault = 0;
    static constexpr const char* kMapView = "MapView";    // 44 bytes, window placement
    static constexpr const char* kDataView = "DataView";  // 44 bytes, window placement
    static constexpr const char* kMapVisible = "MapVisible";
    static constexpr int kMapVisibleDefault = 1;
    static constexpr const char* kAdvState = "AdvState";
    static constexpr int kAdvStateDefault = 3;
    static constexpr const char* kAdvWarnFlag = "AdvWarnFlag";
    static constexpr int kAdvWarnFlagDefault = 1;
    static constexpr const char* kAdvDist = "AdvDist";
    static constexpr const char* kAdvDistDefault = "1";

    // Defaults of the stored values.
    static constexpr int kZeroLevelDefault = 0;
    static constexpr int kVertScaleDefault = 0;
    static constexpr int kProfOrderDefault = 0;
    static constexpr int kProfSizeDefault = 0;
    static constexpr int kMaxProfileDefault = 4;
    static constexpr int kUnitsDefault = 0;
    static constexpr int kTitleFlagDefault = 0;
    static constexpr int kOrientationDefault = 1;
    static constexpr int kCoordOrderDefault = 0;
    static constexpr int kMapTypeDefault = 1;        // satellite
    static constexpr int kMapOpacityDefault = 100;
    static constexpr double kVelocityDefault = 100.0;
    static constexpr double kMaxVelocity = 300.0;
    // A zero level further off than this cannot be a sample index of any profile.
    static constexpr int kMaxZeroLevel = 1 << 20;

    // The values before LoadSettings: four profiles, 100 m/us, 32-bit data, the grey
    // palette and zero for the other numbers.
    AppSettings();

    // Every stored value from `store`; a value that is missing, of the wrong type or
    // size, or out of its range gives the default (for "Palette" and "Velocity": the
    // value held before). Then m_bData32 follows "ProfSize".
    void LoadSettings(const platform::Settings& store);
    // Every stored value to `store`; false when the store cannot be written.
    bool SaveSettings(platform::Settings& store) const;

    // Unit helpers: feet when m_nUnits is 1, else metres.
    std::string GetUnitName() const;
    double ToMetres(double x) const;
    double ToDisplayUnits(double x) const;

    PaletteData m_palette;
    int m_nMaxProfile = 4;       // profiles shown at once, 1 to 10
    int m_nVertScale = 0;        // vertical axis: 0 time, 1 depth
    double m_dVelocity = 100.0;  // ground velocity, m/us
    int m_nZeroLevel = 0;        // sample index of time zero
    int m_nProfSize = 0;         // 0 autodetect, 1 16-bit (".rd3"), 2 32-bit (".rd7")
    int m_nProfOrder = 0;        // base-line profiles: 0 ascending, 1 descending
    int m_bData32 = 1;           // loaded samples are 32-bit; not stored
    int m_nUnits = 0;            // 1 feet, else metres
    std::array<std::string, kMarkerTypes> m_strMarkerTypes;  // empty: no name
    std::string m_strCurDir;     // folder of the last project
    std::string m_strTitleText;  // site-map printout title
    int m_nTitleFlag = 0;        // 0 default title, 1 m_strTitleText
    int m_nOrientation = 0;      // 0 left handed (X up, Y right), 1 right handed
    int m_nCoordOrder = 0;       // DXF export: 0 easting first, 1 northing first
    int m_nMapType = 1;          // site map background: 0 roadmap, 1 satellite, 2 terrain, 3 hybrid
    int m_nMapOpacity = 100;     // its opacity, 0 to 100 percent; 0: no background
};

// x * n rounded half up on the double product, divided by n again; n = 100 gives two
// decimals. A product beyond the 64-bit range comes back unrounded.
double RoundTo(double x, int n);

// The text after the last '\' or '/'; the whole text when it holds neither.
std::string GetFileNameFromPath(const std::string& path);
