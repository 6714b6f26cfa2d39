/*
 * Builds a DXF drawing, version AC1009, as text in memory from the project's profiles and the
 * markers the main frame reports selected. WriteText first runs CollectMarkerTypes, which records
 * one selection flag per marker and a depth and surface layer pair per distinct type name, then
 * writes the HEADER, TABLES, BLOCKS and ENTITIES sections and clears that working state. Entity
 * handles come from one counter shared by every exporter, and lengths go out in display units.
 */
#include "dxfobject.h"

#include "model/profileorder.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/pathhelpers.h"
#include "model/quarvisproject.h"
#include "model/utm.h"
#include "platform/core/atomicfile.h"
#include "platform/core/textnumbers.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Next entity handle, kept across exports and exporters; GetNextHandle and SetNextHandle let a
// caller read or reset it, values below 1 becoming 1.
int g_nextHandle = 1;

constexpr const char* kTableNames[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE"};
constexpr int kLayerTable = 2;
// AutoCAD colour index numbers handed to marker layers by slot; the eighth distinct layer reuses
// the first colour.
constexpr int kSlotColours[] = {2, 3, 5, 7, 4, 6, 8};
constexpr int kSlotColourCount = 7;
// Layer names hold at most 39 characters; the type name gives way to keep the suffix.
constexpr std::size_t kMaxLayerName = 39;
constexpr double kRadiusFactor = 0.1;

// With no type name the layer is numbered from one, so type 2 gives "Markers - type #3 depth1";
// otherwise the name keeps room for the fixed parts, 39 minus 11 minus a 6-character suffix
// leaving 22 characters.
std::string LayerName(const std::string& typeName, int type, const char* suffix)
{
    if (typeName.empty())
        return platform::Format("Markers - type #%d %s", type + 1, suffix);
    const std::size_t room = kMaxLayerName - std::string("Markers -  ").size() - std::string(suffix).size();
    // A line break would end the value early and break the file's structure, and CAD
    // programs refuse a layer whose name holds one of the characters a file name cannot
    // hold, a comma, a semicolon, an equals sign or a backquote.
    std::string name = ToFileNamePart(typeName.substr(0, room));
    for (char& ch : name)
        if (std::strchr(";=,`", ch))
            ch = '_';
    return "Markers - " + name + " " + suffix;
}

bool IsFinite(const point3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Longitude and latitude (scaled degrees) to easting and northing in place; false when
// the position is no place on earth.
bool ToUtm(point3D& p)
{
    // Dividing by GPS_POSITION_SCALE gives degrees; the converter writes easting and northing back
    // into its arguments, and an empty result marks failure.
    double northing = p.y / GPS_POSITION_SCALE;
    double easting = p.x / GPS_POSITION_SCALE;
    if (ConvertLatLongToUtm(northing, easting).empty())
        return false;
    p.x = easting;
    p.y = northing;
    return true;
}

}  // namespace

// The project is held through its owning pointer, so the exporter sees whatever project that
// pointer holds at write time, including none.
CDXFObject::CDXFObject(const std::unique_ptr<KQuarvisProject>& project, const AppSettings& settings,
                       platform::MessageTarget* mainFrame, int flags, int radius, int axisOrder)
    : m_pProject(&project),
      m_pSettings(&settings),
      m_pMainFrame(mainFrame),
      m_nFlags(flags),
      m_nRadius(radius),
      m_nAxisOrder(axisOrder)
{
}

int CDXFObject::GetNextHandle()
{
    return g_nextHandle;
}

void CDXFObject::SetNextHandle(int handle)
{
    g_nextHandle = handle < 1 ? 1 : handle;
}

bool CDXFObject::WriteFile(const std::string& path, std::string* error)
{
    const std::string text = WriteText();
    return platform::WriteFileAtomically(path, text, error);
}

std::string CDXFObject::WriteText()
{
    m_out.clear();
    CollectMarkerTypes();
    for (int kind = 0; kind < 4; ++kind)
        WriteSection(kind);
    m_out += "  0\r\nEOF\r\n";
    m_types.clear();
    m_typeLayers.clear();
    m_depthLayers.clear();
    m_surfaceLayers.clear();
    m_selected.clear();
    // Swapping hands back the text and leaves m_out empty, so the object can write again from
    // scratch.
    std::string text;
    text.swap(m_out);
    return text;
}

void CDXFObject::CollectMarkerTypes()
{
    // m_selected gets one flag per marker, selected or not, in ForEachProfile's walk order;
    // m_types lists the distinct types of selected markers as first seen, and m_typeLayers gives
    // each an index into the parallel depth and surface layer lists.
    m_types.clear();
    m_typeLayers.clear();
    m_selected.clear();
    m_depthLayers.clear();
    m_surfaceLayers.clear();
    if (!*m_pProject)
        return;
    ForEachProfile(**m_pProject, [this](const KRadarProfile& profile) {
        for (const KMarker& marker : profile.m_markerList.m_markers) {
            const auto index = static_cast<platform::WPARAM>(m_selected.size());
            const bool selected = platform::SendMessage(m_pMainFrame, UM_IS_MARKER_SELECTED, index, 1) != 0;
            m_selected.push_back(selected);
            if (!selected)
                continue;
            const int type = marker.m_nType;
            bool known = false;
            for (const int t : m_types)
                known = known || t == type;
            if (!known)
                m_types.push_back(type);
        }
    });
    for (const int type : m_types) {
        // Types the program does not know (from a foreign marker file) take type 0's name.
        const std::size_t nameIndex =
            type >= 0 && type < AppSettings::kMarkerTypes ? static_cast<std::size_t>(type) : 0;
        const std::string& name = m_pSettings->m_strMarkerTypes[nameIndex];
        const std::string depthName = LayerName(name, type, "depth1");
        // Types of one name share their layers: a layer table holds each name once.
        std::size_t layer = 0;
        // Types 3 and 7 both named Pipe map to one slot; a new slot takes the colour of its
        // position, so slot 0 gets 2 and slot 7 wraps back to 2.
        while (layer < m_depthLayers.size() && m_depthLayers[layer].name != depthName)
            ++layer;
        if (layer == m_depthLayers.size()) {
            const int colour = kSlotColours[layer % kSlotColourCount];
            m_depthLayers.push_back({depthName, colour});
            m_surfaceLayers.push_back({LayerName(name, type, "depth2"), colour});
        }
        m_typeLayers.push_back(layer);
    }
}

void CDXFObject::WriteSection(int kind)
{
    m_out += "  0\r\nSECTION\r\n";
    switch (kind) {
    case 0:
        WriteHeader();
        break;
    case 1:
        WriteTables();
        break;
    case 2:
        WriteBlocks();
        break;
    default:
        WriteEntities();
        break;
    }
    m_out += "  0\r\nENDSEC\r\n";
}

void CDXFObject::WriteHeader()
{
    m_out += "  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n  9\r\n$MEASUREMENT\r\n  70\r\n";
    // $MEASUREMENT is 0 for imperial and 1 for metric drawings; units setting 1 writes imperial,
    // any other value metric.
    m_out += m_pSettings->m_nUnits == 1 ? "  0\r\n" : "  1\r\n";
}

void CDXFObject::WriteTables()
{
    m_out += "  2\r\nTABLES\r\n";
    // All eight tables are written; only LAYER has entries, the others hold just a handle and a
    // zero count.
    for (int i = 0; i < 8; ++i)
        WriteTable(i);
}

void CDXFObject::WriteTable(int index)
{
    m_out += "  0\r\nTABLE\r\n  2\r\n";
    m_out += kTableNames[index];
    m_out += "\r\n";
    if (index == kLayerTable) {
        m_out += " 70\r\n     3\r\n";
        // Layers go out in a fixed order: BaseLine, Profiles, each depth layer, then each surface
        // layer, even when the flags leave them unused.
        std::vector<const Layer*> layers;
        const Layer baseLine{"BaseLine", 1};
        const Layer profiles{"Profiles", 5};
        layers.push_back(&baseLine);
        layers.push_back(&profiles);
        for (const Layer& l : m_depthLayers)
            layers.push_back(&l);
        for (const Layer& l : m_surfaceLayers)
            layers.push_back(&l);
        for (const Layer* l : layers) {
            m_out += "  0\r\nLAYER\r\n";
            WriteHandle();
            m_out += "  2\r\n" + l->name + "\r\n 70\r\n     0\r\n";
            WriteColor(l->colour);
        }
    } else {
        WriteHandle();
        m_out += " 70\r\n     0\r\n";
    }
    m_out += "  0\r\nENDTAB\r\n";
}

void CDXFObject::WriteBlocks()
{
    m_out += "  2\r\nBLOCKS\r\n";
}

void CDXFObject::WriteEntities()
{
    m_out += "  2\r\nENTITIES\r\n";
    if (!*m_pProject)
        return;
    const Layer baseLineLayer{"BaseLine", 1};
    // m_selected is read by a running marker count over sets and profile columns, so this walk has
    // to meet markers in the order ForEachProfile used to fill it.
    std::size_t markerIndex = 0;
    for (const auto& set : (*m_pProject)->m_sets) {
        const KProfileMatrix& matrix = set->m_matrix;
        // Each set gives at most one baseline line, from its first profile's start and end.
        if ((m_nFlags & kBaseLines) && matrix.GetCount() > 0)
            // GPS sets have no baseline.
            if (const auto* first = dynamic_cast<const KBaseLineProfile*>(matrix.GetProfile(0)))
                WriteLine(first->m_start, first->m_end, baseLineLayer);
        for (int c = 0; c < matrix.GetCount(); ++c) {
            const KRadarProfile* profile = matrix.GetProfile(c);
            if (!profile)
                continue;
            if (m_nFlags & kProfileTracks)
                WriteTrack(*profile);
            const bool gps = dynamic_cast<const KGPSProfile*>(profile) != nullptr;
            for (const KMarker& marker : profile->m_markerList.m_markers) {
                const bool selected = markerIndex < m_selected.size() && m_selected[markerIndex];
                ++markerIndex;
                if (selected && (m_nFlags & kMarkers))
                    WriteMarker(marker, *profile, gps);
            }
        }
    }
}

void CDXFObject::WriteTrack(const KRadarProfile& profile)
{
    const Layer layer{"Profiles", 5};
    // GPS tracks join consecutive fixes converted to UTM; other profiles become one line from the
    // first to the last trace position.
    if (dynamic_cast<const KGPSProfile*>(&profile)) {
        std::vector<point3D> points;
        profile.GetPoints(points, 0, 0);
        // A fix that is no place on earth breaks the track there.
        bool havePrevious = false;
        point3D previous;
        for (point3D p : points) {
            if (!ToUtm(p)) {
                havePrevious = false;
                continue;
            }
            if (havePrevious)
                WriteLine(previous, p, layer);
            previous = p;
            havePrevious = true;
        }
        return;
    }
    const int traces = profile.m_header.m_lastTrace;
    if (traces < 1)
        return;
    WriteLine(profile.GetTracePosition(0), profile.GetTracePosition(traces - 1), layer);
}

void CDXFObject::WriteMarker(const KMarker& marker, const KRadarProfile& profile, bool gps)
{
    // Markers whose type got no slot in CollectMarkerTypes are skipped; each written marker gives
    // two circles of one radius, at its depth and at the surface.
    std::size_t slot = 0;
    while (slot < m_types.size() && m_types[slot] != marker.m_nType)
        ++slot;
    if (slot == m_types.size())
        return;
    // Half the velocity over the sampling frequency turns samples into depth, for down and back
    // travel: velocity 0.1 and frequency 1000 give 0.00005 per sample, so sample 520 with zero
    // level 20 lies 0.025 below the surface.
    const double depthFactor = m_pSettings->m_dVelocity * 0.5 / profile.m_header.GetSamplingFrequency();
    point3D p = profile.GetTracePosition(marker.m_nTrace);
    const double surface = p.z - profile.m_header.m_gpsHeight;
    if (gps && !ToUtm(p))
        return;
    // The dialog radius is scaled by 0.1, so 5 draws circles of radius 0.5.
    const auto radius = static_cast<float>(m_nRadius * kRadiusFactor);
    const double depth =
        surface - (static_cast<double>(marker.m_nSample) - m_pSettings->m_nZeroLevel) * depthFactor;
    const std::size_t layer = m_typeLayers[slot];
    WriteCircle(point3D(p.x, p.y, depth), radius, m_depthLayers[layer]);
    WriteCircle(point3D(p.x, p.y, surface), radius, m_surfaceLayers[layer]);
}

bool CDXFObject::IsWritable(const point3D& p) const
{
    // Finite in metres is not enough: in feet a place beyond 5.5e307 m becomes "inf".
    return IsFinite(p) && std::isfinite(m_pSettings->ToDisplayUnits(p.x)) &&
           std::isfinite(m_pSettings->ToDisplayUnits(p.y)) && std::isfinite(m_pSettings->ToDisplayUnits(p.z));
}

void CDXFObject::WriteLine(const point3D& a, const point3D& b, const Layer& layer)
{
    if (!IsWritable(a) || !IsWritable(b))
        return;
    m_out += "  0\r\nLINE\r\n";
    WriteHandle();
    m_out += "  8\r\n" + layer.name + "\r\n";
    WriteColor(layer.colour);
    WritePoint(a, 0);
    WritePoint(b, 1);
}

void CDXFObject::WriteCircle(const point3D& centre, float radius, const Layer& layer)
{
    // No sampling frequency gives no depth; a circle there would make the file unreadable.
    if (!IsWritable(centre) || !std::isfinite(m_pSettings->ToDisplayUnits(radius)))
        return;
    m_out += "  0\r\nCIRCLE\r\n";
    WriteHandle();
    m_out += "  8\r\n" + layer.name + "\r\n";
    WriteColor(layer.colour);
    WritePoint(centre, 0);
    WriteRadius(radius);
    m_out += "210\r\n0\r\n220\r\n0\r\n230\r\n1\r\n";
}

void CDXFObject::WriteColor(int colour)
{
    m_out += " 62\r\n" + platform::Format("%6d", colour) + "\r\n";
}

void CDXFObject::WritePoint(const point3D& p, int which)
{
    // which 0 writes group codes 10, 20, 30 and which 1 writes 11, 21, 31; axis order 1 puts y in
    // the first coordinate and x in the second.
    const double first = m_nAxisOrder == 1 ? p.y : p.x;
    const double second = m_nAxisOrder == 1 ? p.x : p.y;
    m_out += platform::Format("%12s%d\r\n", " 1", which) + Number(first) + "\r\n";
    m_out += platform::Format(" 2%d\r\n", which) + Number(second) + "\r\n";
    m_out += platform::Format(" 3%d\r\n", which) + Number(p.z) + "\r\n";
}

void CDXFObject::WriteRadius(float radius)
{
    m_out += " 40\r\n" + Number(radius) + "\r\n";
}

void CDXFObject::WriteHandle()
{
    m_out += platform::Format("  5\r\n%d\r\n", g_nextHandle);
    // Handles stay positive in a very long run.
    g_nextHandle = g_nextHandle == INT_MAX ? 1 : g_nextHandle + 1;
}

std::string CDXFObject::Number(double value) const
{
    // Every coordinate and radius passes through here, so all lengths are converted to display
    // units and written in exponent form, 1.5 as 1.500000000000e+00 when no conversion applies.
    return platform::Format("%.12e", m_pSettings->ToDisplayUnits(value));
}
