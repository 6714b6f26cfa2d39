// The data view on paper: the page geometry, the page count, and pages drawn into
// images at a chosen resolution, compared with what the screen's renderer shows.

#include "views/radargrampage.h"

#include "layoutchecks.h"
#include "radargramfixtures.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace radargramfixtures;

// A page whose strips' rectangle A is `imageWidth` x `imageHeight` printer pixels: the
// drawing rectangle adds an inch and trunc(5 s) on every side.
platform::PrintInfo PageFor(int dpi, int imageWidth, int imageHeight, double screenDpi = 96.0)
{
    platform::PrintInfo info;
    info.m_nDpi = dpi;
    info.m_dScreenDpi = screenDpi;
    const int inset = static_cast<int>(std::trunc(5.0 * dpi / screenDpi));
    info.m_rectDraw = QRect(0, 0, imageWidth + 2 * (dpi + inset), imageHeight + 2 * (dpi + inset));
    return info;
}

// Rows of profiles that exist only as trace counts (the page count reads no samples).
struct CountedRows {
    AppSettings settings;
    std::vector<std::unique_ptr<KBaseLineProfile>> profiles;
    std::vector<TraceWindowRow> rows;

    CountedRows(std::initializer_list<std::pair<int, int>> tracesAndOffsets)
    {
        for (const auto& [traces, offset] : tracesAndOffsets) {
            profiles.push_back(std::make_unique<KBaseLineProfile>(settings));
            profiles.back()->m_header.m_lastTrace = traces;
            rows.push_back({profiles.back().get(), offset, true});
        }
    }
};

TEST(RadargramPageLayout, ScalesFollowThePaperAndTheScreen)
{
    // A 600-dpi printer and a 96-dpi screen; a data area 400 pixels high printed into a
    // strip rectangle 4800 high and 7000 wide.
    const platform::PrintInfo info = PageFor(600, 7000, 4800);
    const RadargramPage::Layout l = RadargramPage::ComputeLayout(info, 400, 2);
    EXPECT_DOUBLE_EQ(l.sizeScale, 6.25);
    EXPECT_EQ(l.frame, QRect(600, 600, 7062, 4862));
    EXPECT_EQ(l.image, QRect(631, 631, 7000, 4800));
    EXPECT_DOUBLE_EQ(l.scaleY, 12.0);
    EXPECT_EQ(l.tracesPerPage, 583);
    EXPECT_DOUBLE_EQ(l.scaleX, 7000.0 / 583.0);
    EXPECT_DOUBLE_EQ(l.stripHeight, 200.0);
}

