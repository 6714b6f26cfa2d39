#pragma once

#include "platform/core/messagetarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AppSettings;
class CQuarvisDoc;
class KMarker;
class KQuarvisProject;
class KRadarProfile;
class point3D;

// Asked of the main frame: wParam a marker's global index, lParam 1; non-zero when that
// row of the marker list is selected.
inline constexpr std::uint32_t UM_IS_MARKER_SELECTED = 0x46A;

// Writes a project's baselines, profile tracks and the markers selected in the marker
// list as an AutoCAD R12 text drawing ("AC1009"), lines ending in CR LF. Every marker
// type exported gets a depth layer and a surface layer. Entity handles count on across
// exports for the whole run of the program.
class CDXFObject {
public:
    static constexpr int kBaseLines = 1;
    static constexpr int kProfileTracks = 2;
    static constexpr int kMarkers = 4;

    // radius: the marker circles' radius in tenths of the length unit. axisOrder 1
    // writes northing (y) before easting (x). The document must outlive the writer;
    // mainFrame answers UM_IS_MARKER_SELECTED (null: no marker is selected). Defined
    // with the document, which hands over its project and settings.
    CDXFObject(const CQuarvisDoc& doc, platform::MessageTarget* mainFrame, int flags, int radius, int axisOrder);
    // The project as it is when the drawing is written; both must outlive the writer.
    CDXFObject(const std::unique_ptr<KQuarvisProject>& project, const AppSettings& settings,
               platform::MessageTarget* mainFrame, int flags, int radius, int axisOrder);

    // Replaces the file at `path` as a whole; on failure the old file stays and false
    // comes back with the reason in `error`.
    bool WriteFile(const std::string& path, std::string* error = nullptr);
    // The whole drawing as it goes to the file.
    std::string WriteText();

    // The handle the next entity gets.
    static int GetNextHandle();
    static void SetNextHandle(int handle);

private:
    struct Layer {
        std::string name;
        int colour;
    };

    void CollectMarkerTypes();
    void WriteSection(int kind);
    void WriteHeader();
    void WriteTables();
    void WriteTable(int index);
    void WriteBlocks();
    void WriteEntities();
    void WriteTrack(const KRadarProfile& profile);
    void WriteMarker(const KMarker& marker, const KRadarProfile& profile, bool gps);

    // A place whose numbers, in the display unit, are all finite.
    bool IsWritable(const point3D& p) const;
    void WriteLine(const point3D& a, const point3D& b, const Layer& layer);
    void WriteCircle(const point3D& centre, float radius, const Layer& layer);
    void WriteColor(int colour);
    void WritePoint(const point3D& p, int which);
    void WriteRadius(float radius);
    void WriteHandle();
    std::string Number(double value) const;

    const std::unique_ptr<KQuarvisProject>* m_pProject;
    const AppSettings* m_pSettings;
    platform::MessageTarget* m_pMainFrame;
    int m_nFlags;
    int m_nRadius;
    int m_nAxisOrder;

    std::string m_out;
    std::vector<int> m_types;          // exported marker types, by first appearance
    std::vector<bool> m_selected;      // by global marker index
    std::vector<std::size_t> m_typeLayers;  // per entry of m_types: its layer pair
    std::vector<Layer> m_depthLayers;
    std::vector<Layer> m_surfaceLayers;
};
