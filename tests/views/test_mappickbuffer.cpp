// Picking on the site map: identity colours and their decoding, the colour histogram,
// the memory surface, and hit tests on pick buffers rendered from fixture maps.

#include "views/mappickbuffer.h"

#include "views/colorhistogram.h"
#include "views/maprenderer.h"
#include "views/memdc.h"

#include "mapfixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using mapfixtures::MarkerSpec;

TEST(MapPickColours, ObjectNumbersTravelThroughTwentyFourBits)
{
    struct Case {
        std::uint32_t number;
        QRgb colour;
    };
    const Case cases[] = {
        {1, 0x000001},          // the first object; 0 stays the empty ground
        {258, 0x000102},        // green 1, blue 2
        {65535, 0x00FFFF},      // the last number that 16 bits could tell
        {65536, 0x010000},      // beyond it: red carries the high bits
        {70017, 0x011181},      // a marker numbered above 65535
        {0x123456, 0x123456},   // red 0x12, green 0x34, blue 0x56
        {CMapPickBuffer::kMaxObjects, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(CMapPickBuffer::IdentityColour(c.number), c.colour);
        EXPECT_EQ(qRed(c.colour), static_cast<int>((c.number >> 16) & 0xFF));
        EXPECT_EQ(CMapPickBuffer::ObjectNumber(c.colour), c.number);
        // A pixel read back with its alpha byte decodes the same.
        EXPECT_EQ(CMapPickBuffer::ObjectNumber(c.colour | 0xFF000000u), c.number);
    }
}

TEST(ColorHistogram, MostFrequentWinsAndTiesGoToTheFirstMet)
{
    ColorHistogram empty;
    EXPECT_EQ(empty.GetMostFrequent(), 0u);

    ColorHistogram h;
    for (QRgb c : {0x0Au, 0x0Bu, 0x0Bu, 0x0Au, 0x0Cu, 0u, 0u, 0u})
        h.Add(c);
    EXPECT_EQ(h.GetMostFrequent(), 0x0Au);  // 0x0A and 0x0B twice each; 0 never counts
    h.Add(0x0B);
    EXPECT_EQ(h.GetMostFrequent(), 0x0Bu);
    EXPECT_EQ(h.m_entries[0].count, 2);
    EXPECT_EQ(h.m_entries[1].count, 3);

    // A window of all different colours fills the table exactly.
    ColorHistogram full;
    for (int i = 1; i <= ColorHistogram::kEntries + 5; ++i)
        full.Add(static_cast<QRgb>(i));
    EXPECT_EQ(full.m_entries.back().colour, static_cast<QRgb>(ColorHistogram::kEntries));
    EXPECT_EQ(full.GetMostFrequent(), 1u);
}

TEST(MemDC, StoresColoursExactlyAndCopiesRowsFromTheBottom)
{
    Norvane::CMemDC dc;
    EXPECT_FALSE(dc.Create(0, 10, 3));
    EXPECT_FALSE(dc.Create(10, -1, 3));
    EXPECT_FALSE(dc.Create(10, 10, 2));
    EXPECT_FALSE(dc.Create(1 << 20, 1 << 20, 3));  // absurd: refused, not allocated
    EXPECT_EQ(dc.m_bCreated, 0);

    ASSERT_TRUE(dc.Create(5, 3, 3));
    EXPECT_EQ(dc.m_nBytesPerPixel, 3);
    dc.Painter().fillRect(QRect(0, 2, 5, 1), QColor::fromRgb(0x010203));  // the bottom row
    dc.Painter().fillRect(QRect(1, 0, 1, 1), QColor::fromRgb(0xFEFDFC));
    EXPECT_EQ(dc.GetPixel(3, 2), 0x010203u);
    EXPECT_EQ(dc.GetPixel(1, 0), 0xFEFDFCu);
    EXPECT_EQ(dc.GetPixel(5, 0), 0u);  // outside

    // Two pixels of the bottom row and of the top row: 6 bytes padded to 8 per row.
    std::array<std::uint8_t, 24> bits;
    bits.fill(0xAA);
    dc.CopyBits(QPoint(0, 0), QSize(2, 3), bits.data());
    const std::array<std::uint8_t, 24> expected{1, 2, 3, 1, 2, 3, 0, 0,              // bottom row
                                                0, 0, 0, 0, 0, 0, 0, 0,              // middle row
                                                0, 0, 0, 0xFE, 0xFD, 0xFC, 0, 0};    // top row
    EXPECT_EQ(bits, expected);
    // Beyond the surface only zeros arrive.
    bits.fill(0xAA);
    dc.CopyBits(QPoint(4, 2), QSize(2, 2), bits.data());
    const std::array<std::uint8_t, 16> top{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(top.begin(), top.end(), bits.begin()));

    // A new size keeps the pen and brush.
    dc.Painter().setPen(QColor::fromRgb(0x112233));
    ASSERT_TRUE(dc.Resize(7, 4));
    EXPECT_EQ(dc.Painter().pen().color(), QColor::fromRgb(0x112233));
    EXPECT_EQ(dc.GetPixel(1, 0), 0u);
}

// The renderer's fixture map (mapfixtures::AddTwoLines) without scales on a 400 x 400
// client: A at x 150, B at x 250, trace t at y 300 - t; markers at A (150, 250), B's
// hidden one at (250, 280) and its visible one at (250, 220).
class MapPickTest : public testing::Test {
protected:
    void SetUp() override
    {
        settings.m_nOrientation = 1;
        project.m_nVersion = 1;
        mapfixtures::AddTwoLines(project, settings);
        state = mapfixtures::TwoLinesState(project, settings);
    }

    // A buffer over `area` (the view's inner rectangle when none is given), rendered.
    std::unique_ptr<CMapPickBuffer> Buffer(const AxisRect* area = nullptr)
    {
        auto b = std::make_unique<CMapPickBuffer>(area ? *area : state.InnerRect(),
                                                  MapRenderer::ScreenTransform(state), project.m_sets);
        b->Render();
        return b;
    }

    const KMarker& MarkerOf(int column, int k) const
    {
        return project.m_sets[0]->m_matrix.GetProfile(column)->m_markerList.m_markers[static_cast<std::size_t>(k)];
    }

    AppSettings settings;
    KQuarvisProject project{settings};
    MapState state;
};

TEST_F(MapPickTest, ClicksFindProfilesAndMarkers)
{
    struct Case {
        const char* what;
        QPoint at;
        int kind;
        int column;
        int markerIndex;  // the marker list's row
    };
    const Case cases[] = {
        {"on A's line", {150, 200}, CMapPickBuffer::kProfile, 0, -1},
        {"beside A's line", {155, 200}, CMapPickBuffer::kProfile, 0, -1},
        {"on A's marker", {150, 250}, CMapPickBuffer::kMarker, 0, 0},
        {"on the line 6 pixels from the marker", {150, 256}, CMapPickBuffer::kMarker, 0, 0},
        // B's visible marker: its row counts the hidden marker before it.
        {"on B's visible marker", {251, 219}, CMapPickBuffer::kMarker, 1, 2},
        {"on B's hidden marker", {250, 280}, CMapPickBuffer::kProfile, 1, -1},
        {"on empty ground", {200, 200}, CMapPickBuffer::kNothing, -1, -1},
        {"past the line's end", {150, 120}, CMapPickBuffer::kNothing, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto b = Buffer();
        EXPECT_EQ(b->m_nProfileCount, 2);
        EXPECT_EQ(b->HitTest(c.at.x(), c.at.y()), c.kind != CMapPickBuffer::kNothing);
        EXPECT_EQ(b->m_nHitKind, c.kind);
        EXPECT_EQ(b->m_nHitProfile, c.column);
        EXPECT_EQ(b->m_nHitSet, 0);
        EXPECT_EQ(b->m_nHitMarkerIndex, c.markerIndex);
        if (c.kind == CMapPickBuffer::kMarker) {
            const int k = c.markerIndex == 0 ? 0 : 1;
            EXPECT_EQ(b->m_pHitMarker, &MarkerOf(c.column, k));
        } else {
            EXPECT_EQ(b->m_pHitMarker, nullptr);
        }
    }
}

TEST_F(MapPickTest, TheBufferFollowsTheScreenPictureWithScalesAndOrientation)
{
    // With the scales the buffer covers only the inner rectangle, from (50, 50) on.
    state.showScales = true;
    auto b = Buffer();
    EXPECT_EQ(b->m_nWidth, 300);
    EXPECT_EQ(b->m_ptOrigin, QPoint(50, 50));
    EXPECT_EQ(b->m_transform.m_nShiftX, -50);
    EXPECT_TRUE(b->HitTest(150, 250));
    EXPECT_EQ(b->m_nHitKind, CMapPickBuffer::kMarker);
    EXPECT_TRUE(b->HitTest(251, 200));
    EXPECT_EQ(b->m_nHitProfile, 1);

    // The left-handed orientation turns the map (and the profiles' direction): A runs
    // along y 250 from x 100 to the left, its marker at x 50.
    state.showScales = false;
    settings.m_nOrientation = 0;
    b = Buffer();
    EXPECT_TRUE(b->HitTest(80, 250));
    EXPECT_EQ(b->m_nHitKind, CMapPickBuffer::kProfile);
    EXPECT_EQ(b->m_nHitProfile, 0);
    EXPECT_TRUE(b->HitTest(50, 250));
    EXPECT_EQ(b->m_nHitKind, CMapPickBuffer::kMarker);
    EXPECT_FALSE(b->HitTest(150, 200));
}

TEST_F(MapPickTest, EdgesAndTinyBuffersReadOnlyTheirOwnPixels)
{
    // A strip of 20 pixels with A's line 5 pixels from its left edge: a click at the
    // edge samples the window 8 pixels inside and still finds the line.
    const AxisRect strip{145, 150, 165, 350};
    auto b = Buffer(&strip);
    EXPECT_TRUE(b->HitTest(145, 200));
    EXPECT_EQ(b->m_nHitProfile, 0);
    EXPECT_TRUE(b->HitTest(100, 200));  // left of the buffer: the window at its edge
    EXPECT_FALSE(b->HitTest(165, 100));  // above the line's end, at the top right corner

    // Smaller than the 17 x 17 window, down to one pixel: read where there are pixels.
    for (const AxisRect& tiny : {AxisRect{146, 206, 156, 216}, AxisRect{150, 210, 151, 211},
                                 AxisRect{145, 190, 152, 230}}) {
        SCOPED_TRACE(tiny.Width());
        b = Buffer(&tiny);
        EXPECT_TRUE(b->HitTest(150, 210));
        EXPECT_EQ(b->m_nHitKind, CMapPickBuffer::kProfile);
    }
    const AxisRect empty{150, 200, 150, 200};
    b = Buffer(&empty);
    EXPECT_EQ(b->m_bCreated, 0);
    EXPECT_FALSE(b->HitTest(150, 200));
}

TEST_F(MapPickTest, GpsLinesAndMarkersArePickedWhereTheDegreesPutThem)
{
    KQuarvisProject gps(settings);
    gps.m_nVersion = 2;
    // A line due east along 60.0 N from 10.0 E to 10.3 E, fixes at traces 1, 11, 21, 31;
    // a marker at trace 11 (10.1 E).
    using mapfixtures::Fix;
    mapfixtures::AddSet(gps, settings,
                        mapfixtures::Profiles(mapfixtures::Gps(
                            settings, {Fix(1, 60.0, 10.0), Fix(11, 60.0, 10.1), Fix(21, 60.0, 10.2), Fix(31, 60.0, 10.3)},
                            31, {{11, 0}})));
    // The degrees spread over (50, 50)-(350, 350): 1000 pixels a degree from 9.95 E, 60.1 N.
    const KMapTransform screen(AxisRect{50, 50, 350, 350}, LatLngRect(60.1, 9.95, 59.8, 10.25), QPoint(0, 0), 1.0);
    CMapPickBuffer b(AxisRect{50, 50, 350, 350}, screen, gps.m_sets);
    b.Render();
    EXPECT_TRUE(b.HitTest(50 + 100, 150));  // 10.05 E on the line
    EXPECT_EQ(b.m_nHitKind, CMapPickBuffer::kProfile);
    EXPECT_TRUE(b.HitTest(50 + 150, 150));  // the marker at 10.1 E
    EXPECT_EQ(b.m_nHitKind, CMapPickBuffer::kMarker);
    EXPECT_EQ(b.m_nHitMarkerIndex, 0);
    EXPECT_FALSE(b.HitTest(200, 250));
}

// Seventeen sets, the last with 70000 markers on one trace: the last marker drawn is
// object 17 + 70000 and covers the others. Four bits of a set number or sixteen of a
// marker number would tell neither apart.
TEST_F(MapPickTest, ManySetsAndMarkersBeyondSixteenBitsAreToldApart)
{
    KQuarvisProject big(settings);
    big.m_nVersion = 1;
    for (int s = 0; s < 17; ++s) {
        std::vector<MarkerSpec> markers;
        if (s == 16)
            markers.assign(70000, MarkerSpec{50, 1});
        mapfixtures::AddSet(big, settings,
                            mapfixtures::Profiles(mapfixtures::Baseline(settings, {0, 0, 0}, {40, 0, 0}, 2.0 * s, 100,
                                                                        0.1, 270.0, markers)));
    }
    state.project = &big;
    // Set s runs up at x 100 + 20 s: set 16 at x 420 of a 600-pixel client.
    state.client = QSize(600, 400);
    CMapPickBuffer b(state.InnerRect(), MapRenderer::ScreenTransform(state), big.m_sets);
    b.Render();
    EXPECT_EQ(b.m_nProfileCount, 17);
    ASSERT_EQ(b.m_objects.size(), 17u + 70000u);

    EXPECT_TRUE(b.HitTest(420, 250));
    EXPECT_EQ(b.m_nHitKind, CMapPickBuffer::kMarker);
    EXPECT_EQ(b.m_nHitSet, 16);
    EXPECT_EQ(b.m_nHitProfile, 0);
    EXPECT_EQ(b.m_nHitMarkerIndex, 69999);
    EXPECT_EQ(b.m_pHitMarker, &big.m_sets[16]->m_matrix.GetProfile(0)->m_markerList.m_markers.back());
    EXPECT_EQ(b.GetPixel(420, 254), CMapPickBuffer::IdentityColour(17 + 70000));

    EXPECT_TRUE(b.HitTest(420, 200));
    EXPECT_EQ(b.m_nHitKind, CMapPickBuffer::kProfile);
    EXPECT_EQ(b.m_nHitSet, 16);
    EXPECT_TRUE(b.HitTest(120, 200));
    EXPECT_EQ(b.m_nHitSet, 1);
}

}  // namespace
