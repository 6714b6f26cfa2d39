/*
 * Draws the site map, both into a screen image and onto a printed page. The content covers each
 * set's baseline, its profiles, the trace section the data view shows, and the markers. MapState's
 * helpers give the picture rectangle inside a 50-pixel frame, the axis orientation and the
 * background bounds, and ScreenTransform builds a KMapTransform from them. Render draws the
 * background and content into one image; when scales are shown it copies the inner part of that
 * image over a second image carrying the scales. DrawPage scales zoom and offsets to the page and
 * draws the same content in printing mode.
 */
#include "maprenderer.h"

#include "backgroundmap.h"
#include "radargramrenderer.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/quarvisproject.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/filetext.h"
#include "platform/core/textnumbers.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kFrame = 50;  // room of the scales around the map
// SetupScales multiplies by 1000 at a time, so the multiplier goes 1, 1000, 10^6, 10^9 and stops
// there.
constexpr int kMaxMultiplier = 1000000000;

QColor FromRgb(std::uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

QPen MapPen(std::uint32_t rgb, int width)
{
    return QPen(FromRgb(rgb), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// NaN gives 0 and values outside int range give INT_MIN or INT_MAX, keeping every double-to-int
// conversion here defined.
int ClampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The tips' font: 12 pixels high, Arial or the nearest face.
QFont TipFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

int ProfilesOf(const KRadarProfileSet& set)
{
    // A set without channels counts as having no profiles, whatever its matrix holds.
    return set.m_matrix.GetChannelCount() > 0 ? set.m_matrix.GetCount() : 0;
}

}  // namespace

bool MapState::IsGps() const
{
    // Only project versions 2 and 4 count as GPS; no project is not GPS.
    return project && (project->m_nVersion == 2 || project->m_nVersion == 4);
}

bool MapState::SwapAxes() const
{
    // Needs settings and a project, orientation 0 and a non-GPS project; any missing piece gives
    // no swap.
    return settings && settings->m_nOrientation == 0 && project && !IsGps();
}

LatLngRect MapState::Bounds() const
{
    return background ? background->GetBounds() : LatLngRect(1.0, 0.0, 0.0, 1.0);
}

AxisRect MapState::PictureRect() const
{
    // Example: a 400 x 300 client gives (50, 50, 350, 250).
    return {kFrame, kFrame, client.width() - kFrame, client.height() - kFrame};
}

AxisRect MapState::InnerRect() const
{
    // Without scales the whole client is the inner area.
    return showScales ? PictureRect() : AxisRect{0, 0, client.width(), client.height()};
}

int MapRenderer::ProfileCount(const KQuarvisProject& project)
{
    int n = 0;
    for (const auto& set : project.m_sets)
        n += ProfilesOf(*set);
    return n;
}

KMapTransform MapRenderer::ScreenTransform(const MapState& state)
{
    KMapTransform t(state.PictureRect(), state.Bounds(), state.offset, state.zoom);
    t.SetSwapAxes(state.SwapAxes());
    return t;
}

void MapRenderer::DrawBaseline(QPainter& painter, const KMapTransform& transform, const KBaseLineProfile& profile,
                               const QBrush& brush)
{
    const QPoint start = transform.WorldToDevice(profile.m_start);
    painter.drawLine(start, transform.WorldToDevice(profile.m_end));
    const QBrush previous = painter.brush();
    painter.setBrush(brush);
    // A 10 x 10 disc from (x-5, y-5) to (x+4, y+4) around the start, in the given brush; the
    // earlier brush is put back after.
    painter.drawEllipse(QRect(QPoint(start.x() - 5, start.y() - 5), QPoint(start.x() + 4, start.y() + 4)));
    painter.setBrush(previous);
}

void MapRenderer::DrawContent(QPainter& painter, const MapState& state, const KMapTransform& t, bool printing) const
{
    if (!state.project)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::white);
    const bool gps = state.IsGps();
    const QPen markerPen = MapPen(0x000000, 1);
    // Global index of the first visible selected marker; only that one marker is boxed.
    int selected = -1;
    int firstIndex = 0;  // global index of the profile's first marker

    for (std::size_t s = 0; s < state.project->m_sets.size(); ++s) {
        const KRadarProfileSet& set = *state.project->m_sets[s];
        const int n = ProfilesOf(set);
        if (n == 0)
            continue;
        const bool current = static_cast<int>(s) == state.curSet;

        if (!gps) {
            // The baseline is drawn once per set, and only when the set's first profile is a
            // baseline profile.
            if (const auto* first = dynamic_cast<const KBaseLineProfile*>(set.m_matrix.GetProfile(0))) {
                const std::uint32_t colour =
                    printing || current ? mapcolors::kCurrentBaseline : mapcolors::kBaseline;
                painter.setPen(MapPen(colour, 2));
                DrawBaseline(painter, t, *first, QBrush(FromRgb(colour)));
                // The small square at the start is left off paper.
                if (!printing) {
                    const QPoint p = t.WorldToDevice(first->m_start);
                    painter.drawRect(QRect(QPoint(p.x() - 2, p.y() - 2), QPoint(p.x() + 1, p.y() + 1)));
                }
            }
        }

        for (int j = 0; j < n; ++j) {
            const KRadarProfile* profile = set.m_matrix.GetProfile(j);
            if (!profile)
                continue;
            const auto& markers = profile->m_markerList.m_markers;
            const bool firstShown = current && j == state.firstVisibleProfile;
            painter.setPen(MapPen(!printing && firstShown ? mapcolors::kFirstVisibleProfile : mapcolors::kProfile, 2));
            t.DrawProfile(painter, *profile);

            // On paper, visible markers follow each profile directly, never boxed, and the
            // selection and shown section are skipped.
            if (printing) {
                painter.setPen(markerPen);
                for (const KMarker& m : markers)
                    if (m.m_bVisible)
                        t.DrawMarker(painter, *profile, m, false);
                continue;
            }

            // The search runs only until a selected marker is found; without an isMarkerSelected
            // callback nothing is selected.
            if (selected < 0 && state.isMarkerSelected) {
                for (std::size_t k = 0; k < markers.size(); ++k) {
                    const int index = firstIndex + static_cast<int>(k);
                    if (markers[k].m_bVisible && state.isMarkerSelected(index)) {
                        selected = index;
                        break;
                    }
                }
            }
            // Advances by every marker, hidden ones too, so the index matches the one counted in
            // the later marker loop.
            firstIndex += static_cast<int>(markers.size());

            // The traces the data view shows of its profiles.
            const long long shownEnd = static_cast<long long>(state.firstVisibleProfile) + state.maxProfile;
            const int traces = profile->m_header.m_lastTrace;
            if (current && j >= state.firstVisibleProfile && j < shownEnd && traces > 0) {
                long long o = 0;
                // The offset is 0 unless offsets exist for this set and column.
                if (state.profileOffsets && s < state.profileOffsets->size() &&
                    static_cast<std::size_t>(j) < (*state.profileOffsets)[s].size())
                    o = (*state.profileOffsets)[s][static_cast<std::size_t>(j)];
                const long long f = state.firstVisibleTrace;
                const long long w = state.visibleTraces;
                // Without an isForward callback every profile counts as forward.
                const bool forward = !state.isForward || state.isForward(*profile);
                // A backward profile mirrors the section from the end: traces 1000, o 0, f 100, w
                // 200 give a = 700, b = 900.
                const long long a = forward ? o + f : traces - o - f - w;
                const long long b = a + w;
                const auto clampTrace = [traces](long long v) {
                    // Clamps into 0..traces-1, so b = 1200 on a 1000-trace profile becomes 999.
                    return static_cast<int>(std::min<long long>(std::max<long long>(v, 0), traces - 1));
                };
                painter.setPen(MapPen(firstShown ? mapcolors::kFirstShownSection : mapcolors::kShownSection, 2));
                t.DrawProfileSection(painter, *profile, clampTrace(a), clampTrace(b));
            }
        }
    }

    if (!printing) {
        // Hidden markers stay on the screen as plain pluses in their type colours, never
        // boxed as selected; paper and picking leave them out.
        painter.setPen(markerPen);
        int index = 0;
        for (const auto& set : state.project->m_sets) {
            const int n = ProfilesOf(*set);
            for (int j = 0; j < n; ++j) {
                const KRadarProfile* profile = set->m_matrix.GetProfile(j);
                if (!profile)
                    continue;
                for (const KMarker& m : profile->m_markerList.m_markers) {
                    // Boxed only when the marker is visible and is the one selected.
                    t.DrawMarker(painter, *profile, m, m.m_bVisible && index == selected);
                    ++index;
                }
            }
        }
    }
    painter.restore();
}

void MapRenderer::SetScaleTitles(CScaleAxis& axis, const MapState& state, int multiplier)
{
    if (state.IsGps()) {
        axis.SetTitle(true, "Longitude");
        axis.SetTitle(false, "Latitude");
        return;
    }
    const std::string unit = state.settings ? state.settings->GetUnitName() : "m";
    const std::string bracket =
        multiplier > 1 ? platform::Format("[x%d %s]", multiplier, unit.c_str()) : "[" + unit + "]";
    std::string horizontal = "Y Distance " + bracket;
    std::string vertical = "X Distance " + bracket;
    // Orientation 1 exchanges the two titles.
    if (state.settings && state.settings->m_nOrientation == 1)
        std::swap(horizontal, vertical);
    axis.SetTitle(true, horizontal);
    axis.SetTitle(false, vertical);
}

bool MapRenderer::SetupScales(CScaleAxis& axis, const MapState& state, const AxisRect& inner, const AxisRect& world,
                              double sizeScale)
{
    const double zoom = state.zoom;
    // A zoom that is not positive and finite, or an empty inner area, draws no scales.
    if (!(zoom > 0.0) || !std::isfinite(zoom) || inner.Width() <= 0 || inner.Height() <= 0)
        return false;
    // World units per pixel, converted to display units when settings exist.
    const double perPixel = state.settings ? state.settings->ToDisplayUnits(1.0 / zoom) : 1.0 / zoom;
    float f = static_cast<float>(perPixel);
    if (!std::isfinite(f) || !(f > 0.0f))
        return false;
    int multiplier = 1;
    // Example: f = 2.5 over a 5000-pixel width gives 12500 > 10000, so the multiplier becomes 1000
    // and f becomes 0.0025. The check before multiplying stops at 10^9, so the int never
    // overflows.
    while (f > 1000.0f || static_cast<float>(inner.Width()) * f > 10000.0f) {
        // Labels in thousands of millions of units and beyond say nothing.
        if (multiplier >= kMaxMultiplier)
            return false;
        multiplier *= 1000;
        f /= 1000.0f;
    }
    m_nScaleMultiplier = multiplier;

    double factorX = f;
    double factorY = f;
    AxisRect shown = world;
    int mode = 0;
    // For GPS the shown range is the world rectangle divided by zoom and truncated, and the
    // factors grow by zoom; the mode is 2 for UTM and 1 otherwise, against 0 for distances.
    if (state.IsGps()) {
        shown = {ClampToInt(std::trunc(world.left / zoom)), ClampToInt(std::trunc(world.top / zoom)),
                 ClampToInt(std::trunc(world.right / zoom)), ClampToInt(std::trunc(world.bottom / zoom))};
        factorX *= zoom;
        factorY *= zoom;
        mode = state.utmMode ? 2 : 1;
    }
    axis.SetParams(inner, shown, factorX, factorY, 0, 1, 0, 5, mode);
    axis.m_dScale = sizeScale;
    axis.m_bGrid = state.showGrid ? 1 : 0;
    axis.m_bFixedMargins = 1;  // the site map keeps a fixed frame for its scales
    // Room kept clear by an earlier drawing is dropped.
    axis.m_keepClear.clear();
    SetScaleTitles(axis, state, multiplier);
    return true;
}

QImage MapRenderer::Render(const MapState& state, CScaleAxis& axis)
{
    // The image is at least 1 x 1 even for an empty client.
    const int w = std::max(state.client.width(), 1);
    const int h = std::max(state.client.height(), 1);
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (state.background)
            state.background->Draw(painter);
        DrawContent(painter, state, ScreenTransform(state), false);
    }
    // Without scales, a project or any profiles, the plain picture is returned.
    if (!state.showScales || !state.project || ProfileCount(*state.project) == 0)
        return picture;

    const AxisRect inner = state.PictureRect();
    // Offsets are added in double and clamped, so large offsets cannot overflow int.
    auto moved = [](int v, int by) { return ClampToInt(static_cast<double>(v) + by); };
    const AxisRect world{moved(inner.left, state.offset.x()), moved(inner.top, state.offset.y()),
                         moved(inner.right, state.offset.x()), moved(inner.bottom, state.offset.y())};
    axis.m_bounds = state.Bounds();
    if (!SetupScales(axis, state, inner, world, 1.0))
        return picture;
    // Labels that would run under the scroll bars are left out.
    axis.m_rcRoom = QRect(0, 0, std::max(w - MapState::kScrollBar, 0), std::max(h - MapState::kScrollBar, 0));

    // The scales go first, then only the inner part of the picture is copied over them, then the
    // grid on top; whatever the picture drew in the frame is dropped.
    QImage framed(w, h, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing, false);
    axis.Draw(painter, 15);
    const QRect map(inner.left, inner.top, static_cast<int>(inner.Width()), static_cast<int>(inner.Height()));
    painter.drawImage(map.topLeft(), picture, map);
    axis.DrawGrid(painter);
    return framed;
}

