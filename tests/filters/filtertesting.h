#pragma once

// Helpers for filter tests: blocks of traces, deterministic test data, and running one
// filter the way a filter list does.

#include "filter.h"
#include "filtermanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace filtertesting {

inline MeasureInfo MakeInfo(int samples, int traces, double samplingFrequency = 1000.0)
{
    MeasureInfo info;
    info.samples = samples;
    info.traces = traces;
    info.samplingFrequency = samplingFrequency;
    return info;
}

// Deterministic values in [-amplitude, amplitude], as floats that 16- or 32-bit samples
// convert to exactly (whole numbers).
inline std::vector<float> MakeBlock(int samples, int traces, double amplitude, std::uint32_t seed = 1)
{
    std::vector<float> block(static_cast<std::size_t>(samples) * static_cast<std::size_t>(traces));
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (float& v : block) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);  // [0, 1)
        v = static_cast<float>(static_cast<std::int64_t>((unit * 2.0 - 1.0) * amplitude));
    }
    return block;
}

// Runs filter.Apply as a list does, with the given full-scale flag; returns the block
// the list would hold afterwards (dst on true, src on false).
inline std::vector<float> RunFilter(CFilter& filter, const std::vector<float>& src, const MeasureInfo& info,
                                    bool is32bit)
{
    g_is32bit = is32bit ? 1 : 0;
    std::vector<float> dst(src.size(), 0.0f);
    const bool inDst = filter.Apply(src.data(), dst.data(), &info);
    return inDst ? dst : src;
}

// Bit-for-bit equality of two float blocks (NaN equal to NaN of the same bits).
inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint32_t x, y;
        static_assert(sizeof x == sizeof(float));
        __builtin_memcpy(&x, &a[i], sizeof x);
        __builtin_memcpy(&y, &b[i], sizeof y);
        if (x != y)
            return false;
    }
    return true;
}

// The flat moving average of the FIR filters in their four steps (running double sum S, window
// W = 2h + 1); the trace must hold at least W samples.
inline std::vector<double> BoxMeans(const std::vector<float>& x, std::size_t h)
{
    const std::size_t n = x.size(), w = 2 * h + 1;
    std::vector<double> out(n);
    if (h == 0) {
        std::copy(x.begin(), x.end(), out.begin());
        return out;
    }
    double s = 0.0;
    for (std::size_t k = 0; k < h; ++k)
        s = s + x[k];
    for (std::size_t k = h; k <= 2 * h; ++k) {
        s = s + x[k];
        out[k - h] = s / static_cast<double>(k + 1);
    }
    for (std::size_t k = w; k < n; ++k) {
        s = (s + x[k]) - x[k - w];
        out[k - h] = s / static_cast<double>(w);
    }
    for (std::size_t j = n - h; j < n; ++j) {
        const std::size_t l = j - h - 1;
        s = s - x[l];
        out[j] = s / static_cast<double>(n - l - 1);
    }
    return out;
}

// The lines a filter's Save writes.
inline std::string SaveText(CFilter& filter)
{
    std::ostringstream out;
    EXPECT_TRUE(filter.Save(out));
    return out.str();
}

// A description record that frees the parameter array GetInfo gave it.
struct InfoRecord {
    FilterInfo info;
    ~InfoRecord() { delete[] info.params; }
};

}  // namespace filtertesting
