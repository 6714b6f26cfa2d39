/*
 * Turns trace samples into the data view's pixels and draws everything laid over them. FillStrip
 * maps each sample through a contrast-scaled index into a 64-colour palette, using scalar, SSE,
 * AVX2 or AVX-512 paths that are picked by probing the processor at load time and can be switched
 * with UseAvx2Indices and UseAvx512Tiles. ComputePixels keeps the previous image, shifts it after
 * a scroll and refills only the uncovered columns or rows, reading each row's traces from the
 * TraceWindowCache. Draw then paints that image, followed by the markers, the axes set up by
 * SetUpAxes, separators that leave gaps around the axis label boxes, the set's offset line, the
 * profile names and a hyperbola. m_pixels and m_nLastFirstTrace/m_nLastFirstSample must change
 * together, because the next scroll is measured from them.
 */
#include "radargramrenderer.h"

#include "scaleaxis.h"
#include "tracewindowcache.h"
#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "platform/core/filetext.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include <immintrin.h>

namespace {

// The palette index of a zero sample. Index32 and ColorIndex16 add 32 to the scaled sample, so 0
// lands here. FillStrip also paints rows that have no data in this colour.
constexpr int kZeroIndex = 32;

// Truncation toward zero, clamped to the palette; NaN (a NaN or infinite contrast
// times zero) takes the zero colour like every zero sample.
int IndexFromFloat(float v)
{
    // Selects rather than branches, so that loops over samples vectorise.
    float clamped = v <= 0.0f ? 0.0f : v >= 63.0f ? 63.0f : v;
    // v != v is true only for NaN. Every comparison above is false for NaN, which leaves clamped
    // as NaN, so the NaN is replaced here before the cast to int.
    clamped = v != v ? static_cast<float>(kZeroIndex) : clamped;
    // Truncation of a value already clamped to 0..63: 31.9 gives 31 and 63.0 gives 63, so every
    // index is a valid palette entry.
    return static_cast<int>(clamped);
}

// Inside the library, so that the pixel loops inline it (an exported function might be
// replaced at load time, and is called).
inline int Index32(int sample, float contrast)
{
    // The three factors scale by 2^-26 in total. At contrast 1, the sample 2^26 gives 1 + 32 = 33.
    // INT_MAX rounds to 2^31 as a float and gives 64, which clamps to 63. INT_MIN gives 0.
    return IndexFromFloat(static_cast<float>(sample) * contrast * (1.0f / 1024.0f) * (1.0f / 1024.0f) *
                              (1.0f / 64.0f) +
                          32.0f);
}

// Eight Index32 at a finite contrast in AVX2: the operations of Index32Run below, on each
// value. Always inlined into its caller, so no vector crosses a call between builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
__attribute__((target("avx2"), always_inline)) inline __m256i Index32Eight(const int* p, __m256 c, __m256 scale,
                                                                           __m256 middle, __m256 zero, __m256 top)
{
    // Unaligned load of eight consecutive 32-bit samples. p needs no 32-byte alignment.
    const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // The product with the contrast comes first, as in Index32. Reordering the multiplications
    // could change the rounding and so the index.
    const __m256 product = _mm256_mul_ps(_mm256_cvtepi32_ps(samples), c);
    // The clamp uses max with zero, then min with 63. The truncating conversion rounds toward
    // zero, like the scalar cast.
    return _mm256_cvttps_epi32(
        _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(_mm256_mul_ps(product, scale), middle), zero), top));
}

