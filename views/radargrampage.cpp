/*
 * Prints radargram rows on paper pages. ComputeLayout turns the print area into a frame, an image
 * rectangle and per-trace and per-sample scales, and PageCount splits the longest row into pages
 * of tracesPerPage display traces. Draw colours the page's strips from a cached trace window,
 * loaded per screen-width stretch, and reads traces for the page alone where no window serves. It
 * then draws axes, markers, profile names, dotted separators and a header. The window and its key
 * persist across pages until ReleaseWindow, and m_axis carries keep-clear areas and drawn label
 * boxes from one step to the next within a page.
 */
#include "radargrampage.h"

#include "dataviewtransform.h"

#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "platform/core/filetext.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Saturating conversion: NaN gives 0 and values outside int's range are pinned to its ends (3e10
// gives INT_MAX); in-range fractions truncate toward zero through the cast.
int ClampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Gives 0 for a row without a profile or with a negative header count, so callers can size buffers
// without further checks.
int SamplesOf(const TraceWindowRow& row)
{
    return row.profile ? std::max(row.profile->m_header.m_samples, 0) : 0;
}

// Colours a row's strip from `count` display traces read for the page alone: for a
// page whose traces no trace window can hold.
template <typename Sample>
void FillRow(RadargramRenderer& renderer, QImage& image, const TraceWindowRow& row, std::int64_t first, int count,
             const RadargramPageState& state, const StripGeometry& geometry)
{
    const int samples = SamplesOf(row);
    StripSource source;
    source.samplesPerTrace = samples;
    std::vector<Sample> traces;
    if (samples > 0) {
        try {
            // The size is computed in size_t so that count × samples cannot overflow int; 4000
            // traces of 1024 samples need 4,096,000 elements.
            traces.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(samples), Sample(0));
        } catch (const std::bad_alloc&) {
            traces.clear();  // no room for the row's traces: it prints in the zero colour
        }
    }
    if (!traces.empty()) {
        // The settings are passed only when migration is on; otherwise null is passed.
        TraceWindowCache::ReadDisplayTraces(row, first, count, state.filtersEnabled,
                                            state.migration ? state.settings : nullptr, traces.data());
        // The sample width picks which source pointer the renderer reads. An empty buffer leaves
        // both pointers null, and the strip is still filled.
        if constexpr (sizeof(Sample) == sizeof(int))
            source.samples32 = traces.data();
        else
            source.samples16 = traces.data();
    }
    renderer.FillStrip(image, geometry, source, state.settings->m_palette);
}

}  // namespace

RadargramPage::Layout RadargramPage::ComputeLayout(const platform::PrintInfo& info, int dataHeight, int rows)
{
    Layout l;
    l.sizeScale = info.SizeScale();
    // The page spans the drawable rectangle from the origin. The frame is inset one inch (m_nDpi
    // pixels) on every side, and the image is inset 5 × size scale more.
    l.page = QRect(0, 0, info.m_rectDraw.width(), info.m_rectDraw.height());
    const int inch = info.m_nDpi;
    l.frame = l.page.adjusted(inch, inch, -inch, -inch);
    const int inset = ClampToInt(std::trunc(5.0 * l.sizeScale));
    l.image = l.frame.adjusted(inset, inset, -inset, -inset);
    l.dataHeight = dataHeight;
    l.rows = rows;
    // Without a data area or without room on the paper a page carries its header only.
    if (dataHeight < 1 || rows < 1 || l.image.width() < 1 || l.image.height() < 1)
        return l;
    // Example: dpi 600, a 4800×6600 draw rectangle and size scale 1 give a 3590×5390 image. With
    // dataHeight 1000 and 2 rows, stripHeight is 500, scaleY is 5.39, and traces is trunc(3590 /
    // 5.39) = 666.
    l.stripHeight = static_cast<double>(dataHeight) / rows;
    l.scaleY = static_cast<double>(l.image.height()) / dataHeight;
    // At least one trace however tall the strips, and no more than a trace window holds.
    const double traces = std::trunc(l.image.width() / l.scaleY);
    l.tracesPerPage = static_cast<int>(std::clamp(traces, 1.0, static_cast<double>(TraceWindowCache::kMaxWindowTraces)));
    // scaleX is recomputed from the whole trace count, so 666 traces fill the 3590 pixels exactly
    // (about 5.3904 each) and differ slightly from scaleY.
    l.scaleX = static_cast<double>(l.image.width()) / l.tracesPerPage;
    return l;
}