AxisRect MapRenderer::GpsPageRect(const MapState& state, const AxisRect& page)
{
    const AxisRect picture = state.PictureRect();
    const double pw = static_cast<double>(picture.Width());
    const double ph = static_cast<double>(picture.Height());
    // A degenerate picture or page leaves the page unchanged.
    if (pw <= 0.0 || ph <= 0.0 || page.Width() <= 0 || page.Height() <= 0)
        return page;
    // The smaller ratio keeps the picture's aspect ratio; the result is centred across and aligned
    // to the top. Example: picture 300 x 200 on a 1200 x 600 page gives k = 3, 900 x 600, left =
    // page.left + 150.
    const double k = std::min(static_cast<double>(page.Width()) / pw, static_cast<double>(page.Height()) / ph);
    const int width = ClampToInt(std::trunc(pw * k));
    const int height = ClampToInt(std::trunc(ph * k));
    const int left = ClampToInt(page.left + (static_cast<double>(page.Width()) - width) / 2.0);
    return {left, page.top, left + width, page.top + height};
}

void MapRenderer::DrawPage(QPainter& painter, const MapState& state, CScaleAxis& axis, const platform::PrintInfo& info,
                           const std::string& documentPath)
{
    const int hr = info.m_rectDraw.width();
    const int vr = info.m_rectDraw.height();
    const int m = info.m_nDpi;
    // Whole printer pixels per screen pixel, but never none (a printer coarser than the
    // screen would lose its scales).
    const int q = std::max(1, static_cast<int>(std::clamp(static_cast<float>(info.SizeScale()), 0.0f, 100.0f)));
    // Margins are half the DPI value at the sides and the full value at top and bottom.
    const AxisRect page{m / 2, m, hr - m / 2, vr - m};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QSize client = state.client;
    // The client is fitted into the page less 100 pixels each way. Example: page 1900 x 2900 and
    // client 800 x 600 give min(4.67, 2.25) = 2.25; an empty client gives 0, which skips the map.
    const float s = client.width() > 0 && client.height() > 0
                        ? std::min(static_cast<float>(page.Height() - 100) / static_cast<float>(client.height()),
                                   static_cast<float>(page.Width() - 100) / static_cast<float>(client.width()))
                        : 0.0f;
    if (state.project && std::isfinite(s) && s > 0.0f && page.Width() > 0 && page.Height() > 0) {
        // The paper's own copy of the view: zoom and offsets scaled to the page.
        MapState paper = state;
        paper.zoom = state.zoom * static_cast<double>(s);
        paper.offset = QPoint(ClampToInt(std::trunc(state.offset.x() * static_cast<double>(s))),
                              ClampToInt(std::trunc(state.offset.y() * static_cast<double>(s))));
        KMapTransform t = ScreenTransform(paper);
        t.SetPrintHeight(vr);
        t.SetSymbolSize(static_cast<float>(q));
        // Moves content down by the top margin.
        t.m_nShiftY = m;
        // GPS positions are spread over the map's own area, which the scales then frame.
        const AxisRect area = state.IsGps() ? GpsPageRect(state, page) : page;
        if (state.IsGps())
            t.SetPixelRect(area);
        const QRect clip(area.left, area.top, static_cast<int>(area.Width()), static_cast<int>(area.Height()));
        // Keeps the content within the map's area on the page.
        painter.setClipRect(clip);
        DrawContent(painter, paper, t, true);
        painter.setClipping(false);

        if (state.showScales && ProfileCount(*state.project) > 0) {
            auto moved = [](int v, int by) { return ClampToInt(static_cast<double>(v) + by); };
            // The y offset less the top margin, matching the shift applied to the content.
            const int dy = ClampToInt(static_cast<double>(paper.offset.y()) - m);
            const AxisRect world{moved(area.left, paper.offset.x()), moved(area.top, dy),
                                 moved(area.right, paper.offset.x()), moved(area.bottom, dy)};
            axis.m_bounds = state.Bounds();
            // The paper state and q size the scales, and labels may use the whole printable area.
            if (SetupScales(axis, paper, area, world, q)) {
                axis.m_rcRoom = QRect(0, 0, hr, vr);
                axis.Draw(painter, 15, true);
                axis.DrawGrid(painter);
            }
        }
    }

    // Custom title text when the flag is set, otherwise the path; drawn even without a project,
    // centred in the top margin band.
    const std::string title = state.settings && state.settings->m_nTitleFlag != 0 ? state.settings->m_strTitleText
                                                                                    : "Site Map: " + documentPath;
    painter.setFont(RadargramRenderer::TextFont(130, false));
    painter.setPen(Qt::black);
    painter.drawText(QRect(20, 0, hr - 40, m), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     platform::DecodeText(title));
    painter.restore();
}