// Index32Run at a finite contrast, sixteen at a time.
__attribute__((target("avx2"))) void Index32RunAvx2(const int* in, int n, float contrast, std::uint16_t* out)
{
    // The constants are built once per call and shared by every block of sixteen samples.
    const __m256 c = _mm256_set1_ps(contrast);
    // One multiplication by 2^-26 stands in for Index32's three scalings. Index32Run's comment
    // explains why they agree at a finite contrast.
    const __m256 scale = _mm256_set1_ps(1.0f / (1024.0f * 1024.0f * 64.0f));
    const __m256 middle = _mm256_set1_ps(32.0f);
    const __m256 top = _mm256_set1_ps(63.0f);
    const __m256 zero = _mm256_setzero_ps();
    int k = 0;
    // Blocks of sixteen run while sixteen samples remain. With n = 37, two blocks cover 32 samples
    // and the loop below handles the last 5.
    for (; k + 16 <= n; k += 16) {
        // The pack interleaves the two vectors by halves: the permutation puts them in order.
        const __m256i packed = _mm256_packs_epi32(Index32Eight(in + k, c, scale, middle, zero, top),
                                                  Index32Eight(in + k + 8, c, scale, middle, zero, top));
        // The pack saturates to 16 bits, but the indices are already 0..63. It works within each
        // 128-bit lane, giving a0-3, b0-3, a4-7, b4-7. The control 0xD8 selects 64-bit lanes 0, 2,
        // 1, 3, which yields a0-7 followed by b0-7.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    // The remaining samples, fewer than sixteen, go through the scalar Index32, which gives the
    // same indices.
    for (; k < n; ++k)
        out[k] = static_cast<std::uint16_t>(Index32(in[k], contrast));
}

#pragma GCC diagnostic pop

// The filter library keeps its own choice of build to itself; the renderer asks the
// processor once.
bool DetectAvx2()
{
    // __builtin_cpu_init is called first because this runs during static initialisation, possibly
    // before the compiler's own initialiser has filled in the processor data.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// kHasAvx2 records what the processor offers. g_avx2Indices records what the renderer uses, and
// UseAvx2Indices can turn it off but can only turn it on where kHasAvx2 is true.
const bool kHasAvx2 = DetectAvx2();
bool g_avx2Indices = kHasAvx2;

bool DetectAvx512()
{
    __builtin_cpu_init();
    // All four AVX-512 subsets named in RENDER_AVX512 must be present. If any one is missing, the
    // tile path stays off.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}

// Like kHasAvx2, this is probed once. g_avx512Tiles starts equal to it and is changed only through
// UseAvx512Tiles.
const bool kHasAvx512 = DetectAvx512();
bool g_avx512Tiles = kHasAvx512;

// These target flags let the AVX-512 functions use those instructions while the rest of the file
// stays at the baseline. Such functions run only when g_avx512Tiles is set, and that flag can only
// be set where kHasAvx512 holds.
#define RENDER_AVX512 __attribute__((target("avx2,fma,avx512f,avx512dq,avx512bw,avx512vl")))

// Sixteen ints in 64 bytes, the size of one 512-bit register, so that __builtin_shufflevector can
// pick from two rows at once.
typedef int Rows16 __attribute__((vector_size(64)));

// Swaps the off-diagonal B x B blocks of each 2B x 2B block of r, then the smaller ones
// inside: the 16 x 16 block of rows is transposed, one two-row shuffle per row and step.
template <int B, int... J>
RENDER_AVX512 __attribute__((always_inline)) inline void SwapRows(Rows16 (&r)[16], std::integer_sequence<int, J...>)
{
    // Only rows with bit B clear start a pair, giving 8 pairs per step. With B = 8, low becomes
    // r[i][0..7] followed by r[i+8][0..7], and high becomes r[i][8..15] followed by r[i+8][8..15].
    // The two off-diagonal 8 x 8 blocks are therefore exchanged.
    for (int i = 0; i < 16; ++i)
        if ((i & B) == 0) {
            const Rows16 low = __builtin_shufflevector(r[i], r[i + B], ((J & B) ? J - B + 16 : J)...);
            const Rows16 high = __builtin_shufflevector(r[i], r[i + B], ((J & B) ? J + 16 : J + B)...);
            r[i] = low;
            r[i + B] = high;
        }
    // The steps run with B = 8, 4, 2 and 1. After the last one, r[q][k] holds what r[k][q] held
    // before.
    if constexpr (B > 1)
        SwapRows<B / 2>(r, std::integer_sequence<int, J...>());
}

// GCC 12 takes the undefined vectors inside some AVX-512 intrinsics for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The 32-bit tiles at a finite contrast on a processor with AVX-512, in blocks of 16
// traces by 16 samples: each trace's indices as Index32RunAvx2 computes them, the block
// turned so that its rows are the pixel rows, and the 64 colours looked up sixteen at a
// time by two table permutations; whole cache lines of pixels are written. Traces and
// samples short of a block take the loop of Index32.
RENDER_AVX512 void FillTiles32Avx512(const int* p, std::size_t samples, std::size_t first, int rows, int x0, int x1,
                                     QRgb* pixels, std::size_t pitch, const QRgb* colours, float contrast)
{
    const __m512 c = _mm512_set1_ps(contrast);
    const __m512 scale = _mm512_set1_ps(1.0f / (1024.0f * 1024.0f * 64.0f));
    const __m512 middle = _mm512_set1_ps(32.0f);
    const __m512 top = _mm512_set1_ps(63.0f);
    const __m512 zero = _mm512_setzero_ps();
    // The 64 colours are loaded into four vectors of sixteen each: table0 holds 0..15, table1
    // 16..31, table2 32..47 and table3 48..63.
    const __m512i table0 = _mm512_loadu_si512(colours);
    const __m512i table1 = _mm512_loadu_si512(colours + 16);
    const __m512i table2 = _mm512_loadu_si512(colours + 32);
    const __m512i table3 = _mm512_loadu_si512(colours + 48);
    // Bit 5 of an index, value 32, decides between the lower and upper pair of tables.
    const __m512i upper = _mm512_set1_epi32(32);
    // Computes one pixel the scalar way, for the traces and samples that do not fill a whole 16 x
    // 16 block.
    const auto single = [&](int t, int y) {
        pixels[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(t)] =
            colours[Index32(p[static_cast<std::size_t>(t) * samples + first + static_cast<std::size_t>(y)], contrast)];
    };
    int t0 = x0;
    for (; t0 + 16 <= x1; t0 += 16) {
        int y0 = 0;
        for (; y0 + 16 <= rows; y0 += 16) {
            Rows16 r[16];
            for (int k = 0; k < 16; ++k) {
                // Sixteen consecutive samples of trace t0 + k starting at first + y0. After the
                // load, r[k] holds one column of pixels.
                const int* in = p + static_cast<std::size_t>(t0 + k) * samples + first + static_cast<std::size_t>(y0);
                const __m512 product = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_loadu_si512(in)), c);
                r[k] = reinterpret_cast<Rows16>(_mm512_cvttps_epi32(
                    _mm512_min_ps(_mm512_max_ps(_mm512_add_ps(_mm512_mul_ps(product, scale), middle), zero), top)));
            }
            // After the transpose, r[q] holds sample y0 + q of all sixteen traces, which is one
            // pixel row of the block.
            SwapRows<8>(r, std::make_integer_sequence<int, 16>());
            for (int q = 0; q < 16; ++q) {
                const __m512i index = reinterpret_cast<__m512i>(r[q]);
                // permutex2var reads the low five bits of each index, so the low lookup gives
                // colours[index & 31] and the high lookup gives colours[32 + (index & 31)]. Index
                // 40 finds table2[8], which is colours[40]. Index 8 finds table0[8].
                const __m512i low = _mm512_permutex2var_epi32(table0, index, table1);
                const __m512i high = _mm512_permutex2var_epi32(table2, index, table3);
                // Lanes whose index has bit 5 set take the upper tables' colour: 40 takes high and
                // 8 takes low.
                const __m512i colour = _mm512_mask_blend_epi32(_mm512_test_epi32_mask(index, upper), low, high);
                // Stores sixteen pixels (64 bytes) at row y0 + q, starting at column t0.
                _mm512_storeu_si512(pixels + static_cast<std::size_t>(y0 + q) * pitch + static_cast<std::size_t>(t0),
                                    colour);
            }
        }
        // Samples past the last whole block of sixteen, for the sixteen traces of this column
        // block.
        for (; y0 < rows; ++y0)
            for (int k = 0; k < 16; ++k)
                single(t0 + k, y0);
    }
    // Traces past the last whole block of sixteen, over every row.
    for (; t0 < x1; ++t0)
        for (int y = 0; y < rows; ++y)
            single(t0, y);
}

#pragma GCC diagnostic pop

// Index32 of n samples, eight at a time in the processor's own operations (the same
// products in the same order; the clamp by min and max, which agree with the selects of
// IndexFromFloat for every value but NaN, which is put right after). With a finite
// contrast no product is NaN, and the three scalings by powers of two make one: they are
// exact down to the smallest normal float, and anything smaller vanishes when 32 is added.
void Index32Run(const int* in, int n, float contrast, std::uint16_t* out)
{
    // The AVX2 path covers finite contrasts only. An infinite or NaN contrast can make NaN
    // products, which only the SSE code below maps to the zero index.
    if (g_avx2Indices && std::isfinite(contrast))
        return Index32RunAvx2(in, n, contrast, out);
    const __m128 c = _mm_set1_ps(contrast);
    const __m128 tenth = _mm_set1_ps(1.0f / 1024.0f);
    const __m128 sixth = _mm_set1_ps(1.0f / 64.0f);
    const __m128 scale = _mm_set1_ps(1.0f / (1024.0f * 1024.0f * 64.0f));
    const __m128 middle = _mm_set1_ps(32.0f);
    const __m128 top = _mm_set1_ps(63.0f);
    const __m128 zeroIndex = _mm_set1_ps(static_cast<float>(kZeroIndex));
    const __m128 zero = _mm_setzero_ps();
    // Tested once here. The branch inside `four` then picks the same path for every group of four
    // samples.
    const bool finite = std::isfinite(contrast);
    const auto four = [&](const int* p) {
        const __m128 product = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), c);
        // The same single-scale path as the AVX2 code, for processors without AVX2 or with AVX2
        // switched off.
        if (finite)
            return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(product, scale), middle), zero), top));
        // At a non-finite contrast the three scalings run separately, in Index32's order, so that
        // infinities and NaNs turn out exactly as they do in the scalar code.
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(product, tenth), tenth), sixth), middle);
        const __m128 clamped = _mm_min_ps(_mm_max_ps(v, zero), top);
        // cmpord is all ones in lanes where v is not NaN. The and/andnot blend keeps the clamped
        // value there and puts kZeroIndex in NaN lanes, as IndexFromFloat does.
        const __m128 ordered = _mm_cmpord_ps(v, v);
        return _mm_cvttps_epi32(_mm_or_ps(_mm_and_ps(ordered, clamped), _mm_andnot_ps(ordered, zeroIndex)));
    };
    int k = 0;
    // Eight indices per step: two results of four lanes each are packed with saturation into eight
    // 16-bit values, and the indices fit easily.
    for (; k + 8 <= n; k += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(four(in + k), four(in + k + 4)));
    // The remaining samples, fewer than eight.
    for (; k < n; ++k)
        out[k] = static_cast<std::uint16_t>(Index32(in[k], contrast));
}

