/*
 * Tests the radargram view. It checks how 16- and 32-bit samples map to the 64 palette indices at
 * any contrast, and the pixels painted for forward and reversed strips with offsets. It also
 * covers repainting on scroll, markers, labels, separators and axes, and the data-area transform
 * between screen points and display traces and samples. Each test builds a Scene of profiles and
 * settings from the shared fixtures, lays some of them out as rows of a View, paints, and compares
 * pixels with Grey of the expected index. The test that switches the renderer's 32-bit painting
 * paths turns both back on at its end, so later tests see the default choice.
 */
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "views/dataviewtransform.h"
#include "views/radargramrenderer.h"
#include "views/scaleaxis.h"
#include "views/tracewindowcache.h"

#include "layoutchecks.h"
#include "radargramfixtures.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace radargramfixtures;

TEST(RadargramColours, IndexTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case is a 16-bit sample, a contrast and the index expected. Index 32 is zero, and at
    // contrast 1 each 1024 is one step: 1024 gives 33, and contrast 2 doubles the step to 34. A
    // sample of -1 lands on 31, one below the zero index, and a NaN contrast falls back to the
    // zero index.
    struct Case {
        const char* name;
        int sample16;
        float contrast;
        int index;
    } cases[] = {
        {"full negative", -32768, 1.0f, 0},
        {"zero", 0, 1.0f, 32},
        {"full positive", 32767, 1.0f, 63},
        {"one step up", 1024, 1.0f, 33},
        {"just below zero truncates toward zero", -1, 1.0f, 31},
        {"contrast 2", 1024, 2.0f, 34},
        {"contrast 0", 32767, 0.0f, 32},
        {"huge contrast clamps high", 1, 1e30f, 63},
        {"huge contrast clamps low", -1, 1e30f, 0},
        {"infinite contrast, zero sample", 0, inf, 32},
        {"infinite contrast", 5, inf, 63},
        {"minus infinite contrast", 5, -inf, 0},
        {"NaN contrast", 1000, nan, 32},
        {"negative contrast turns it round", 32767, -1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.index, RadargramRenderer::ColorIndex16(static_cast<short>(c.sample16), c.contrast));
        // The same sample shifted into the top half of an int must give the same index. Even
        // -32768 * 65536 fits, since it is exactly INT_MIN.
        EXPECT_EQ(c.index, RadargramRenderer::ColorIndex32(c.sample16 * 65536, c.contrast));
    }
    // INT_MAX carries low bits no 16-bit sample has, yet it still reaches 63, even at infinite
    // contrast. INT_MIN reaches 0.
    EXPECT_EQ(63, RadargramRenderer::ColorIndex32(INT_MAX, 1.0f));
    EXPECT_EQ(0, RadargramRenderer::ColorIndex32(INT_MIN, 1.0f));
    EXPECT_EQ(63, RadargramRenderer::ColorIndex32(INT_MAX, inf));
}

TEST(RadargramColours, ThirtyTwoBitSamplesScaleLikeSixteenBit)
{
    // Every 97th 16-bit sample at five contrasts, including one far past clamping. ASSERT stops at
    // the first mismatch and reports its sample and contrast.
    for (float contrast : {0.25f, 1.0f, 1.7f, 3.0f, 64.0f})
        for (int s = -32768; s <= 32767; s += 97)
            ASSERT_EQ(RadargramRenderer::ColorIndex16(static_cast<short>(s), contrast),
                      RadargramRenderer::ColorIndex32(s * 65536, contrast))
                << "sample " << s << " contrast " << contrast;
    // 8 * 1024 is eight steps above the zero index 32, so it lands on 40. The colour comes back
    // unchanged, without an alpha byte added.
    PaletteData palette;
    palette.colors[40] = 0x00123456;
    EXPECT_EQ(0x00123456u, RadargramRenderer::ColorFromSample16(palette, 8 * 1024));
    EXPECT_EQ(0x00123456u, RadargramRenderer::ColorFromSample32(palette, 8 * 1024 * 65536));
}