int RadargramPage::PageCount(const Layout& layout, const std::vector<TraceWindowRow>& rows)
{
    // A layout without data still prints one page, carrying the header.
    if (!layout.HasData())
        return 1;
    // Display traces of a row run from -offset (offsets are 0 or negative) to its end.
    std::int64_t longest = 0;
    for (const TraceWindowRow& row : rows)
        if (row.profile)
            longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(row.profile->m_header.m_lastTrace) -
                                                          row.offset);
    const std::int64_t c = layout.tracesPerPage;
    // Ceiling division: lastTrace 1000 with offset -200 is 1200 display traces, which at 666 per
    // page is 2 pages. With no profiles, longest is 0 and the clamp still gives 1 page.
    const std::int64_t pages = (longest + c - 1) / c;
    return static_cast<int>(std::clamp<std::int64_t>(pages, 1, std::numeric_limits<int>::max()));
}

void RadargramPage::Draw(QPainter& painter, const RadargramPageState& state, const platform::PrintInfo& info)
{
    const int n = static_cast<int>(state.rows.size());
    const Layout l = ComputeLayout(info, state.dataHeight, n);
    // The painter state is saved and restored so that hints, pen and font set here don't leak to
    // the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBackgroundMode(Qt::TransparentMode);
    if (l.HasData() && state.settings) {
        // m_nCurPage counts from 1, and anything below 1 is taken as 1. Page 3 at 666 traces per
        // page starts at display trace 1332.
        const std::int64_t first = static_cast<std::int64_t>(std::max(info.m_nCurPage, 1) - 1) * l.tracesPerPage;
        DrawStrips(painter, state, l, first);
        // The separators cross the whole page but for the axis titles; the labels keep
        // clear of them.
        std::vector<int> separators;
        // m_axis is a member, so the keep-clear areas of the previous page are dropped first.
        m_axis.m_keepClear.clear();
        for (int k = 1; k < n; ++k) {
            // Each separator sits at the top of strip k in page pixels. With stripHeight 500,
            // scaleY 5.39 and the image top at 605, k = 1 gives 3300.
            separators.push_back(ClampToInt(std::trunc(l.stripHeight * k * l.scaleY + l.image.top())));
            m_axis.m_keepClear.emplace_back(0, separators.back(), l.page.width(), 1);
        }
        m_axis.m_rcRoom = l.page;
        const std::vector<QRect> axisBoxes =
            DrawAxes(painter, state, l, first) ? m_axis.DrawnBoxes() : std::vector<QRect>();
        DrawMarkers(painter, state, l, first);
        // Names come after the axes because their position uses the room the axis labels took.
        DrawNames(painter, state, l);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        const int gap = ClampToInt(std::trunc(3.0 * l.sizeScale));
        for (const int y : separators)
            RadargramRenderer::DrawSeparator(painter, y, 0, l.page.width(), axisBoxes, gap);
    }
    // The header is drawn even without data or settings, so every page carries its number and
    // title.
    DrawHeader(painter, state, info);
    painter.restore();
}

void RadargramPage::DrawStrips(QPainter& painter, const RadargramPageState& state, const Layout& l,
                               std::int64_t first)
{
    const int c = l.tracesPerPage;
    // The picture has one pixel column per trace and one row per data line; drawImage scales it
    // into l.image. If the image can't be created, the strips stay blank.
    QImage image(c, l.dataHeight, QImage::Format_RGB32);
    if (image.isNull())
        return;
    image.fill(Qt::white);
    // The last four rows of every strip stay white, as a gap between the strips.
    const int filled = std::max(0, static_cast<int>(std::ceil(l.stripHeight - 4.0)));
    const bool data32 = state.settings->m_bData32 != 0;
    // The screen's width decides which window it loads for traces it shows from its left
    // edge; a page takes its traces in stretches of that width from those windows.
    const int screen = state.screenTraces > 0 ? state.screenTraces : c;
    // Example: 666 traces with a screen of 300 give stretches at 0, 300 and 600, of widths 300,
    // 300 and 66.
    for (int x0 = 0; x0 < c; x0 += screen) {
        const int width = std::min(screen, c - x0);
        const std::int64_t from = first + x0;
        // The full screen width is passed rather than the stretch's width, so the window chosen is
        // the one the screen would load from that trace.
        const bool windowed = LoadWindowFor(state, from, screen);
        // The stretch's columns of the page's picture, written in place.
        QImage stretch(image.bits() + static_cast<std::size_t>(x0) * sizeof(QRgb), width, image.height(),
                       image.bytesPerLine(), QImage::Format_RGB32);
        for (int i = 0; i < static_cast<int>(state.rows.size()); ++i) {
            const TraceWindowRow& row = state.rows[static_cast<std::size_t>(i)];
            StripGeometry geometry;
            geometry.top = static_cast<int>(std::trunc(l.stripHeight * i));
            geometry.x1 = width;
            geometry.y1 = filled;
            geometry.firstSample = state.firstSample;
            const int samples = SamplesOf(row);
            StripSource source;
            source.samplesPerTrace = samples;
            if (windowed && samples > 0) {
                const std::size_t block = m_windows.BlockOffset(i);
                // from fits in int whenever windowed is true, because LoadWindowFor refuses pages
                // outside the int range.
                const int at = static_cast<int>(from);
                if (data32)
                    source.samples32 = m_windows.GetTraces32(block, at, width, samples);
                else
                    source.samples16 = m_windows.GetTraces16(block, at, width, samples);
            }
            // If the window yields no traces, for example when they fall outside it, the row's
            // traces are read for this stretch alone. A row with no samples is filled with both
            // pointers null.
            if (source.samples16 || source.samples32 || samples == 0)
                m_renderer.FillStrip(stretch, geometry, source, state.settings->m_palette);
            else if (data32)
                FillRow<int>(m_renderer, stretch, row, from, width, state, geometry);
            else
                FillRow<short>(m_renderer, stretch, row, from, width, state, geometry);
        }
    }
    painter.drawImage(l.image, image);
}