QColor FromColorRef(std::uint32_t c)
{
    // Red comes from the low byte, then green, then blue. The top byte is dropped.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int ClampToInt(std::int64_t v)
{
    // Saturates 64-bit coordinate sums at the int limits instead of letting them wrap when
    // narrowed.
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int RadargramRenderer::ColorIndex16(short sample, float contrast)
{
    // 16-bit samples scale by contrast / 1024. At contrast 1, 1024 gives 33, 32767 gives 63.99 and
    // so 63, and -32768 gives 0.
    return IndexFromFloat(static_cast<float>(sample) * contrast * (1.0f / 1024.0f) + 32.0f);
}

int RadargramRenderer::ColorIndex32(int sample, float contrast)
{
    return Index32(sample, contrast);
}

bool RadargramRenderer::UseAvx2Indices(bool avx2)
{
    // Turning the path on fails, and leaves the setting unchanged, when the processor lacks AVX2.
    // Turning it off always succeeds. The setting is global, so every renderer is affected.
    if (avx2 && !kHasAvx2)
        return false;
    g_avx2Indices = avx2;
    return true;
}

bool RadargramRenderer::UseAvx512Tiles(bool avx512)
{
    // Follows the same rule as UseAvx2Indices, for the AVX-512 tile path.
    if (avx512 && !kHasAvx512)
        return false;
    g_avx512Tiles = avx512;
    return true;
}

std::uint32_t RadargramRenderer::ColorFromSample16(const PaletteData& palette, short sample)
{
    // Only the low 24 bits of the palette entry are kept. Callers add their own alpha.
    return palette.colors[ColorIndex16(sample, palette.contrast)] & 0xFFFFFFu;
}

std::uint32_t RadargramRenderer::ColorFromSample32(const PaletteData& palette, int sample)
{
    return palette.colors[ColorIndex32(sample, palette.contrast)] & 0xFFFFFFu;
}

void RadargramRenderer::DrawMarkerSymbol(QPainter& painter, int x, int y, int type, double scale, bool printer)
{
    // At scale 1 the symbol's half-size is 5 pixels and the pen is 3 pixels wide. An unknown type
    // is drawn in the colour of type 0.
    const int r = static_cast<int>(std::trunc(5.0 * scale));
    const std::uint32_t colour =
        type >= 0 && type < static_cast<int>(MarkerTypeColors.size()) ? MarkerTypeColors[type] : MarkerTypeColors[0];
    painter.save();
    painter.setPen(QPen(FromColorRef(colour), std::trunc(3.0 * scale), Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Only on a printer does the type choose the shape. On screen every marker is the default
    // cross.
    switch (printer ? type : 0) {
    case 1:
        painter.drawLine(x - r, y - r, x + r, y + r);
        painter.drawLine(x + r, y - r, x - r, y + r);
        break;
    case 2:
        painter.drawRect(x - r, y - r, 2 * r, 2 * r);
        break;
    case 3:
        painter.drawEllipse(QPoint(x, y), r, r);
        break;
    case 4:
        // Three points and the start point again: the apex r above the marker and the base on its
        // row from x - r to x + r.
        painter.drawPolyline(QPolygon({QPoint(x, y - r), QPoint(x + r, y), QPoint(x - r, y), QPoint(x, y - r)}));
        break;
    default:
        painter.drawLine(x - r, y, x + r, y);
        painter.drawLine(x, y - r, x, y + r);
        break;
    }
    painter.restore();
}

void RadargramRenderer::DrawMarkerLabel(QPainter& painter, int x, int y, const std::string& text, int roomRight,
                                        int roomBelow, double scale, int marginX, int marginY)
{
    // An empty label draws no box at all.
    if (text.empty())
        return;
    painter.save();
    const QFont font = TextFont(static_cast<int>(std::trunc(12.0 * scale)), false);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString label = platform::DecodeText(text);
    int width = 0;
    int height = 0;
    // The box is as wide as the widest line and as tall as one font height per line.
    for (const QString& line : label.split(QLatin1Char('\n'))) {
        width = std::max(width, metrics.horizontalAdvance(line));
        height += metrics.height();
    }

    // The box extends by 5 * scale beyond the text on every side, and the text is later inset by
    // the same amount.
    const int grow = static_cast<int>(std::trunc(5.0 * scale));
    // Left, top, right, bottom with right and bottom just outside, as the box is placed.
    std::int64_t left = static_cast<std::int64_t>(x) + marginX - grow;
    std::int64_t top = static_cast<std::int64_t>(y) + marginY - grow;
    std::int64_t right = static_cast<std::int64_t>(x) + width + marginX + grow;
    std::int64_t bottom = static_cast<std::int64_t>(y) + height + marginY + grow;
    const std::int64_t boxWidth = right - left;
    const std::int64_t boxHeight = bottom - top;
    bool shiftedUp = false;
    // When the box is taller than the room below, it moves up until its bottom lies 2 * scale
    // inside the room. With roomBelow 30, a box 40 high and scale 1, it moves up by 12.
    if (boxHeight > roomBelow) {
        const auto dy = static_cast<std::int64_t>(std::trunc(roomBelow - boxHeight - 2.0 * scale));
        top += dy;
        bottom += dy;
        shiftedUp = true;
    }
    // A box too wide for the room on the right moves left by the same rule.
    if (boxWidth > roomRight) {
        const auto dx = static_cast<std::int64_t>(std::trunc(roomRight - boxWidth - 2.0 * scale));
        left += dx;
        right += dx;
        if (shiftedUp) {
            // When the box had also moved up, it moves vertically again so that its bottom edge
            // sits at y + 20 * scale.
            const auto dy = static_cast<std::int64_t>(std::trunc(y - bottom + 20.0 * scale));
            top += dy;
            bottom += dy;
        }
    }

    // ClampToInt keeps QRect's coordinates in int range even for extreme marker positions or
    // margins.
    const QRect box(ClampToInt(left), ClampToInt(top), ClampToInt(boxWidth), ClampToInt(boxHeight));
    // The corner radius is half of trunc(17 * scale): 8.5 at scale 1.
    const double corner = std::trunc(17.0 * scale) / 2.0;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 255, 179));
    // The rectangle shrinks by one pixel on the right and bottom so that the one-pixel outline
    // stays inside box.
    painter.drawRoundedRect(box.adjusted(0, 0, -1, -1), corner, corner);
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(grow, grow, -grow, -grow), Qt::AlignHCenter | Qt::AlignTop, label);
    painter.restore();
}

void RadargramRenderer::SetAxisTitles(CScaleAxis& axis, bool distance, const AppSettings& settings)
{
    const std::string unit = settings.GetUnitName();
    axis.SetTitle(true, distance ? "Distance [" + unit + "]" : "Time [s]");
    // The vertical title shows depth in the display unit when m_nVertScale is 1, and time in ns
    // otherwise.
    axis.SetTitle(false, settings.m_nVertScale == 1 ? "Depth [" + unit + "]" : "Time [ns]");
}

AxisUnits RadargramRenderer::AxisUnitsOf(const KHeaderInfo& header, const AppSettings& settings)
{
    AxisUnits units;
    units.distance = header.m_distanceFlag != 0;
    // Feet rescale a distance axis only; an axis of time keeps its seconds.
    const bool distanceAxis = units.distance && header.m_timeFlag == 0;
    // On a distance axis, the trace interval converts to display units. On a time axis it is used
    // as stored.
    units.perTrace = distanceAxis ? settings.ToDisplayUnits(header.GetTraceInterval()) : header.GetTraceInterval();
    const double frequency = header.GetSamplingFrequency();
    // In depth mode, the step is half of m_dVelocity, in display units, divided by the sampling
    // frequency. Otherwise it is 1000 / frequency: a frequency of 2 gives 500 per sample.
    units.perSample = settings.m_nVertScale == 1 ? settings.ToDisplayUnits(settings.m_dVelocity * 0.5) / frequency
                                                 : 1000.0 / frequency;
    return units;
}

QFont RadargramRenderer::TextFont(int pixelSize, bool bold)
{
    QFont font;
    QStringList families;
    // Takes the same family list as CScaleAxis, so names and labels use the axis fonts.
    for (const std::string& f : CScaleAxis::FontFamilies())
        families << QString::fromStdString(f);
    font.setFamilies(families);
    // The size is at least one pixel, because a small print scale could truncate a size to 0.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setBold(bold);
    return font;
}

void RadargramRenderer::DrawProfileName(QPainter& painter, const QFont& font, int x, int y,
                                        const KRadarProfile& profile, int length)
{
    const QFontMetrics metrics(font);
    const QString name = platform::DecodeText(GetFileNameFromPath(profile.GetDataPath()));
    // The name is elided in the middle to fit length pixels. A negative length is treated as 0.
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, std::max(length, 0));
    // A name cut down to its ellipsis tells nothing.
    if (shown.isEmpty() || (shown != name && shown.size() < 4))
        return;
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.translate(x, y);
    // After this rotation, the text runs downward from (x, y). A baseline at the ascent puts the
    // glyphs in the columns from x - ascent to x.
    painter.rotate(90);
    painter.drawText(QPointF(0, metrics.ascent()), shown);
    painter.restore();
}