// Two strips: a forward profile and a shorter reversed one with an offset.
TEST(RadargramRendering, PixelsShowDisplayTracesInBothWidths)
{
    // row is the strip, x and y the pixel inside it, index the palette index expected there.
    struct Point {
        const char* name;
        int row;
        int x;
        int y;
        int index;
    } points[] = {
        {"first pixel", 0, 0, 0, IndexOf(0, 0)},
        {"trace 5, odd sample", 0, 5, 1, IndexOf(5, 1)},
        {"last pixel above the separator", 0, 279, 61, IndexOf(279, 61)},
        {"reversed: before its last trace", 1, 0, 1, 32},
        {"reversed: one past its last trace", 1, 1, 1, 32},
        {"reversed: its last trace", 1, 2, 1, IndexOf(99, 1)},
        {"reversed: middle", 1, 50, 1, IndexOf(51, 1)},
        {"reversed: its first trace", 1, 101, 1, IndexOf(0, 1)},
        {"reversed: past its first trace", 1, 102, 1, 32},
    };
    QImage pixels[2];
    for (bool data32 : {false, true}) {
        SCOPED_TRACE(data32 ? "32-bit" : "16-bit");
        Scene scene;
        KBaseLineProfile& a = scene.Add(data32, 500, 64);
        // The reversed profile has 100 traces at offset -2. Display column 2 shows its last trace
        // 99, column 50 shows 99 - (50 - 2) = 51, column 101 shows trace 0, and columns outside
        // take the zero colour 32.
        KBaseLineProfile& b = scene.Add(data32, 100, 64);
        ASSERT_EQ(data32 ? 1 : 0, scene.settings.m_bData32);
        // Two strips of 64 rows in a 128-high area 280 columns wide. Row 61 is the last one
        // checked, as the rows below it belong to the separator.
        View view(scene, {{&a, 0, true}, {&b, -2, false}}, 280, 128);
        view.Paint();
        for (const Point& p : points) {
            EXPECT_EQ(Grey(p.index), view.At(p.row, p.x, p.y)) << p.name;
            // The same pixel is read through the view and straight from the renderer's own image,
            // where strip row r starts at r * 64.
            EXPECT_EQ(Grey(p.index), view.renderer.Pixels().pixel(p.x, p.row * 64 + p.y)) << p.name;
        }
        pixels[data32] = view.renderer.Pixels();
    }
    // Both sample widths must paint the same picture bit for bit.
    EXPECT_EQ(pixels[0], pixels[1]);
}

