#pragma once

// Shared by the filter benchmarks: the standard block of 4000 traces x 1024 samples of
// radar-like samples, and two baselines timed in the same iteration as the list under
// test: a copy of the block (memory speed, "x_memcpy") and the plain round trip of the
// block, every sample to float and back in a loop built for plain x86-64 ("x_roundtrip").
// Every list's time is reported as a multiple of each.

#include "cpupath.h"
#include "filter.h"
#include "filtermanager.h"
#include "timedpair.h"

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace benchsupport {

// QUARVIS_CPU_PATH=plain runs the plain x86-64 build of the inner loops on a processor
// that has AVX2, and =avx2 the AVX2 build on one that has AVX-512, to compare them.
inline void ChooseCpuPath()
{
    const char* path = std::getenv("QUARVIS_CPU_PATH");
    if (path && std::strcmp(path, "plain") == 0)
        tracefx::SetCpuPath(tracefx::CpuPath::Plain);
    else if (path && std::strcmp(path, "avx2") == 0)
        tracefx::SetCpuPath(tracefx::CpuPath::Avx2);
}

inline constexpr int kSamples = 1024;
inline constexpr int kTraces = 4000;

inline MeasureInfo BlockInfo()
{
    MeasureInfo info;
    info.samples = kSamples;
    info.traces = kTraces;
    info.samplingFrequency = 1000.0;
    return info;
}

// A radar-like block: per trace an oscillation that decays with depth, its phase drifting
// from trace to trace, a few reflectors, and noise; no two neighbouring values alike, as in
// a survey (a square wave would hand the median runs of equal values).
template <typename Sample>
std::vector<Sample> MakeBlock(double fullScale)
{
    std::vector<Sample> block(static_cast<std::size_t>(kSamples) * kTraces);
    std::uint32_t state = 12345;
    for (int t = 0; t < kTraces; ++t)
        for (int s = 0; s < kSamples; ++s) {
            state = state * 1664525u + 1013904223u;
            const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.05;
            const double wave = std::exp(-s / 300.0) * std::sin(s * 0.2 + t * 0.05);
            const double reflector = 0.3 * std::exp(-std::abs(s - 400 - 60 * std::sin(t * 0.003)) / 4.0);
            block[static_cast<std::size_t>(t) * kSamples + s] =
                static_cast<Sample>((wave + reflector + noise) * 0.75 * fullScale);
        }
    return block;
}

template <typename Sample>
std::vector<Sample> StandardBlock()
{
    return MakeBlock<Sample>(sizeof(Sample) == 2 ? 20000.0 : 1.0e9);
}

// A filter that is never enabled: a list of it measures the list's own overhead.
class CIdleFilter : public CFilter {
public:
    CIdleFilter() { m_bEnabled = 0; }
    const char* GetName() const override { return "idle"; }
    int GetType() const override { return 0; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
};

template <typename Sample>
bool ApplyList(CFilterManager& list, const std::vector<Sample>& src, std::vector<Sample>& dst, const MeasureInfo& info)
{
    if constexpr (sizeof(Sample) == 2)
        return list.Apply(src.data(), dst.data(), &info);
    else
        return list.Apply32(src.data(), dst.data(), &info);
}

// The plain round trip: samples to floats and back, through a buffer that stays in the
// first-level cache. The barrier between the two loops keeps the compiler from folding
// the conversions into a copy (which it does for 16-bit samples).
template <typename Sample>
void PlainRoundTrip(const Sample* src, Sample* dst, std::size_t n)
{
    constexpr std::size_t kChunk = 2048;
    alignas(64) float buffer[kChunk];
    for (std::size_t i = 0; i < n; i += kChunk) {
        const std::size_t m = std::min(kChunk, n - i);
        for (std::size_t j = 0; j < m; ++j)
            buffer[j] = static_cast<float>(src[i + j]);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        for (std::size_t j = 0; j < m; ++j)
            dst[i + j] = static_cast<Sample>(buffer[j]);
    }
}

// The same conversions in vectors: 16 samples at a time to floats and back, or 8 of
// 32 bits (2^31 becoming the largest int, as the list stores it); the floats pass through
// a register the compiler cannot see into, so the conversions are really made. Runs as
// fast as a copy of the block.
__attribute__((target("avx2"))) inline void VectorRoundTripAvx2(const short* src, short* dst, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(s)));
        __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(s, 1)));
        asm("" : "+x"(a), "+x"(b));
        const __m256i packed = _mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    for (; i < n; ++i)
        dst[i] = static_cast<short>(static_cast<float>(src[i]));
}