void RadargramRenderer::DrawSeparator(QPainter& painter, int y, int x0, int x1, const std::vector<QRect>& around,
                                      int gap)
{
    // The rows the pen covers: y alone at one pixel, y - 1 and y at two.
    const int width = std::max(painter.pen().width(), 1);
    // A pen width of 2 covers rows y - 1 and y, and a width of 3 covers y - 1 through y + 1.
    const int top = y - width / 2;
    const int bottom = y + (width - 1) / 2;
    std::vector<std::pair<int, int>> cuts;
    for (const QRect& box : around)
        if (box.top() <= bottom && box.bottom() >= top)
            cuts.emplace_back(box.left() - gap, box.right() + gap);
    // Sorted by left edge so that one sweep suffices. Overlapping or nested cuts merge because
    // `from` only moves right.
    std::sort(cuts.begin(), cuts.end());
    int from = x0;
    for (const auto& [left, right] : cuts) {
        if (left > from)
            painter.drawLine(from, y, std::min(left, x1), y);
        from = std::max(from, right + 1);
        if (from >= x1)
            return;
    }
    if (from < x1)
        painter.drawLine(from, y, x1, y);
}

QRect RadargramState::Visible() const
{
    // The client area less the scroll bar on the right and at the bottom, never negative.
    return QRect(0, 0, std::max(client.width() - kScrollBar, 0), std::max(client.height() - kScrollBar, 0));
}