// Every pixel against the colour rule applied to its own sample: random samples of the
// whole range, a palette of random colours at odd contrasts, a data area and strips that
// no tile divides, rows above the first and past the last sample, both widths.
TEST(RadargramRendering, EveryPixelIsItsSampleThroughThePalette)
{
    // Every way of painting 32-bit samples the processor has: AVX-512 tiles, AVX2 indices,
    // SSE2 indices.
    for (const int way : {0, 1, 2}) {
        // Each call asks for a path and returns whether it is on. Way 0 asks for both, way 1 for
        // AVX2 only, way 2 for neither, and a way the processor cannot run is skipped.
        if (!RadargramRenderer::UseAvx512Tiles(way == 0) || !RadargramRenderer::UseAvx2Indices(way <= 1))
            continue;
        SCOPED_TRACE(way == 0 ? "AVX-512 tiles" : way == 1 ? "AVX2 indices" : "SSE2 indices");
        for (bool data32 : {false, true}) {
            SCOPED_TRACE(data32 ? "32-bit" : "16-bit");
            // A fixed-seed 64-bit linear congruential generator, so every run sees the same
            // samples. Its upper 32 bits are used.
            std::uint64_t state = 99;
            const auto next = [&state] {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                return static_cast<std::uint32_t>(state >> 32);
            };
            // One sample in 50 is each of the int extremes and zero, so the range's ends are met
            // often. 16-bit data keeps the top half of the value.
            const auto value = [&](int, int) {
                const std::uint32_t r = next();
                const std::uint32_t pick = r % 50;
                const std::uint32_t v = pick == 0 ? 0x80000000u : pick == 1 ? 0x7FFFFFFFu : pick == 2 ? 0u : next();
                return data32 ? v : v >> 16;
            };
            Scene scene;
            KBaseLineProfile& a = scene.Add(data32, 300, 150, value);
            KBaseLineProfile& b = scene.Add(data32, 250, 150, value);
            // Random 24-bit colours make any slip of one index show as a wrong pixel.
            for (std::uint32_t& colour : scene.settings.m_palette.colors)
                colour = next() & 0xFFFFFFu;
            // 211 by 274 pixels and a reversed strip at offset 7, so no tile divides the area or a
            // strip.
            View view(scene, {{&a, 0, true}, {&b, 7, false}}, 211, 274);
            // Odd contrasts too: reversed, none, clamping everything, so small that the scaled
            // products fall below the normal floats, infinite and NaN.
            const float inf = std::numeric_limits<float>::infinity();
            for (const float contrast : {3.3f, 0.01f, 1.0f, -2.5f, 0.0f, 1e30f, 1e-30f, -3e-38f, inf, -inf,
                                         std::numeric_limits<float>::quiet_NaN()}) {
                // -7 puts rows above the first sample; 20 with 150 samples in a taller strip puts
                // rows past the last.
                for (const int firstSample : {-7, 20}) {
                    scene.settings.m_palette.contrast = contrast;
                    view.state.view.firstSample = firstSample;
                    // The renderer's remembered scroll position is set to the position about to be
                    // painted.
                    view.renderer.m_nLastFirstTrace = view.state.view.firstTrace;
                    view.renderer.m_nLastFirstSample = firstSample;
                    view.Paint();
                    const QImage& pixels = view.renderer.Pixels();
                    const int h = view.state.view.StripHeight();
                    std::size_t wrong = 0;
                    for (int row = 0; row < 2; ++row) {
                        const int samples = 150;
                        // Each row's window holds its traces one after another, 150 samples each,
                        // so a pixel's sample sits at block + x * 150 + sample.
                        const std::size_t block = view.windows.BlockOffset(row);
                        for (int x = 0; x < 211; ++x)
                            for (int y = 0; y < h; ++y) {
                                const int sample = firstSample + y;
                                // Rows outside the trace take the zero index's colour, opaque.
                                QRgb want = 0xFF000000u | scene.settings.m_palette.colors[32];
                                if (sample >= 0 && sample < samples) {
                                    const std::size_t at = block + static_cast<std::size_t>(x) * samples +
                                                           static_cast<std::size_t>(sample);
                                    want = 0xFF000000u |
                                           (data32 ? RadargramRenderer::ColorFromSample32(scene.settings.m_palette,
                                                                                          view.windows.Window32()[at])
                                                   : RadargramRenderer::ColorFromSample16(scene.settings.m_palette,
                                                                                          view.windows.Window16()[at]));
                                }
                                // Mismatches are counted, not asserted one by one, so a failure
                                // reports how many pixels are wrong for its contrast and first
                                // sample.
                                wrong += pixels.pixel(x, row * h + y) != want;
                            }
                    }
                    EXPECT_EQ(wrong, 0u) << "contrast " << contrast << ", first sample " << firstSample;
                }
            }
        }
    }
    // Both paths are asked for again, so the tests after this one paint the way the processor
    // allows.
    RadargramRenderer::UseAvx2Indices(true);
    RadargramRenderer::UseAvx512Tiles(true);
}