bool RadargramPage::LoadWindowFor(const RadargramPageState& state, std::int64_t first, int count)
{
    // The window holds at least kWindowTraces, or the state's larger window size. TracesFor
    // derives from that the size that covers count.
    const int traces =
        TraceWindowCache::TracesFor(count, std::max<int>(state.windowTraces, TraceWindowCache::kWindowTraces));
    if (count < 1 || traces > TraceWindowCache::kMaxWindowTraces)
        return false;
    const std::int64_t start = TraceWindowCache::StartFor(first, count, traces);
    // Pages so far out lie wholly outside every profile, which no window reaches.
    if (start < std::numeric_limits<int>::min() || first + count > std::numeric_limits<int>::max())
        return false;
    // The key holds every input that shapes the window's content. An equal key on a loaded window
    // reuses it without reading again.
    WindowKey key{state.rows, state.settings, state.settings->m_bData32 != 0, state.filtersEnabled,
                  state.migration, traces, start};
    if (m_bWindowLoaded && key == m_windowKey)
        return true;
    // Rows, options, size and start must all be set before LoadTraceWindow reads the window.
    m_windows.SetRows(state.rows);
    m_windows.SetOptions(state.settings, key.data32, key.filters, key.migration);
    m_windows.SetWindowTraces(traces);
    m_windows.m_nWindowStart = static_cast<int>(start);
    m_windows.LoadTraceWindow();
    m_windowKey = std::move(key);
    // An empty load leaves the flag false, so the next call reloads even if its key is equal.
    m_bWindowLoaded = m_windows.m_nWindowSize > 0;
    return m_bWindowLoaded;
}

void RadargramPage::ReleaseWindow()
{
    // Replacing the cache frees its buffers, and clearing the key and flag forces the next
    // LoadWindowFor to load again.
    m_windows = TraceWindowCache();
    m_windowKey = WindowKey();
    m_bWindowLoaded = false;
}

bool RadargramPage::DrawAxes(QPainter& painter, const RadargramPageState& state, const Layout& l, std::int64_t first)
{
    const KRadarProfile* last = nullptr;
    for (const TraceWindowRow& row : state.rows)
        if (row.profile)
            last = row.profile;
    if (!last)
        return false;
    const AppSettings& settings = *state.settings;
    // Units are taken from the last row that has a profile.
    const AxisUnits units = RadargramRenderer::AxisUnitsOf(last->m_header, settings);
    // The axes lie on the strips' own rectangle, so that ticks and zero level fall on
    // the traces and samples they name.
    const QRect& a = l.image;
    const AxisRect axisRect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    // The page's left edge on the axis, in printed pixels and relative to setOffset. First trace
    // 1332 at 3590/666 pixels per trace gives 7180.
    const int worldLeft =
        ClampToInt(std::trunc(l.scaleX * static_cast<double>(first - static_cast<std::int64_t>(state.setOffset))));
    const int worldTop = ClampToInt(std::trunc(l.scaleY * state.firstSample));
    const AxisRect world{worldLeft, worldTop, ClampToInt(static_cast<double>(worldLeft) + a.width()),
                         ClampToInt(static_cast<double>(worldTop) + a.height())};
    // Units per printed pixel are units per trace or sample divided by pixels per trace or sample,
    // and the zero level is converted to pixels.
    m_axis.SetParams(axisRect, world, units.perTrace / l.scaleX, units.perSample / l.scaleY,
                     ClampToInt(std::trunc(l.scaleY * settings.m_nZeroLevel)), l.rows, 1, 5, 0);
    m_axis.m_dScale = l.sizeScale;
    RadargramRenderer::SetAxisTitles(m_axis, units.distance, settings);
    m_axis.Draw(painter, 15, true);
    return true;
}