const QRgb* RadargramRenderer::Colours16(const PaletteData& palette)
{
    // m_coloursOf is exactly the palette's size, so memcmp and memcpy cover the whole palette.
    static_assert(sizeof palette == std::tuple_size_v<decltype(m_coloursOf)>);
    // The 65536-entry table is rebuilt only on first use or when the palette's bytes differ from
    // those it was built from.
    if (m_colours16.empty() || std::memcmp(m_coloursOf.data(), &palette, sizeof palette) != 0) {
        m_colours16.resize(65536);
        // Entry s + 32768 holds sample s, so -32768 is entry 0. FillStrip's 16-bit index run adds
        // the same 32768.
        for (int s = -32768; s <= 32767; ++s)
            m_colours16[static_cast<std::size_t>(s + 32768)] =
                0xFF000000u | ColorFromSample16(palette, static_cast<short>(s));
        std::memcpy(m_coloursOf.data(), &palette, sizeof palette);
    }
    return m_colours16.data();
}

namespace {

// A tile is 64 samples by 128 traces. The runs buffer is then 128 x 64 16-bit indices, which is 16
// KiB.
constexpr int kTileRows = 64;
constexpr int kTileColumns = 128;

// Pixels of `rows` samples from `first` on of the traces x0 .. x1 - 1 (trace x at p + x
// * samples), into pixel rows of `pitch` pixels from `pixels` on. The window holds each
// trace's samples one after the other, and is read so, in tiles of 128 traces by 32
// samples: the colour indices of each trace's samples first (indexRun(in, count, out)
// gives `count` samples of one trace their indices into `colours`), into a small buffer
// that the first-level cache holds whole; then the tile's pixel rows, 128 pixels each,
// one table lookup per pixel.
template <typename Sample, typename IndexRun>
void FillTiles(const Sample* p, std::size_t samples, std::size_t first, int rows, int x0, int x1, QRgb* pixels,
               std::size_t pitch, const QRgb* colours, IndexRun indexRun)
{
    std::uint16_t runs[kTileColumns][kTileRows];
    for (int t0 = x0; t0 < x1; t0 += kTileColumns) {
        const int nx = std::min(kTileColumns, x1 - t0);
        for (int y0 = 0; y0 < rows; y0 += kTileRows) {
            // The last tile in each direction may be partial: 150 rows give tiles of 64, 64 and
            // 22.
            const int ny = std::min(kTileRows, rows - y0);
            for (int k = 0; k < nx; ++k) {
                const Sample* in =
                    p + static_cast<std::size_t>(t0 + k) * samples + first + static_cast<std::size_t>(y0);
                // The 128 traces are too many streams for the processor to foresee: ask
                // for each one's next tile now.
                if (y0 + 2 * kTileRows <= rows)
                    for (std::size_t ahead = 0; ahead < kTileRows * sizeof(Sample); ahead += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(in + kTileRows) + ahead);
                // Writes the ny indices of trace t0 + k into runs[k]. Each pixel row later reads
                // one entry from each trace's run.
                indexRun(in, ny, runs[k]);
            }
            for (int y = 0; y < ny; ++y) {
                // Each pixel row of the tile is written contiguously from column t0, while the
                // lookups stride across the runs.
                QRgb* out = pixels + static_cast<std::size_t>(y0 + y) * pitch + static_cast<std::size_t>(t0);
#pragma GCC unroll 8
                for (int k = 0; k < nx; ++k)
                    out[k] = colours[runs[k][y]];
            }
        }
    }
}

}  // namespace

void RadargramRenderer::FillStrip(QImage& image, const StripGeometry& g, const StripSource& source,
                                  const PaletteData& palette)
{
    // Never past the image, whatever the caller asked.
    const int x0 = std::max(g.x0, 0);
    const int x1 = std::min(g.x1, image.width());
    // Strip rows are counted from g.top. Row y is drawn only when 0 <= g.top + y < image height.
    const std::int64_t rowLimit = static_cast<std::int64_t>(image.height()) - g.top;
    const int y0 = static_cast<int>(std::max<std::int64_t>(g.y0, -static_cast<std::int64_t>(g.top)));
    const int y1 = static_cast<int>(std::min<std::int64_t>(g.y1, rowLimit));
    // Only RGB32 is accepted, because pixels are written directly as QRgb words.
    if (x0 >= x1 || y0 >= y1 || image.format() != QImage::Format_RGB32)
        return;

    const bool data32 = source.samples32 != nullptr;
    const int samples = source.samplesPerTrace;
    const bool hasData = (data32 || source.samples16 != nullptr) && samples > 0;
    // Palette entry 32 with its alpha forced to opaque.
    const QRgb zero = 0xFF000000u | palette.colors[kZeroIndex];
    QRgb* const pixels = reinterpret_cast<QRgb*>(image.bits());
    // The row stride in pixels, which lets pixel rows be addressed directly.
    const std::size_t pitch = static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb);

    // The rows with data: samples 0 .. samples - 1 of the trace; the zero colour above
    // and below them, and everywhere when there are no samples.
    std::int64_t yA = std::max<std::int64_t>(y0, -static_cast<std::int64_t>(g.firstSample));
    // Row y shows sample firstSample + y. With firstSample 10, 100 samples and rows 0..200, data
    // fills rows 0..89 and rows 90..199 take the zero colour. A firstSample of -5 starts the data
    // at row 5.
    std::int64_t yB = std::min<std::int64_t>(y1, static_cast<std::int64_t>(samples) - g.firstSample);
    // Without samples, yA and yB both become y1, so every row takes the zero colour and nothing is
    // read.
    if (!hasData)
        yA = yB = y1;
    // Together with the clamp below, this keeps y0 <= yA <= yB <= y1.
    yA = std::clamp<std::int64_t>(yA, y0, y1);
    yB = std::clamp<std::int64_t>(yB, yA, y1);
    QRgb* strip = pixels + static_cast<std::size_t>(g.top) * pitch;
    for (int y = y0; y < y1; ++y)
        if (y < yA || y >= yB)
            std::fill(strip + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(pitch) + x0,
                      strip + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(pitch) + x1, zero);
    if (yA >= yB)
        return;
    // The sample index shown at row yA, the first row with data.
    const std::size_t first = static_cast<std::size_t>(g.firstSample + yA);
    QRgb* rows = strip + static_cast<std::ptrdiff_t>(yA) * static_cast<std::ptrdiff_t>(pitch);
    const int count = static_cast<int>(yB - yA);
    const std::size_t traceLength = static_cast<std::size_t>(samples);
    if (data32) {
        QRgb colours[PaletteData::kColors];
        // An opaque copy of the palette with its top byte masked, as the AVX-512 table loads and
        // the index lookups need.
        for (std::size_t k = 0; k < PaletteData::kColors; ++k)
            colours[k] = 0xFF000000u | (palette.colors[k] & 0xFFFFFFu);
        const float contrast = palette.contrast;
        // The AVX-512 tiles apply only at a finite contrast, for the same NaN reason as
        // Index32Run.
        if (g_avx512Tiles && std::isfinite(contrast))
            FillTiles32Avx512(source.samples32, traceLength, first, count, x0, x1, rows, pitch, colours, contrast);
        else
            FillTiles(source.samples32, traceLength, first, count, x0, x1, rows, pitch, colours,
                      [contrast](const int* in, int n, std::uint16_t* out) { Index32Run(in, n, contrast, out); });
    } else {
        // For 16-bit samples, the index is the sample plus 32768 into the cached 65536-entry
        // table, so there is no contrast arithmetic per pixel.
        FillTiles(source.samples16, traceLength, first, count, x0, x1, rows, pitch, Colours16(palette),
                  [](const short* in, int n, std::uint16_t* out) {
                      for (int k = 0; k < n; ++k)
                          out[k] = static_cast<std::uint16_t>(in[k] + 32768);
                  });
    }
}