TEST(RadargramRendering, SamplesOutsideTheTraceTakeTheZeroColour)
{
    Scene scene;
    KBaseLineProfile& a = scene.Add(false, 5000, 16);
    {
        View view(scene, {{&a, 0, true}}, 100, 40);
        // With first sample -5, strip row y shows sample y - 5: row 4 is sample -1, row 6 sample
        // 1, row 20 the last sample 15, row 21 past it.
        view.state.view.firstSample = -5;
        view.Paint();
        EXPECT_EQ(Grey(32), view.At(0, 3, 4));                // before the first sample
        EXPECT_EQ(Grey(IndexOf(3, 1)), view.At(0, 3, 6));     // sample 1
        EXPECT_EQ(Grey(IndexOf(3, 15)), view.At(0, 3, 20));   // the last sample
        EXPECT_EQ(Grey(32), view.At(0, 3, 21));               // past it
    }
}

// A data area of 4000 pixels or more (a 5K screen, a window over two screens): the
// window grows with it and every strip shows its traces to the last column.
TEST(RadargramRendering, DataAreasWiderThanTheWindowShowEveryStrip)
{
    Scene scene;
    KBaseLineProfile& a = scene.Add(false, 5000, 16);
    KBaseLineProfile& b = scene.Add(false, 6000, 16);
    // 4200 also checks columns past 4000 reach their traces.
    for (const int width : {4000, 4200}) {
        SCOPED_TRACE(width);
        View view(scene, {{&a, 0, true}, {&b, -3, false}}, width, 40);
        view.Paint();
        for (const int x : {3, 3999, width - 1}) {
            EXPECT_EQ(Grey(IndexOf(x, 1)), view.At(0, x, 1)) << x;
            // Reversed with offset -3: display trace x is profile trace 6000 - 1 - (x - 3).
            EXPECT_EQ(Grey(IndexOf(6000 - 1 - (x - 3), 1)), view.At(1, x, 1)) << x;
        }
        // Column 0 would be profile trace 6002, past the reversed profile's 6000 traces.
        EXPECT_EQ(Grey(32), view.At(1, 0, 1));  // before the reversed profile's first trace
    }
}

TEST(RadargramRendering, ScrollingComputesOnlyUncoveredPixels)
{
    Scene scene;
    KBaseLineProfile& a = scene.Add(false, 5000, 64);
    View view(scene, {{&a, 0, true}}, 100, 50);
    // The first paint computes every pixel with the grey ramp.
    view.Paint();
    // From now on new pixels use the inverted ramp, reused ones keep the grey ramp.
    for (int i = 0; i < 64; ++i)
        scene.settings.m_palette.colors[i] = static_cast<std::uint32_t>((63 - i) * 0x040404);
    // A pixel painted after the palette change shows 63 - index, so fresh and reused pixels can be
    // told apart.
    auto fresh = [](int index) { return Grey(63 - index); };

    view.state.view.firstTrace = 10;  // right by 10 traces
    // Scrolling right by 10 of 100 columns keeps columns 0..89 from the old picture and computes
    // 90..99.
    view.Paint();
    EXPECT_EQ(Grey(IndexOf(10, 0)), view.At(0, 0, 0));
    EXPECT_EQ(Grey(IndexOf(99, 1)), view.At(0, 89, 1));
    EXPECT_EQ(fresh(IndexOf(100, 1)), view.At(0, 90, 1));
    EXPECT_EQ(fresh(IndexOf(109, 0)), view.At(0, 99, 0));

    view.state.view.firstTrace = 4;  // left by 6
    // Scrolling left by 6 computes columns 0..5 only.
    view.Paint();
    EXPECT_EQ(fresh(IndexOf(4, 0)), view.At(0, 0, 0));
    EXPECT_EQ(fresh(IndexOf(9, 0)), view.At(0, 5, 0));
    EXPECT_EQ(Grey(IndexOf(10, 0)), view.At(0, 6, 0));

    view.state.view.firstSample = 3;  // down by 3 samples
    // Down by 3 of 50 rows: rows 0..46 move up, and only 47..49 are computed. Row 49 shows sample
    // 3 + 49 = 52.
    view.Paint();
    EXPECT_EQ(Grey(IndexOf(10, 3)), view.At(0, 6, 0));
    EXPECT_EQ(fresh(IndexOf(10, 52)), view.At(0, 6, 47 + 2));  // strip rows 47..49 are new
    EXPECT_EQ(Grey(IndexOf(10, 49)), view.At(0, 6, 46));

    view.state.view.firstTrace = 4 + 101;  // a jump wider than the area
    // A jump of 101 columns, more than the area's 100, leaves nothing to reuse, so every pixel is
    // fresh.
    view.Paint();
    EXPECT_EQ(fresh(IndexOf(105, 3)), view.At(0, 0, 0));
    EXPECT_EQ(fresh(IndexOf(150, 4)), view.At(0, 45, 1));
}