void RadargramPage::DrawMarkers(QPainter& painter, const RadargramPageState& state, const Layout& l,
                                std::int64_t first)
{
    const double s = l.sizeScale;
    // The strips in trace and strip-row units, to find the markers as the screen does.
    DataViewTransform v;
    v.marginX = 0;
    v.marginY = 0;
    v.width = l.tracesPerPage;
    v.height = l.dataHeight;
    v.rows = l.rows;
    v.firstTrace = ClampToInt(static_cast<double>(first));
    v.firstSample = state.firstSample;
    const int h = v.StripHeight();
    const QRect& a = l.image;
    const QRect& f = l.frame;
    for (int i = 0; i < static_cast<int>(state.rows.size()); ++i) {
        const TraceWindowRow& row = state.rows[static_cast<std::size_t>(i)];
        if (!row.profile)
            continue;
        const RadargramRow shown{row.profile, row.offset, row.forward};
        for (const KMarker& marker : row.profile->m_markerList.m_markers) {
            QPoint point;
            if (!RadargramRenderer::MarkerPoint(v, shown, i, marker, point))
                continue;
            const double u = point.x();
            // The offset within strip i: MarkerPoint's y includes i whole strips of the integer
            // height h. Placing it at stripHeight × i keeps it on the printed strip when strip
            // heights are fractional.
            const double dv = point.y() - i * h;
            const int x = ClampToInt(std::trunc(u * l.scaleX + a.left()));
            const int y = ClampToInt(std::trunc((l.stripHeight * i + dv) * l.scaleY + a.top()));
            RadargramRenderer::DrawMarkerSymbol(painter, x, y, marker.m_nType, s, true);
            // Every label is the comment on paper; the label keeps the screen's margins.
            RadargramRenderer::DrawMarkerLabel(painter, x, y, marker.m_strComment,
                                               ClampToInt(std::trunc(f.width() - l.scaleX * (u + 15.0))),
                                               ClampToInt(std::trunc((l.stripHeight - dv + 15.0) * l.scaleY)), s, 50,
                                               50);
        }
    }
}

void RadargramPage::DrawNames(QPainter& painter, const RadargramPageState& state, const Layout& l)
{
    const double s = l.sizeScale;
    const QFont nameFont = RadargramRenderer::TextFont(ClampToInt(std::trunc(12.0 * s)), true);
    const int nameHeight = QFontMetrics(nameFont).height();
    const QRect& a = l.image;
    const QRect& f = l.frame;
    // The glyphs stand left of x: 50 screen pixels right of the frame, or further out
    // where the axis labels need the room.
    const int beside = a.left() + a.width() + m_axis.RightRoom(15) + RadargramRenderer::kNameGap;
    const int nameX = std::max(ClampToInt(std::trunc(50.0 * s + f.left() + f.width())), beside) + nameHeight;
    // Without room on the paper no row's name is drawn.
    if (nameX > l.page.width())
        return;
    for (int i = 0; i < static_cast<int>(state.rows.size()); ++i) {
        const TraceWindowRow& row = state.rows[static_cast<std::size_t>(i)];
        if (!row.profile)
            continue;
        // The frame height is split by integer division: a 5400 frame with 2 rows and s = 1 places
        // row 1's name at 20 + 600 + 2700 = 3320.
        const int nameY = ClampToInt(std::trunc(20.0 * s + f.top() + i * (f.height() / l.rows)));
        // Down to the strip's end, short of the separator below it.
        const int bottom = ClampToInt(std::trunc(l.stripHeight * (i + 1) * l.scaleY + a.top() - 3.0 * s));
        // The name's available length runs from nameY down to 3 × s above the separator.
        RadargramRenderer::DrawProfileName(painter, nameFont, nameX, nameY, *row.profile, bottom - nameY);
    }
}

void RadargramPage::DrawHeader(QPainter& painter, const RadargramPageState& state, const platform::PrintInfo& info)
{
    painter.setFont(QFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    // The page number sits at the top left, its baseline one ascent down so that the glyphs touch
    // the top edge.
    painter.drawText(0, metrics.ascent(), QStringLiteral("Page: %1").arg(info.m_nCurPage));
    const QString title = QString::fromLatin1(state.rows.size() == 1 ? "GPR Profile from: " : "GPR Profiles from: ") +
                          platform::DecodeText(state.documentPath);
    // The title is centred in a band one inch high, inset 20 pixels from each side, and says
    // "Profile" or "Profiles" by the row count.
    const QRect box(20, 0, info.m_rectDraw.width() - 40, info.m_nDpi);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title);
}