void RadargramRenderer::ComputeRegion(const RadargramState& state, TraceWindowCache& windows, int x0, int x1,
                                      int y0, int y1)
{
    const DataViewTransform& v = state.view;
    const int h = v.StripHeight();
    const bool data32 = state.settings->m_bData32 != 0;
    // Rows beyond v.rows, or beyond the state's rows, are not filled.
    for (int i = 0; i < static_cast<int>(state.rows.size()) && i < v.rows; ++i) {
        StripSource source;
        source.samplesPerTrace = windows.RowSamples(i);
        // Asked per row: the first request may have grown the window and moved the blocks.
        const std::size_t block = windows.BlockOffset(i);
        if (data32)
            source.samples32 = windows.GetTraces32(block, v.firstTrace, v.width, source.samplesPerTrace);
        else
            source.samples16 = windows.GetTraces16(block, v.firstTrace, v.width, source.samplesPerTrace);
        StripGeometry geometry;
        // Strip i starts at image row i * h, and the region's rows are counted from there.
        geometry.top = i * h;
        geometry.x0 = x0;
        geometry.x1 = x1;
        geometry.y0 = y0;
        geometry.y1 = y1;
        geometry.firstSample = v.firstSample;
        FillStrip(m_pixels, geometry, source, state.settings->m_palette);
    }
}

void RadargramRenderer::ComputePixels(const RadargramState& state, TraceWindowCache& windows)
{
    const DataViewTransform& v = state.view;
    const int w = v.width;
    const int hTotal = v.height;
    const int h = v.StripHeight();
    if (w < 1 || hTotal < 1 || h < 1 || !state.settings)
        return;

    // f is the number of traces and g the number of samples the view has moved since the last
    // call. If firstTrace goes from 1000 to 1030 with w = 800, then f = 30.
    std::int64_t f = static_cast<std::int64_t>(v.firstTrace) - m_nLastFirstTrace;
    std::int64_t g = static_cast<std::int64_t>(v.firstSample) - m_nLastFirstSample;
    // A jump larger than the width, or than a strip's height, recomputes everything.
    if (std::llabs(f) > w)
        f = 0;
    if (std::llabs(g) > h)
        g = 0;
    // A size change also forces a full recompute.
    if (m_pixels.width() != w || m_pixels.height() != hTotal)
        f = g = 0;

    // Without a shift that can be reused, every strip is recomputed. This includes an unchanged
    // view.
    if (f == 0 && g == 0) {
        if (m_pixels.width() != w || m_pixels.height() != hTotal) {
            m_pixels = QImage(w, hTotal, QImage::Format_RGB32);
            m_pixels.fill(Qt::white);
        }
        ComputeRegion(state, windows, 0, w, 0, h);
    } else {
        const int fi = static_cast<int>(f);
        const int gi = static_cast<int>(g);
        if (fi != 0) {
            const int keep = w - std::abs(fi);
            for (int row = 0; row < hTotal && keep > 0; ++row) {
                auto* line = reinterpret_cast<QRgb*>(m_pixels.scanLine(row));
                // Moving to later traces shifts each row left by fi pixels. memmove is used
                // because source and destination overlap. With fi = 30 and w = 800, 770 pixels are
                // kept.
                if (fi > 0)
                    std::memmove(line, line + fi, static_cast<std::size_t>(keep) * sizeof(QRgb));
                else
                    std::memmove(line - fi, line, static_cast<std::size_t>(keep) * sizeof(QRgb));
            }
        }
        if (gi != 0) {
            const std::size_t bytes = static_cast<std::size_t>(w) * sizeof(QRgb);
            // Each strip shifts on its own, so no strip's rows slide into another.
            for (int i = 0; i < v.rows; ++i) {
                const int base = i * h;
                if (gi > 0) {
                    // Scrolling down copies from the top of the strip downward, so each source row
                    // is read before it is overwritten.
                    for (int r = 0; r + gi < h; ++r)
                        std::memcpy(m_pixels.scanLine(base + r), m_pixels.constScanLine(base + r + gi), bytes);
                } else {
                    // Scrolling up copies from the bottom of the strip upward, for the same
                    // reason.
                    for (int r = h - 1; r + gi >= 0; --r)
                        std::memcpy(m_pixels.scanLine(base + r), m_pixels.constScanLine(base + r + gi), bytes);
                }
            }
        }
        // Only the uncovered columns are refilled: with fi = 30 and w = 800, those are columns
        // 770..799.
        if (fi > 0)
            ComputeRegion(state, windows, w - fi, w, 0, h);
        else if (fi < 0)
            ComputeRegion(state, windows, 0, -fi, 0, h);
        // The uncovered rows are refilled across the full width. When both f and g moved, the
        // corner is filled twice.
        if (gi > 0)
            ComputeRegion(state, windows, 0, w, h - gi, h);
        else if (gi < 0)
            ComputeRegion(state, windows, 0, w, 0, -gi);
    }
    // Stored so that the next call measures its scroll from this view.
    m_nLastFirstTrace = v.firstTrace;
    m_nLastFirstSample = v.firstSample;
}