bool Near(QRgb a, QColor b)
{
    // An exact match despite the name. QColor built from a QRgb drops its alpha, so only red,
    // green and blue count.
    return QColor(a) == b;
}

TEST(RadargramRendering, MarkersSelectionAndLabels)
{
    Scene scene;
    KBaseLineProfile& a = scene.Add(false, 500, 64);
    KBaseLineProfile& b = scene.Add(false, 500, 64);
    auto marker = [](int trace, int sample, int type, bool visible, const char* comment) {
        KMarker m;
        m.m_nTrace = trace;
        m.m_nSample = sample;
        m.m_nType = static_cast<std::int16_t>(type);
        m.m_bVisible = visible;
        m.m_strComment = comment;
        return m;
    };
    // Marker indices start at markerIndexOffset 7, so these are 7 to 12 and the reversed profile's
    // marker is 13. Types 1 to 4 draw red, green, blue and yellow.
    a.m_markerList.m_markers = {
        marker(20, 10, 1, true, ""),    // 7: red plus
        marker(40, 10, 1, false, ""),   // 8: hidden
        marker(280, 20, 2, true, ""),   // 9: at column W, drawn, selected
        marker(60, 63, 3, true, ""),    // 10: strip row h - 1, not drawn
        marker(80, 62, 3, true, ""),    // 11: strip row h - 2, drawn
        marker(150, 5, 0, true, "A"),   // 12: labelled
    };
    // Reversed with 500 traces, trace 469 shows at column 500 - 1 - 469 = 30.
    b.m_markerList.m_markers = {marker(469, 10, 4, true, "")};  // 13: reversed, column 30
    View view(scene, {{&a, 0, true}, {&b, 0, false}}, 280, 128);
    view.state.markerIndexOffset = 7;
    std::vector<int> asked;
    // Records each index the painter asks about. The expected list shows only drawn markers are
    // asked, so neither the hidden 8 nor 10 on the strip's last row appears.
    view.state.isMarkerSelected = [&asked](int index) {
        asked.push_back(index);
        return index == 9;
    };
    view.Paint();

    EXPECT_TRUE(Near(view.At(0, 20, 10), QColor(255, 0, 0)));
    EXPECT_EQ(Grey(IndexOf(40, 10)), view.At(0, 40, 10));
    EXPECT_TRUE(Near(view.At(0, 280, 20), QColor(0, 255, 0)));
    // The selection square around the selected marker 9 has a black side 12 columns to its left.
    EXPECT_TRUE(Near(view.At(0, 280 - 12, 20), QColor(0, 0, 0)));  // selection square
    // The separator covers the strip's last rows; look at the plus signs' upper arms.
    EXPECT_EQ(Grey(IndexOf(60, 60)), view.At(0, 60, 60));
    EXPECT_TRUE(Near(view.At(0, 80, 59), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(view.At(1, 30, 10), QColor(255, 255, 0)));
    // Label box: at marker + 15, grown by 5; its top band above the text is light yellow.
    EXPECT_TRUE(Near(view.picture.pixel(50 + 150 + 15 - 5 + 9, 50 + 5 + 15 - 5 + 2), QColor(255, 255, 179)));
    EXPECT_EQ((std::vector<int>{7, 9, 11, 12, 13}), asked);
}

TEST(RadargramRendering, SeparatorsOffsetLineAndAxes)
{
    const QColor pink(255, 192, 192);
    const QColor red(255, 0, 0);
    auto countColour = [](const QImage& image, int x, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += QColor(image.pixel(x, y)) == colour;
        return n;
    };
    Scene scene;
    KBaseLineProfile& a = scene.Add(false, 500, 64);
    KBaseLineProfile& b = scene.Add(false, 500, 64);
    {
        View view(scene, {{&a, 0, true}, {&b, 0, true}}, 280, 128);
        view.state.setOffset = 40;
        view.Paint();
        // The separators are read in a column near the right edge, outside the data area. With two
        // strips there are two of them, one just above each strip's bottom edge: y = 50 - 1 + 64
        // for the first.
        const int x = view.state.client.width() - 2;
        EXPECT_EQ(2, countColour(view.picture, x, pink));
        EXPECT_TRUE(Near(view.picture.pixel(x, 50 - 1 + 64), pink));
        // The offset line at set offset 40 lies at column 50 + 40 or the one before, and runs most
        // of the 128 rows.
        EXPECT_GT(countColour(view.picture, 50 + 40, red) + countColour(view.picture, 50 + 39, red), 100);
        EXPECT_EQ("Distance [m]", view.axis.m_strTitleX);
        EXPECT_EQ("Time [ns]", view.axis.m_strTitleY);
        // The distance axis starts at minus the set offset.
        EXPECT_EQ(0 - 40, view.axis.m_rcWorld.left);
    }
    {
        View view(scene, {{&a, 0, true}}, 280, 128);
        view.state.setOffset = 0;  // offset line on the first column: not drawn
        // Vertical scale 1 gives a depth axis; units 1 gives feet, so the 0.5 m trace interval
        // becomes 0.5 / 0.3048 ft.
        scene.settings.m_nVertScale = 1;
        scene.settings.m_nUnits = 1;
        view.Paint();
        EXPECT_EQ(0, countColour(view.picture, view.state.client.width() - 2, pink));
        EXPECT_EQ(0, countColour(view.picture, 50, red) + countColour(view.picture, 49, red));
        EXPECT_EQ("Depth [ft]", view.axis.m_strTitleY);
        EXPECT_DOUBLE_EQ(0.5 / 0.3048, view.axis.m_dFactorX);  // distance in feet
    }
    {
        // Traces by time: feet leave the seconds alone.
        a.m_header.m_distanceFlag = 0;
        // m_nUnits is still 1 from the block above, so this checks that feet do not rescale a time
        // interval.
        a.m_header.m_timeFlag = 1;
        a.m_header.m_timeInterval = 0.25;
        View view(scene, {{&a, 0, true}}, 280, 128);
        view.Paint();
        EXPECT_EQ("Time [s]", view.axis.m_strTitleX);
        EXPECT_DOUBLE_EQ(0.25, view.axis.m_dFactorX);
    }
}

// A header without sampling steps gives no time per sample: the data still gets its
// frame, its distance scale and both titles, only the time axis has no ticks.
TEST(RadargramRendering, AxesFrameTheDataWithoutASamplingFrequency)
{
    Scene scene;
    KBaseLineProfile& a = scene.Add(false, 200, 128);
    a.m_header.m_frequencySteps = 0;
    // No frequency steps gives a sampling frequency of 0, the case where the time axis gets no
    // ticks.
    ASSERT_EQ(0.0, a.m_header.GetSamplingFrequency());
    View view(scene, {{&a, 0, true}}, 200, 128);
    view.Paint();
    const QRgb black = qRgb(0, 0, 0);
    // The frame lies 5 pixels outside the data area, which starts at 50 and is 200 columns wide:
    // left at 45, right at 255.
    EXPECT_EQ(black, view.picture.pixel(45, 100)) << "left edge of the frame";
    EXPECT_EQ(black, view.picture.pixel(150, 45)) << "top edge";
    EXPECT_EQ(black, view.picture.pixel(255, 100)) << "right edge";
    EXPECT_EQ(black, view.picture.pixel(150, 50 + 128 - 4 + 5)) << "bottom edge";
    EXPECT_EQ(black, view.picture.pixel(50, 50 + 124 + 5 + 7)) << "labelled distance tick at 0 m";
    EXPECT_FALSE(view.axis.m_ticksX.empty());
    EXPECT_TRUE(view.axis.m_ticksY.empty());
    EXPECT_EQ("Time [ns]", view.axis.m_strTitleY);
}

// Beside the strips of a window laid out as the view lays it out, nothing overlaps: the
// time labels, the red zero marks (also where the zero level falls beside a profile's
// name), the names and the separators; the names stay off the scroll bar and within
// their strips, and the separators pass the axis title by.
TEST(RadargramRendering, LabelsZeroMarksNamesAndSeparatorsStayClear)
{
    // Each case is how many strips, the zero level, samples per trace and the client size, chosen
    // so a zero mark, a separator or a small window meets a name or the title.
    struct Case {
        const char* name;
        int rows;
        int zeroLevel;
        int samples;
        QSize client;
    } cases[] = {
        {"zero level beside the name", 1, 60, 256, {600, 400}},
        {"two strips, a separator at the title's height", 2, 30, 256, {600, 520}},
        {"four strips in a small window", 4, 12, 128, {480, 470}},
        {"zero level near the strip's end", 3, 110, 128, {700, 500}},
    };
    const QColor red(255, 0, 0), pink(255, 192, 192);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.settings.m_nZeroLevel = c.zeroLevel;
        std::vector<RadargramRow> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({&scene.Add(false, 2000, c.samples), 0, true});
        View view(scene, rows, 100, 100);
        view.state.client = c.client;
        int trace = 0, sample = 0;
        // The data area is laid out from the client size as the view lays it out; trace and sample
        // go in and come back clamped.
        view.state.view = RadargramRenderer::LayOutDataArea(view.state, trace, sample);
        const DataViewTransform& v = view.state.view;
        ASSERT_GT(v.width, 100);
        const QImage picture = view.Paint();
        const std::vector<QRect> boxes = view.axis.DrawnBoxes();
        const QRect visible = view.state.Visible();
        // Every drawn label and title box stays apart from the others and inside the visible area.
        layoutchecks::ExpectApart(boxes, visible);

        // The zero marks are drawn, on both sides of every strip.
        int left = 0, right = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == red)
                    ++(x < v.marginX ? left : right);
        EXPECT_GT(left, 40 * c.rows);
        EXPECT_GT(right, 40 * c.rows);
        // Separators only outside the boxes (the title among them).
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == pink)
                    EXPECT_FALSE(layoutchecks::InAnyBox(boxes, {x, y})) << x << "," << y;

        // The names are the pixels that go when the profiles have none.
        for (auto& p : scene.profiles)
            p->m_strDataPath.clear();
        // Painting again with the paths cleared leaves the names out, so the pixels that differ
        // are the names' pixels.
        const QImage unnamed = view.Paint();
        std::vector<int> namePixels(static_cast<std::size_t>(c.rows));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixel(x, y) == unnamed.pixel(x, y))
                    continue;
                // A margin of 1 keeps the names at least a pixel from any box.
                EXPECT_FALSE(layoutchecks::InAnyBox(boxes, {x, y}, 1)) << "name at " << x << "," << y;
                EXPECT_TRUE(visible.contains(x, y)) << "name under the scroll bar at " << x << "," << y;
                EXPECT_GT(x, v.marginX + v.width);
                const int row = (y - v.marginY) / v.StripHeight();
                ASSERT_GE(y, v.marginY);
                ASSERT_LT(row, c.rows) << "name past the last strip at " << y;
                // A name must end two rows before its strip does, clear of the separator.
                EXPECT_LT(y, v.marginY + (row + 1) * v.StripHeight() - 2) << "name across a separator";
                ++namePixels[static_cast<std::size_t>(row)];
            }
        for (int i = 0; i < c.rows; ++i)
            EXPECT_GT(namePixels[static_cast<std::size_t>(i)], 50) << "no name beside strip " << i;
    }
}