QRect MapRenderer::MarkerTipRect(QPoint point, const QString& text, bool belowRight)
{
    // Empty text gives a null rectangle, which DrawMarkerTip takes as nothing to draw.
    if (text.isEmpty())
        return {};
    const QFontMetrics metrics(TipFont());
    int width = 0;
    int height = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        width = std::max(width, metrics.horizontalAdvance(line));
        height += metrics.height();
    }
    // The box grows right and down from the point when belowRight is set, otherwise left and up.
    const QPoint corner = belowRight ? point + QPoint(width, height) : point - QPoint(width, height);
    // Padded by 5 pixels on each side. Example: two 15-pixel lines, the widest 60, at (100, 100)
    // below-right give (95, 95) sized 70 x 40.
    return QRect(QPoint(std::min(point.x(), corner.x()), std::min(point.y(), corner.y())), QSize(width, height))
        .adjusted(-5, -5, 5, 5);
}

void MapRenderer::DrawMarkerTip(QPainter& painter, QPoint point, const QString& text, bool belowRight)
{
    const QRect box = MarkerTipRect(point, text, belowRight);
    if (box.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(TipFont());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(FromRgb(mapcolors::kMarkerTip));
    // Shrunk by one on the right and bottom so the 1-pixel outline ends on the box's last column
    // and row.
    painter.drawRoundedRect(box.adjusted(0, 0, -1, -1), 8.5, 8.5);
    // The text sits inside the same 5-pixel padding MarkerTipRect added.
    painter.drawText(box.adjusted(5, 5, -5, -5), Qt::AlignHCenter | Qt::AlignTop, text);
    painter.restore();
}