bool RadargramRenderer::MarkerPoint(const DataViewTransform& v, const RadargramRow& row, int rowIndex,
                                    const KMarker& marker, QPoint& point)
{
    if (!marker.m_bVisible || !row.profile)
        return false;
    const int h = v.StripHeight();
    const std::int64_t n = row.profile->m_header.m_lastTrace;
    // A reversed row counts from its end. With m_lastTrace 1000, offset 0 and firstTrace 0, marker
    // trace 0 lands at x = 999.
    const std::int64_t x = row.forward ? static_cast<std::int64_t>(marker.m_nTrace) - row.offset - v.firstTrace
                                       : n - row.offset - marker.m_nTrace - v.firstTrace - 1;
    const std::int64_t y = static_cast<std::int64_t>(marker.m_nSample) - v.firstSample;
    // x may reach v.width itself. y must stay at least one row above the strip's last row.
    if (x < 0 || x > v.width || y < 0 || y > h - 2)
        return false;
    point = QPoint(v.marginX + static_cast<int>(x), v.marginY + rowIndex * h + static_cast<int>(y));
    return true;
}

void RadargramRenderer::DrawHyperbola(QPainter& painter, const HyperbolaInfo& record, int zeroLevel)
{
    const std::vector<QPoint> points = HyperbolaPoints(record, zeroLevel);
    if (points.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(FromColorRef(record.color), 1));
    painter.setBrush(Qt::NoBrush);
    // A single point is drawn as a point, because a polyline of one point may draw nothing.
    if (points.size() == 1)
        painter.drawPoint(points.front());
    else
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    painter.restore();
}

void RadargramRenderer::DrawMarkers(QPainter& painter, const RadargramState& state)
{
    const DataViewTransform& v = state.view;
    const int h = v.StripHeight();
    // Indices count every marker of every row with a profile, visible or not, so isMarkerSelected
    // sees the same index however the view is scrolled.
    int globalIndex = state.markerIndexOffset;
    int velocityLabels = 0;
    int groundLabels = 0;
    for (int i = 0; i < static_cast<int>(state.rows.size()) && i < v.rows; ++i) {
        const RadargramRow& row = state.rows[i];
        if (!row.profile)
            continue;
        const KRadarProfile& profile = *row.profile;
        for (const KMarker& marker : profile.m_markerList.m_markers) {
            const int index = globalIndex++;
            QPoint point;
            if (!MarkerPoint(v, row, i, marker, point))
                continue;
            const int sx = point.x();
            const int sy = point.y();
            const int xi = sx - v.marginX;
            const int yi = sy - v.marginY - i * h;
            // Scale 1 and no printer give the five-pixel cross for every type.
            DrawMarkerSymbol(painter, sx, sy, marker.m_nType, 1.0, false);
            if (state.isMarkerSelected && state.isMarkerSelected(index)) {
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                // A 24-pixel square centred on the marker marks the selection.
                painter.drawRect(sx - 12, sy - 12, 24, 24);
            }
            std::string label = marker.m_strComment;
            // Types 13 and 20 replace the comment with a number counted over the markers drawn so
            // far on this screen. Markers off screen take no number.
            if (marker.m_nType == 13)
                label = "V" + std::to_string(++velocityLabels);
            else if (marker.m_nType == 20)
                label = "G" + std::to_string(++groundLabels);
            // Label positions are relative to the data area, and the margins are added inside
            // DrawMarkerLabel. The room to the right and below is measured from the label's
            // corner, 15 pixels past the marker.
            DrawMarkerLabel(painter, xi + 15, i * h + yi + 15, label, v.width - xi - 15, h - yi - 15, 1.0, v.marginX,
                            v.marginY);
        }
    }
}

void RadargramRenderer::DrawProfileNames(QPainter& painter, const RadargramState& state, CScaleAxis& axis)
{
    const DataViewTransform& v = state.view;
    const int h = v.StripHeight();
    const QFont nameFont = TextFont(12, true);
    const int nameHeight = QFontMetrics(nameFont).height();
    // The names' glyphs stand left of x: at 54 pixels beside the data area, or further out
    // where the labels and zero marks need the room.
    const int right = v.marginX + v.width;
    const int x = std::max(right + 54, right + axis.RightRoom(15) + kNameGap + nameHeight);
    const QRect visible = state.Visible();
    // When even the first possible column for the names lies outside the visible area, no name is
    // drawn.
    if (x > visible.right() + 1)
        return;
    for (int i = 0; i < static_cast<int>(state.rows.size()) && i < v.rows; ++i) {
        if (!state.rows[i].profile)
            continue;
        // Down from 20 pixels below the strip's top to just above the next separator.
        const int y = v.marginY + 20 + i * v.height / v.rows;
        // Stops three pixels above the next strip and within the visible area. A negative length
        // makes DrawProfileName draw nothing.
        const int bottom = std::min(v.marginY + (i + 1) * h - 3, visible.bottom());
        DrawProfileName(painter, nameFont, x, y, *state.rows[i].profile, bottom - y);
    }
}