TEST(DataViewTransform, DataRectClampsTheScrollPosition)
{
    // Each case gives the client size, each row's trace count and offset, samples per trace and a
    // scroll position. It expects the clamped position and the data area's size.
    struct Case {
        const char* name;
        int clientW, clientH;
        std::vector<DataRowExtent> rows;
        int samples;
        int firstTrace, firstSample;
        int wantTrace, wantSample, wantW, wantH;
    } cases[] = {
        {"short profile pulls the first sample back", 1000, 700, {{5000, 0}}, 512, 0, 300, 0, 0, 880, 512},
        {"first trace past the room left", 1000, 700, {{1000, 0}}, 2000, 500, 0, 120, 0, 880, 600},
        {"profiles narrower than the area", 1000, 700, {{300, 0}, {250, -100}}, 2000, 0, 0, 0, 0, 350, 600},
        {"first trace past every profile's end", 1000, 700, {{300, 0}}, 2000, 400, 0, 400, 0, 0, 600},
        {"client smaller than the margins", 50, 50, {{300, 0}}, 2000, 0, 0, 0, 0, 0, 0},
        {"absurd scroll position", 1000, 700, {{300, 0}}, 512, INT_MIN, INT_MAX, INT_MIN, 0, 880, 512},
        {"three strips", 1000, 700, {{5000, 0}, {5000, 0}, {5000, 0}}, 100, 0, 50, 0, 0, 880, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int trace = c.firstTrace;
        int sample = c.firstSample;
        const DataViewTransform t = ComputeDataRect(c.clientW, c.clientH, c.rows, c.samples, trace, sample);
        EXPECT_EQ(c.wantTrace, trace);
        EXPECT_EQ(c.wantSample, sample);
        EXPECT_EQ(c.wantW, t.width);
        EXPECT_EQ(c.wantH, t.height);
        // The data rect always starts at the 50-pixel margins.
        EXPECT_EQ(QRect(50, 50, c.wantW, c.wantH), t.DataRect());
    }
}

TEST(DataViewTransform, ScreenRoundTrips)
{
    DataViewTransform t;
    t.width = 300;
    // 302 rows over three strips give strips of 100; the 2 rows left over belong to no strip.
    t.height = 302;  // three strips of 100, two rows unused
    t.rows = 3;
    t.firstTrace = -20;
    t.firstSample = 7;
    struct Case {
        const char* name;
        QPoint point;
        bool inside;
        int row;
        int trace;
        int sample;
    } cases[] = {
        {"top left", {50, 50}, true, 0, -20, 7},
        {"last pixel of strip 0", {349, 149}, true, 0, 279, 106},
        {"first pixel of strip 1", {50, 150}, true, 1, -20, 7},
        {"strip 2", {100, 275}, true, 2, 30, 32},
        {"left of the area", {49, 100}, false, 0, -21, 57},
        {"above the area", {60, 49}, false, -1, -10, 0},
        {"below the strips", {60, 350}, false, -1, -10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataViewTransform::Hit hit = t.fromScreen(c.point);
        EXPECT_EQ(c.inside, hit.inside);
        EXPECT_EQ(c.row, hit.row);
        EXPECT_EQ(c.trace, hit.displayTrace);
        // For every point with a row, toScreen turns the hit back into the same point, including
        // the one left of the area.
        if (c.row >= 0) {
            EXPECT_EQ(c.sample, hit.sample);
            EXPECT_EQ(QPointF(c.point), t.toScreen(hit.row, static_cast<double>(hit.displayTrace),
                                                   static_cast<double>(hit.sample)));
        }
    }
}

}  // namespace