__attribute__((target("avx2"))) inline void VectorRoundTripAvx2(const int* src, int* dst, std::size_t n)
{
    const __m256 top = _mm256_set1_ps(2147483648.0f);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 v = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
        asm("" : "+x"(v));
        const __m256i k = _mm256_cvttps_epi32(v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_xor_si256(k, _mm256_castps_si256(_mm256_cmp_ps(v, top, _CMP_GE_OQ))));
    }
    for (; i < n; ++i) {
        const float v = static_cast<float>(src[i]);
        dst[i] = v >= 2147483648.0f ? 2147483647 : static_cast<int>(v);
    }
}

// SSE2, for a processor without AVX2.
inline void VectorRoundTripSse2(const short* src, short* dst, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
        __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16));
        asm("" : "+x"(a), "+x"(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
    }
    for (; i < n; ++i)
        dst[i] = static_cast<short>(static_cast<float>(src[i]));
}

inline void VectorRoundTripSse2(const int* src, int* dst, std::size_t n)
{
    const __m128 top = _mm_set1_ps(2147483648.0f);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 v = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        asm("" : "+x"(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_xor_si128(_mm_cvttps_epi32(v), _mm_castps_si128(_mm_cmpge_ps(v, top))));
    }
    for (; i < n; ++i) {
        const float v = static_cast<float>(src[i]);
        dst[i] = v >= 2147483648.0f ? 2147483647 : static_cast<int>(v);
    }
}

template <typename Sample>
void VectorRoundTrip(const Sample* src, Sample* dst, std::size_t n)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        VectorRoundTripAvx2(src, dst, n);
    else
        VectorRoundTripSse2(src, dst, n);
}

// The work of `run` against a copy of `src` (memory speed: "memcpy_ms", "x_memcpy") and
// against the plain round trip of `src` ("roundtrip_ms", "x_roundtrip"), all three timed
// in every iteration.
template <typename Sample, typename Run>
void RunAgainstMemorySpeed(benchmark::State& state, const std::vector<Sample>& src, Run run)
{
    ChooseCpuPath();
    std::vector<Sample> copied(src.size());
    std::vector<Sample> converted(src.size());
    // Pages in both blocks.
    std::memcpy(copied.data(), src.data(), src.size() * sizeof(Sample));
    PlainRoundTrip(src.data(), converted.data(), src.size());
    benchtiming::TimeAgainst(state, run,
                             benchtiming::Baseline{"memcpy",
                                                   [&] {
                                                       std::memcpy(copied.data(), src.data(), src.size() * sizeof(Sample));
                                                       benchmark::DoNotOptimize(copied.data());
                                                   }},
                             benchtiming::Baseline{"roundtrip", [&] {
                                                       PlainRoundTrip(src.data(), converted.data(), src.size());
                                                       benchmark::DoNotOptimize(converted.data());
                                                   }});
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size() * sizeof(Sample)));
}

// Runs `list` over the standard block in every iteration.
template <typename Sample>
void RunListBenchmark(benchmark::State& state, CFilterManager& list)
{
    const auto src = StandardBlock<Sample>();
    std::vector<Sample> dst(src.size());
    const MeasureInfo info = BlockInfo();
    ApplyList(list, src, dst, info);  // warm up: work buffers, cached curves
    RunAgainstMemorySpeed(state, src, [&] {
        ApplyList(list, src, dst, info);
        benchmark::DoNotOptimize(dst.data());
    });
}

// A list of `filters` (which it takes) over the standard block.
template <typename Sample>
void RunFiltersBenchmark(benchmark::State& state, std::initializer_list<CFilter*> filters)
{
    CFilterManager list;
    for (CFilter* filter : filters)
        list.Add(filter);
    RunListBenchmark<Sample>(state, list);
}

// One filter of class Filter, with its defaults, alone in a list.
template <typename Filter, typename Sample>
void BM_Filter(benchmark::State& state)
{
    RunFiltersBenchmark<Sample>(state, {new Filter});
}

// Noise on a busy machine only ever adds time: with --benchmark_repetitions the
// smallest repetition is the one to read.
inline double Smallest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Milliseconds, the manual time of RunAgainstMemorySpeed, and the "min" aggregate.
inline void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", Smallest);
}

}  // namespace benchsupport