bool RadargramRenderer::SetUpAxes(const RadargramState& state, CScaleAxis& axis)
{
    if (!state.settings)
        return false;
    const DataViewTransform& v = state.view;
    const AppSettings& settings = *state.settings;
    const KRadarProfile* last = nullptr;
    int longest = 0;
    for (int i = 0; i < static_cast<int>(state.rows.size()) && i < v.rows; ++i)
        if (state.rows[i].profile) {
            // The last row that has a profile supplies the axis units.
            last = state.rows[i].profile;
            longest = std::max(longest, last->m_header.m_lastTrace);
        }
    if (!last)
        return false;
    const AxisUnits units = AxisUnitsOf(last->m_header, settings);
    // The axis rectangle stops 4 pixels above the data area's bottom, and the world rectangle
    // matches it.
    const AxisRect axisRect{v.marginX, v.marginY, v.marginX + v.width, v.marginY + v.height - 4};
    // The world's left edge counts from the set's offset: firstTrace 500 with setOffset 200 gives
    // 300.
    const int worldLeft = ClampToInt(static_cast<std::int64_t>(v.firstTrace) - state.setOffset);
    const AxisRect world{worldLeft, v.firstSample, ClampToInt(static_cast<std::int64_t>(worldLeft) + v.width),
                         ClampToInt(static_cast<std::int64_t>(v.firstSample) + v.height - 4)};
    // The eighth argument is 10 when any row's m_lastTrace reaches 100000, and 5 otherwise.
    axis.SetParams(axisRect, world, units.perTrace, units.perSample, settings.m_nZeroLevel, v.rows, 1,
                   longest >= 100000 ? 10 : 5, 0);
    axis.m_dScale = 1.0;
    axis.m_bZeroMarks = 1;
    SetAxisTitles(axis, units.distance, settings);
    return true;
}

int RadargramRenderer::AxisLeftRoom(const RadargramState& state)
{
    CScaleAxis axis;
    // A scratch axis is used only for measuring. The result is 0 without a displayed profile.
    return SetUpAxes(state, axis) ? axis.LeftRoom(15) : 0;
}

int RadargramRenderer::RightRoom(const RadargramState& state)
{
    CScaleAxis axis;
    if (!SetUpAxes(state, axis))
        return 0;
    // The names' glyphs end 54 pixels beside the data area, or a gap right of the labels
    // and marks; the scroll bar follows.
    return std::max(axis.RightRoom(15) + kNameGap + QFontMetrics(TextFont(12, true)).height(), 54) +
           RadargramState::kScrollBar;
}

DataViewTransform RadargramRenderer::LayOutDataArea(const RadargramState& state, int& firstTrace, int& firstSample,
                                                   bool* clamped)
{
    std::vector<DataRowExtent> extents;
    for (const RadargramRow& r : state.rows)
        extents.push_back({r.profile ? r.profile->m_header.m_lastTrace : 0, r.offset});
    // The sample count comes from the first row's profile alone, and is 0 when that row has none.
    const int samples0 =
        state.rows.empty() || !state.rows.front().profile ? 0 : state.rows.front().profile->m_header.GetSamples();
    const int width = state.client.width();
    const int height = state.client.height();
    RadargramState laidOut = state;
    // The first layout uses the default margins, and the axes are measured on it.
    laidOut.view = ComputeDataRect(width, height, extents, samples0, firstTrace, firstSample, clamped);
    // Two pixels spare, so that the title does not touch the window's edge.
    const int room = AxisLeftRoom(laidOut) + 2;
    const int rightRoom = RightRoom(laidOut);
    const int defaultRight = 70;
    // If the axis fits the left margin and the right side needs no more than 70 pixels, the first
    // layout stands.
    if (room <= laidOut.view.marginX && rightRoom <= defaultRight)
        return laidOut.view;
    bool clampedAgain = false;
    const DataViewTransform view = ComputeDataRect(width, height, extents, samples0, firstTrace, firstSample,
                                                   &clampedAgain, std::max(room, 50), std::max(rightRoom, defaultRight));
    if (clamped)
        *clamped = *clamped || clampedAgain;
    return view;
}

bool RadargramRenderer::DrawAxes(QPainter& painter, const RadargramState& state, CScaleAxis& axis)
{
    if (!SetUpAxes(state, axis))
        return false;
    axis.Draw(painter, 15);
    return true;
}

void RadargramRenderer::Draw(QPainter& painter, const RadargramState& state, TraceWindowCache& windows,
                             CScaleAxis& axis)
{
    painter.fillRect(QRect(QPoint(0, 0), state.client), Qt::white);
    const DataViewTransform& v = state.view;
    // A view with no area, no rows, no set or no settings leaves only the white fill.
    if (v.width < 1 || v.height < 1 || v.rows < 1 || state.rows.empty() || !state.hasSet || !state.settings)
        return;
    const int h = v.StripHeight();

    // The pixels are brought up to date before the image is drawn. This step also records the view
    // from which the next scroll is measured.
    ComputePixels(state, windows);
    painter.drawImage(v.marginX, v.marginY, m_pixels);
    DrawMarkers(painter, state);

    // The axes first: their labels keep clear of the separators, which pass the titles by.
    std::vector<int> separators;
    // The keep-clear bands are rebuilt on every draw. There is one 2-pixel band across the client
    // for each separator, on the row just above each later strip's top.
    axis.m_keepClear.clear();
    for (int k = 1; k < v.rows; ++k) {
        separators.push_back(v.marginY - 1 + k * h);
        axis.m_keepClear.emplace_back(0, separators.back() - 1, state.client.width(), 2);
    }
    axis.m_rcRoom = state.Visible();
    // Without axes there are no label boxes, so the separators run unbroken.
    const std::vector<QRect> axisBoxes = DrawAxes(painter, state, axis) ? axis.DrawnBoxes() : std::vector<QRect>();
    // With a 2-pixel flat-capped pen, DrawSeparator covers rows y - 1 and y.
    painter.setPen(QPen(QColor(255, 192, 192), 2, Qt::SolidLine, Qt::FlatCap));
    for (const int y : separators)
        DrawSeparator(painter, y, 0, state.client.width(), axisBoxes, 3);

    const std::int64_t x0 = static_cast<std::int64_t>(state.setOffset) - v.firstTrace;
    // The set's offset line is drawn only strictly inside the data area, never at its left edge.
    if (x0 > 0 && x0 < v.width) {
        const int x = v.marginX + static_cast<int>(x0);
        painter.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::FlatCap));
        // The line stops 5 pixels above the bottom of the data area.
        painter.drawLine(x, v.marginY, x, v.marginY + v.height - 5);
    }

    DrawProfileNames(painter, state, axis);
    if (state.hyperbola)
        DrawHyperbola(painter, *state.hyperbola, state.settings->m_nZeroLevel);
}
