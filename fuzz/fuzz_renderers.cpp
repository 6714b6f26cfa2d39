// The renderers fed absurd values: a survey read from fuzzed files (sample counts,
// sampling and trace intervals, positions, traces and markers anywhere) under fuzzed
// settings (contrast, zero level, velocity, units, scales) and view states (scroll
// positions, client sizes, zoom and offsets of the site map, printed pages). The data
// view, its printed page and the site map are drawn; nothing may crash, read outside
// its data or overflow, and the pictures have the size asked for.

#include "fuzzqt.h"
#include "surveyinput.h"

#include "app/document/quarvisdoc.h"
#include "model/profileorder.h"
#include "model/quarvisproject.h"
#include "model/radarprofileset.h"
#include "platform/core/printinfo.h"
#include "views/backgroundmap.h"
#include "views/maprenderer.h"
#include "views/radargrampage.h"
#include "views/radargramrenderer.h"
#include "views/scaleaxis.h"
#include "views/tracewindowcache.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Half of the positions fall in -50..50, close to the data; the other half may be any int, down to
// INT_MIN and up to INT_MAX.
int Position(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(-50, 50) : in.ConsumeIntegral<int>();
}

}  // namespace

// The GUI application is made once, before any input, because painting on a QImage with text needs
// it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartQt<QGuiApplication>(argc, argv);
    fuzzsupport::AdoptQtFontCaches();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const surveyinput::Survey survey = surveyinput::WriteSurvey(in);
    AppSettings settings;
    surveyinput::FillSettings(in, settings);
    CQuarvisDoc doc(settings);
    // A survey whose project does not open has nothing to draw; the input ends there.
    if (!doc.OnOpenDocument(survey.projectPath))
        return 0;
    // The first visible profile may lie past the set's last profile; the row loop below then stops
    // at once.
    doc.m_nFirstVisibleProfile = in.ConsumeIntegralInRange(0, 3);
    doc.m_nCurProfile = doc.m_nFirstVisibleProfile;
    const bool filters = in.ConsumeBool();
    const bool migration = in.ConsumeBool();

    // The data view: rows as the document reports them.
    RadargramState state;
    TraceWindowCache windows;
    std::vector<TraceWindowRow> windowRows;
    const KRadarProfileSet* set = doc.GetCurrentSet();
    // With no current set, no rows are made and the renderers draw an empty view.
    for (int i = 0; set && i < doc.GetVisibleProfileCount(); ++i) {
        const int column = doc.m_nFirstVisibleProfile + i;
        if (column >= set->m_matrix.GetCount())
            break;
        const KRadarProfile* p = set->m_matrix.GetProfile(column);
        // The offset is looked up by the current set and the column. The view state and the window
        // cache get the same rows, so both draw the same profiles.
        const int offset = doc.m_profileOffsets[static_cast<std::size_t>(doc.m_nCurSet)][static_cast<std::size_t>(column)];
        const bool forward = doc.IsProfileForward(p) != 0;
        state.rows.push_back({p, offset, forward});
        windowRows.push_back({p, offset, forward});
    }
    // Both sides are at least 1, so the picture is never empty.
    state.client = QSize(in.ConsumeIntegralInRange(1, 260), in.ConsumeIntegralInRange(1, 200));
    state.settings = &settings;
    // With no set offsets the view starts at 0.
    state.setOffset = doc.m_setOffsets.empty() ? 0 : doc.m_setOffsets[static_cast<std::size_t>(doc.m_nCurSet)];
    state.markerIndexOffset = doc.GetMarkerIndexOffset();
    const bool selectAll = in.ConsumeBool();
    // The index is ignored: every marker is selected, or none is.
    state.isMarkerSelected = [selectAll](int) { return selectAll; };
    int firstTrace = Position(in);
    int firstSample = Position(in);
    // The data area is laid out from the fuzzed start before the first draw.
    state.view = RadargramRenderer::LayOutDataArea(state, firstTrace, firstSample);
    windows.SetRows(windowRows);
    windows.SetOptions(&settings, false, filters, migration);
    // The cache gets its rows and options first, then loads its window of traces.
    windows.LoadTraceWindow();
    RadargramRenderer renderer;
    // The renderer starts from the same position, so the second draw below is a scroll away from
    // the first.
    renderer.m_nLastFirstTrace = firstTrace;
    renderer.m_nLastFirstSample = firstSample;
    CScaleAxis axis;
    QImage picture(state.client, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        renderer.Draw(painter, state, windows, axis);
        // A scroll: the next paint reuses what it can.
        auto step = [&](int from) {
            // The sum is taken in 64 bits and clamped. For example, INT_MAX + 300 gives INT_MAX
            // instead of overflowing an int.
            const std::int64_t to = std::int64_t{from} + in.ConsumeIntegralInRange(-300, 300);
            return static_cast<int>(std::clamp<std::int64_t>(to, INT_MIN, INT_MAX));
        };
        int nextTrace = step(firstTrace);
        int nextSample = step(firstSample);
        state.view = RadargramRenderer::LayOutDataArea(state, nextTrace, nextSample);
        renderer.Draw(painter, state, windows, axis);
    }
    // Two draws into one painter must leave the picture at the client size.
    FUZZ_CHECK(picture.size() == state.client);

    // The same rows on paper.
    RadargramPageState page;
    page.rows = windowRows;
    page.settings = &settings;
    // A data height of 0 is allowed and goes into the page layout.
    page.dataHeight = in.ConsumeIntegralInRange(0, 2000);
    page.firstSample = firstSample;
    page.setOffset = state.setOffset;
    page.filtersEnabled = filters;
    page.migration = migration;
    page.documentPath = survey.projectPath;
    platform::PrintInfo info;
    info.m_rectDraw = QRect(0, 0, in.ConsumeIntegralInRange(1, 400), in.ConsumeIntegralInRange(1, 500));
    info.m_nDpi = in.ConsumeIntegralInRange(1, 600);
    // The screen resolution is the usual 96 or any value from 1 to 1000.
    info.m_dScreenDpi = in.ConsumeBool() ? 96.0 : in.ConsumeFloatingPointInRange(1.0, 1000.0);
    const RadargramPage::Layout layout =
        RadargramPage::ComputeLayout(info, page.dataHeight, static_cast<int>(page.rows.size()));
    // Even with no rows or a tiny page, the count must come out at least 1.
    const int pages = RadargramPage::PageCount(layout, page.rows);
    FUZZ_CHECK(pages >= 1);
    info.m_nMaxPage = pages;
    // The page printed is the last page or any page from 1 to the count.
    info.m_nCurPage = in.ConsumeBool() ? pages : in.ConsumeIntegralInRange(1, pages);
    QImage paper(info.m_rectDraw.size(), QImage::Format_RGB32);
    {
        QPainter painter(&paper);
        RadargramPage printer;
        printer.Draw(painter, page, info);
    }

    // The site map.
    static CBackgroundMap background(fuzzsupport::ScratchDir());
    MapState map;
    map.project = doc.m_pProject.get();
    map.settings = &settings;
    map.background = &background;
    map.client = QSize(in.ConsumeIntegralInRange(1, 300), in.ConsumeIntegralInRange(1, 300));
    map.offset = QPoint(Position(in), Position(in));
    // The view keeps its zoom between 1e-6 and 1e6 pixels per unit.
    map.zoom = std::pow(10.0, in.ConsumeFloatingPointInRange(-6.0, 6.0));
    map.showScales = in.ConsumeBool();
    map.showGrid = in.ConsumeBool();
    map.utmMode = in.ConsumeBool();
    map.curSet = doc.m_nCurSet;
    map.firstVisibleProfile = doc.m_nFirstVisibleProfile;
    map.maxProfile = settings.m_nMaxProfile;
    map.firstVisibleTrace = Position(in);
    // Zero visible traces is allowed.
    map.visibleTraces = in.ConsumeIntegralInRange(0, 5000);
    map.profileOffsets = &doc.m_profileOffsets;
    map.isMarkerSelected = [selectAll](int) { return selectAll; };
    MapRenderer mapRenderer;
    CScaleAxis mapAxis;
    // Whatever the zoom, offset and modes, the map must come back at exactly the client size.
    const QImage sitemap = mapRenderer.Render(map, mapAxis);
    FUZZ_CHECK(sitemap.size() == map.client);
    return 0;
}