TEST(RadargramPageLayout, PagesReachTheEndOfTheLongestRow)
{
    const RadargramPage::Layout l = RadargramPage::ComputeLayout(PageFor(600, 7000, 4800), 400, 1);
    ASSERT_EQ(l.tracesPerPage, 583);
    struct Case {
        const char* name;
        CountedRows rows;
        int pages;
    } cases[] = {
        {"one row of 1000 traces", {{1000, 0}}, 2},
        {"exactly two pages: no empty third", {{1166, 0}}, 2},
        {"one trace more", {{1167, 0}}, 3},
        {"a short row", {{10, 0}}, 1},
        {"the second row is longer", {{1000, 0}, {2000, 0}}, 4},
        {"a row shifted by its offset", {{1000, 0}, {1000, -500}}, 3},
        {"no traces", {{0, 0}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RadargramPage::PageCount(l, c.rows.rows), c.pages) << c.name;
}

TEST(RadargramPageLayout, NoDataAreaOrNoRoomGivesTheHeaderAlone)
{
    CountedRows rows{{1000, 0}};
    struct Case {
        const char* name;
        platform::PrintInfo info;
        int dataHeight;
        int rows;
    } cases[] = {
        {"no data area", PageFor(600, 7000, 4800), 0, 1},
        {"no rows", PageFor(600, 7000, 4800), 400, 0},
        {"paper smaller than its margins", [] {
             platform::PrintInfo i;
             i.m_nDpi = 600;
             i.m_rectDraw = QRect(0, 0, 1000, 1000);
             return i;
         }(), 400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RadargramPage::Layout l = RadargramPage::ComputeLayout(c.info, c.dataHeight, c.rows);
        EXPECT_FALSE(l.HasData());
        EXPECT_EQ(RadargramPage::PageCount(l, rows.rows), 1);
    }
    // A screen row taller than the strip is wide: still a trace per page. A data area far
    // taller than the paper: no more traces than a window holds.
    EXPECT_EQ(RadargramPage::ComputeLayout(PageFor(600, 100, 4800), 1, 1).tracesPerPage, 1);
    EXPECT_EQ(RadargramPage::ComputeLayout(PageFor(600, 7000, 100), 100000, 1).tracesPerPage,
              TraceWindowCache::kMaxWindowTraces);
}

// Three strips at 150 dpi: the strip rectangle is 600 x 384 printer pixels for a data
// area 192 pixels high, so every screen pixel becomes a 2 x 2 block and a page holds 300
// traces; strips are 64 rows, of which the last four stay white.
class RadargramPageTest : public testing::TestWithParam<bool> {
protected:
    static constexpr int kHeight = 192;
    static constexpr int kWidth = 300;
    static constexpr int kSamples = 50;
    static constexpr int kFirstSample = 3;

    void SetUp() override
    {
        const bool data32 = GetParam();
        a = &scene.Add(data32, 500, kSamples);
        b = &scene.Add(data32, 200, kSamples);
        c = &scene.Add(data32, 700, kSamples);
        rows = {{a, 0, true}, {b, -2, false}, {c, 0, true}};
        info = PageFor(150, 2 * kWidth, 2 * kHeight);
        for (const RadargramRow& r : rows)
            page.rows.push_back({r.profile, r.offset, r.forward});
        page.settings = &scene.settings;
        page.dataHeight = kHeight;
        page.firstSample = kFirstSample;
        page.filtersEnabled = false;
        page.documentPath = "/data/site.qvx";
    }

    QImage DrawPage(int number)
    {
        info.m_nCurPage = number;
        QImage image(info.m_rectDraw.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        printer.Draw(painter, page, info);
        return image;
    }

    // The screen's picture of the same rows from display trace `first` on.
    QImage Screen(View& view, int first)
    {
        view.state.view.firstTrace = first;
        view.state.view.firstSample = kFirstSample;
        view.renderer.m_nLastFirstTrace = first;
        view.renderer.m_nLastFirstSample = kFirstSample;
        view.Paint();
        return view.renderer.Pixels();
    }

    Scene scene;
    KBaseLineProfile* a = nullptr;
    KBaseLineProfile* b = nullptr;
    KBaseLineProfile* c = nullptr;
    std::vector<RadargramRow> rows;
    platform::PrintInfo info;
    RadargramPageState page;
    RadargramPage printer;
};

TEST_P(RadargramPageTest, StripsAreTheScreensPixelsScaledToThePage)
{
    const RadargramPage::Layout l = RadargramPage::ComputeLayout(info, kHeight, 3);
    ASSERT_EQ(l.tracesPerPage, kWidth);
    ASSERT_DOUBLE_EQ(l.scaleX, 2.0);
    ASSERT_DOUBLE_EQ(l.scaleY, 2.0);
    EXPECT_EQ(RadargramPage::PageCount(l, page.rows), 3);  // the third row's 700 traces

    View view(scene, rows, kWidth, kHeight);
    for (const int number : {1, 2, 3}) {
        SCOPED_TRACE("page " + std::to_string(number));
        const QImage paper = DrawPage(number);
        const QImage screen = Screen(view, (number - 1) * kWidth);
        std::size_t wrong = 0;
        for (int i = 0; i < 3; ++i)
            for (int x = 0; x < kWidth; ++x)
                for (int y = 0; y < 64; ++y) {
                    // The middle of the 2 x 2 block of screen pixel (x, 64 i + y).
                    const QRgb got = paper.pixel(l.image.left() + 2 * x + 1, l.image.top() + 2 * (64 * i + y) + 1);
                    const QRgb want = y < 60 ? screen.pixel(x, 64 * i + y) : 0xFFFFFFFFu;
                    wrong += got != want;
                }
        EXPECT_EQ(wrong, 0u);
    }
    // Spot checks of what the pattern says: the reversed row's last trace at display
    // trace 2, the zero colour past the samples and past a row's end.
    const QImage first = DrawPage(1);
    const auto at = [&](const QImage& image, int row, int x, int y) {
        return image.pixel(l.image.left() + 2 * x, l.image.top() + 2 * (64 * row + y));
    };
    EXPECT_EQ(at(first, 0, 5, 0), Grey(IndexOf(5, kFirstSample)));
    EXPECT_EQ(at(first, 1, 2, 1), Grey(IndexOf(199, kFirstSample + 1)));
    EXPECT_EQ(at(first, 1, 1, 1), Grey(32));
    EXPECT_EQ(at(first, 0, 5, kSamples - kFirstSample), Grey(32));
    EXPECT_EQ(at(DrawPage(2), 0, 199, 0), Grey(IndexOf(499, kFirstSample)));
    EXPECT_EQ(at(DrawPage(2), 0, 200, 0), Grey(32));
}

TEST_P(RadargramPageTest, MarkersLabelsAndAxesFallOnTheirTraces)
{
    scene.settings.m_nZeroLevel = 10;
    KMarker pipe;
    pipe.m_nTrace = 100;
    pipe.m_nSample = 20;
    pipe.m_nType = 1;
    pipe.m_strComment = "Pipe";
    a->m_markerList.m_markers.push_back(pipe);
    KMarker hidden = pipe;
    hidden.m_nTrace = 40;
    hidden.m_nType = 3;
    hidden.m_bVisible = 0;
    a->m_markerList.m_markers.push_back(hidden);
    KMarker end;  // on the reversed row: its trace 150 shows at display trace 200 + 2 - 150 - 1
    end.m_nTrace = 150;
    end.m_nSample = 30;
    end.m_nType = 2;
    b->m_markerList.m_markers.push_back(end);

    const RadargramPage::Layout l = RadargramPage::ComputeLayout(info, kHeight, 3);
    const QImage paper = DrawPage(1);
    // Type 1 prints as a red X: its centre at trace 100, sample 20 (strip row 17).
    const int x = l.image.left() + 2 * 100;
    const int y = l.image.top() + 2 * 17;
    EXPECT_EQ(paper.pixelColor(x, y), QColor(255, 0, 0));
    // Its label box lies the screen's margins further on: light yellow above the text.
    EXPECT_EQ(paper.pixelColor(x + 60, y + 46), QColor(255, 255, 179));
    // The hidden marker is not printed; the square of type 2 is open in the middle.
    EXPECT_NE(paper.pixelColor(l.image.left() + 2 * 40 + 2, l.image.top() + 2 * 17), QColor(0, 255, 0));
    const int squareX = l.image.left() + 2 * 51;
    const int squareY = l.image.top() + 2 * (64 + 27);
    const int r = static_cast<int>(5 * info.SizeScale());
    EXPECT_EQ(paper.pixelColor(squareX - r, squareY), QColor(0, 255, 0));
    EXPECT_NE(paper.pixelColor(squareX, squareY), QColor(0, 255, 0));

    // Every labelled distance tick lies on its trace (0.5 m a trace, 2 pixels a trace),
    // and the zero-time tick on the zero level's row in every strip.
    const CScaleAxis& axis = printer.Axis();
    EXPECT_EQ(axis.m_rcAxis.left, l.image.left());
    EXPECT_EQ(axis.m_rcAxis.top, l.image.top());
    int labelled = 0;
    for (std::size_t k = 0; k < axis.m_ticksX.size(); ++k) {
        if (axis.m_labelsX[k].empty())
            continue;
        ++labelled;
        const double metres = std::stod(axis.m_labelsX[k]);
        EXPECT_NEAR(axis.m_ticksX[k], l.image.left() + metres / 0.5 * 2.0, 1.0) << axis.m_labelsX[k];
    }
    EXPECT_GE(labelled, 2);
    int zeros = 0;
    for (const CScaleAxis::StripTick& tick : axis.StripTicks())
        if (!tick.label.empty() && std::stod(tick.label) == 0.0) {
            EXPECT_EQ((tick.y - l.image.top()) % 128, 2 * (10 - kFirstSample)) << tick.y;
            ++zeros;
        }
    EXPECT_EQ(zeros, 3);
    EXPECT_EQ(axis.m_strTitleX, "Distance [m]");
    // A profile triggered by time prints a time axis, as the screen shows it.
    c->m_header.m_distanceFlag = 0;
    c->m_header.m_timeFlag = 1;
    DrawPage(1);
    EXPECT_EQ(printer.Axis().m_strTitleX, "Time [s]");
    c->m_header.m_distanceFlag = 1;
    c->m_header.m_timeFlag = 0;

    // Each profile's name beside its strip, right of the frame.
    const int nameLeft = l.frame.left() + l.frame.width() + static_cast<int>(50 * info.SizeScale());
    for (int i = 0; i < 3; ++i) {
        const int top = l.frame.top() + static_cast<int>(20 * info.SizeScale()) + i * (l.frame.height() / 3);
        bool inked = false;
        for (int px = nameLeft; px < nameLeft + 40 && !inked; ++px)
            for (int py = top; py < top + 30 && !inked; ++py)
                inked = qGray(paper.pixel(px, py)) < 100;
        EXPECT_TRUE(inked) << "row " << i;
    }
}

TEST_P(RadargramPageTest, SeparatorsAndHeaderWithoutTheScreensOverlays)
{
    const RadargramPage::Layout l = RadargramPage::ComputeLayout(info, kHeight, 3);
    const QImage paper = DrawPage(1);
    // Dotted black separators across the whole page at the strips' edges.
    for (const int k : {1, 2}) {
        const int y = l.image.top() + 2 * 64 * k;
        int black = 0;
        for (int x = 0; x < 40; ++x)
            black += paper.pixelColor(x, y) == QColor(0, 0, 0);
        EXPECT_GT(black, 5) << k;
        EXPECT_LT(black, 40) << k;
    }
    // The header's band at the top carries text; between it and the frame all is white.
    bool header = false;
    for (int y = 0; y < info.m_nDpi / 2 && !header; ++y)
        for (int x = 0; x < info.m_rectDraw.width() && !header; ++x)
            header = paper.pixelColor(x, y) != QColor(255, 255, 255);
    EXPECT_TRUE(header);
}

// Two strips: the separator runs at the height of the vertical title and is broken
// around it; the labels keep clear of it and of one another, all on the page.
TEST_P(RadargramPageTest, SeparatorsPassTheTitleAndLabelsStayClear)
{
    page.rows.pop_back();
    scene.settings.m_nZeroLevel = 10;
    const RadargramPage::Layout l = RadargramPage::ComputeLayout(info, kHeight, 2);
    const QImage paper = DrawPage(1);
    const std::vector<QRect> boxes = printer.Axis().DrawnBoxes();
    layoutchecks::ExpectApart(boxes, paper.rect());
    const int y = l.image.top() + kHeight;  // the separator between the two strips
    QRect title;
    for (const QRect& b : boxes)
        if (title.isNull() || b.left() < title.left())
            title = b;
    ASSERT_LE(title.top(), y);
    ASSERT_GE(title.bottom(), y);
    for (const QRect& b : boxes)
        if (b != title)
            EXPECT_FALSE(b.top() <= y && b.bottom() >= y) << "a label on the separator at " << b.x() << "," << b.y();
    const int gap = static_cast<int>(3 * info.SizeScale());
    int dotted = 0;
    for (int x = 0; x < title.left() - gap; ++x)
        dotted += paper.pixelColor(x, y) == QColor(0, 0, 0);
    EXPECT_GT(dotted, 5) << "no separator left of the title";
    for (int x = title.left() - gap + 1; x < title.left() - 1; ++x)
        EXPECT_EQ(paper.pixelColor(x, y), QColor(255, 255, 255)) << "the separator runs into the title at " << x;
    for (int x = title.right() + 2; x < title.right() + gap; ++x)
        EXPECT_EQ(paper.pixelColor(x, y), QColor(255, 255, 255)) << "the separator runs out of the title at " << x;
}

TEST_P(RadargramPageTest, APageWithoutDataAreaCarriesItsHeaderOnly)
{
    page.dataHeight = 0;
    const QImage paper = DrawPage(1);
    bool inkBelowHeader = false;
    for (int y = info.m_nDpi; y < paper.height() && !inkBelowHeader; ++y)
        for (int x = 0; x < paper.width() && !inkBelowHeader; ++x)
            inkBelowHeader = paper.pixelColor(x, y) != QColor(255, 255, 255);
    EXPECT_FALSE(inkBelowHeader);
    // Without rows the same.
    page.dataHeight = kHeight;
    page.rows.clear();
    EXPECT_EQ(DrawPage(1).copy(0, info.m_nDpi, paper.width(), paper.height() - info.m_nDpi),
              paper.copy(0, info.m_nDpi, paper.width(), paper.height() - info.m_nDpi));
}

// Filters that work across traces (delete mean trace over the whole block, AGC, a 3 x 3
// average) print what the screen shows: every page reads its traces through the filters
// in the window the data view loads, at its own width, to show them from its left edge
// (4000 traces from a multiple of 4000, from 2000 past one when the shown traces cross
// it, else from the first shown trace), never in a block of its own. Two rows of 5000
// traces (the second reversed and offset) print at one printer pixel a screen pixel,
// 1500 traces a page. A screen as wide as a page loads the windows 0, 0, 2000 and 4000
// for pages 1 to 4; one 2500 traces wide loads 0, 1500, 2000 and 4000.
class PrintedWindowsTest : public testing::TestWithParam<bool> {};

TEST_P(PrintedWindowsTest, EveryPageShowsTheScreensPixelsOfTheSameWindow)
{
    const bool data32 = GetParam();
    const FilterListScope filters("FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n"
                                  "FILTER:10\r\nSCALE:3000\r\nWINDOW:41\r\n"
                                  "FILTER:4\r\nGRID:3\r\n");
    ASSERT_TRUE(filters.loaded);
    ASSERT_EQ(g_filterList.GetSize(), 3);

    constexpr int kTraces = 5000, kSamples = 40, kPerPage = 1500, kStrip = 64;
    // A flat reflector whose strength drifts along the line, over a weaker pattern.
    const auto value = [data32](int t, int s) {
        const int reflector = s == 15 ? 6000 + (t % 1000) * 4 : 0;
        const int v = reflector + ((t * 37 + s * 101) % 400) - 200;
        return data32 ? static_cast<std::uint32_t>(v) << 16 : static_cast<std::uint32_t>(v) & 0xFFFFu;
    };
    Scene scene;
    KBaseLineProfile& a = scene.Add(data32, kTraces, kSamples, value);
    KBaseLineProfile& b = scene.Add(data32, kTraces, kSamples, value);
    ASSERT_EQ(scene.settings.m_bData32 != 0, data32);
    const std::vector<RadargramRow> rows = {{&a, 0, true}, {&b, -300, false}};

    RadargramPageState page;
    for (const RadargramRow& r : rows)
        page.rows.push_back({r.profile, r.offset, r.forward});
    page.settings = &scene.settings;
    page.dataHeight = 2 * kStrip;
    page.firstSample = 0;
    page.filtersEnabled = true;
    page.windowTraces = TraceWindowCache::kWindowTraces;
    platform::PrintInfo info = PageFor(96, kPerPage, 2 * kStrip);
    const RadargramPage::Layout l = RadargramPage::ComputeLayout(info, page.dataHeight, 2);
    ASSERT_EQ(l.tracesPerPage, kPerPage);
    ASSERT_DOUBLE_EQ(l.scaleX, 1.0);
    ASSERT_DOUBLE_EQ(l.scaleY, 1.0);
    ASSERT_EQ(RadargramPage::PageCount(l, page.rows), 4);

    struct Screen {
        int width;
        int windowStarts[4];
    };
    for (const Screen& shown : {Screen{kPerPage, {0, 0, 2000, 4000}}, Screen{2500, {0, 1500, 2000, 4000}}}) {
        SCOPED_TRACE("screen " + std::to_string(shown.width) + " traces wide");
        page.screenTraces = shown.width;
        const int* windowStarts = shown.windowStarts;
        RadargramPage printer;
        View screen(scene, rows, shown.width, 2 * kStrip);
        screen.windows.SetOptions(&scene.settings, data32, true, false);
        std::size_t differ = 0;  // pixels of the pages that filtering alone would give
        for (const int number : {3, 1, 4, 2}) {  // a page is the same whichever was printed before
            SCOPED_TRACE("page " + std::to_string(number));
            const int first = (number - 1) * kPerPage;
            screen.windows.m_nWindowStart = windowStarts[number - 1];
            ASSERT_TRUE(screen.windows.LoadTraceWindow());
            screen.state.view.firstTrace = first;
            screen.renderer.m_nLastFirstTrace = first;
            screen.Paint();
            ASSERT_EQ(screen.windows.m_nWindowStart, windowStarts[number - 1]);  // the traces lie inside it
            const QImage& pixels = screen.renderer.Pixels();

            info.m_nCurPage = number;
            QImage paper(info.m_rectDraw.size(), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter painter(&paper);
            printer.Draw(painter, page, info);
            painter.end();
            // The strips' rows, less the last four (white on paper) and the separator's row.
            std::size_t wrong = 0;
            for (int i = 0; i < 2; ++i)
                for (int x = 0; x < kPerPage; ++x)
                    for (int y = i == 0 ? 0 : 1; y < kStrip - 4; ++y)
                        wrong += paper.pixel(l.image.left() + x, l.image.top() + kStrip * i + y) !=
                                 pixels.pixel(x, kStrip * i + y);
            EXPECT_EQ(wrong, 0u);

            // Filtered on its own, the page would look otherwise.
            const TraceWindowRow own{&a, 0, true};
            std::vector<int> block(static_cast<std::size_t>(kPerPage) * kSamples);
            std::vector<short> block16(block.size());
            if (data32)
                TraceWindowCache::ReadDisplayTraces(own, first, kPerPage, true, nullptr, block.data());
            else
                TraceWindowCache::ReadDisplayTraces(own, first, kPerPage, true, nullptr, block16.data());
            for (int x = 0; x < kPerPage; ++x) {
                const std::size_t at = static_cast<std::size_t>(x) * kSamples + 15;
                const QRgb alone = data32 ? RadargramRenderer::ColorFromSample32(scene.settings.m_palette, block[at])
                                          : RadargramRenderer::ColorFromSample16(scene.settings.m_palette, block16[at]);
                differ += (alone & 0xFFFFFF) != (pixels.pixel(x, 15) & 0xFFFFFF);
            }
        }
        EXPECT_GT(differ, 100u);  // the filters do work across traces here
    }
}

INSTANTIATE_TEST_SUITE_P(BothWidths, PrintedWindowsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Data32" : "Data16"; });

INSTANTIATE_TEST_SUITE_P(BothWidths, RadargramPageTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Data32" : "Data16"; });

}  // namespace
