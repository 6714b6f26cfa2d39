#pragma once

// Survey files for the model and view benchmarks, written with real samples (a file of
// holes would be read from the zero page and never from the page cache), each in its
// own temporary folder that goes when the program ends; and a filter chain that the
// global filter list holds while it lives.

#include "model/filterlist.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchfiles {

inline std::string MakeTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvis-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// `bytes` of 16-bit (or 32-bit) samples: decaying oscillations with noise, different
// in every trace, so no filter or palette lookup meets a constant block.
inline void WriteSamples(const std::string& path, std::uint64_t bytes, int samples, bool data32)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::size_t width = data32 ? 4 : 2;
    const std::size_t traceBytes = static_cast<std::size_t>(samples) * width;
    constexpr int kPattern = 64;  // traces of distinct shape, repeated with a drift
    std::vector<char> chunk(traceBytes * kPattern);
    std::uint32_t state = 12345;
    std::uint64_t written = 0;
    for (int round = 0; written < bytes; ++round) {
        for (int t = 0; t < kPattern; ++t)
            for (int s = 0; s < samples; ++s) {
                state = state * 1664525u + 1013904223u;
                const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.05;
                const double wave = std::exp(-s / 300.0) * std::sin(s * 0.2 + (t + round) * 0.05);
                const double v = (wave + noise) * 0.8;
                char* at = chunk.data() + static_cast<std::size_t>(t) * traceBytes + static_cast<std::size_t>(s) * width;
                if (data32) {
                    const std::int32_t x = static_cast<std::int32_t>(v * 2147483647.0);
                    std::memcpy(at, &x, 4);
                } else {
                    const std::int16_t x = static_cast<std::int16_t>(v * 32767.0);
                    std::memcpy(at, &x, 2);
                }
            }
        const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), bytes - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// One profile "line01" of 1024 samples per trace, 16-bit (.rd3) or 32-bit (.rd7).
class ProfileFile {
public:
    static constexpr int kSamples = 1024;

    explicit ProfileFile(std::uint64_t bytes, bool data32 = false) : m_dir(MakeTempFolder())
    {
        m_base = m_dir + "/line01";
        const std::uint64_t traceBytes = kSamples * (data32 ? 4 : 2);
        std::ofstream(m_base + ".rad", std::ios::binary)
            << "SAMPLES:" + std::to_string(kSamples) +
                   "\r\nFREQUENCY STEPS:1\r\nSYSTEM CALIBRATION:0.001\r\nDISTANCE FLAG:1\r\n"
                   "DISTANCE INTERVAL:0.05\r\nLAST TRACE:" +
                   std::to_string(bytes / traceBytes) + "\r\n";
        WriteSamples(m_base + (data32 ? ".rd7" : ".rd3"), bytes, kSamples, data32);
    }
    ~ProfileFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;
    const std::string& Base() const { return m_base; }

private:
    std::string m_dir;
    std::string m_base;
};

inline const ProfileFile& GigabyteProfile()
{
    static const ProfileFile profile(std::uint64_t{1} << 30);
    return profile;
}

inline const ProfileFile& SmallProfile()
{
    static const ProfileFile profile(std::uint64_t{10} << 20);
    return profile;
}

// g_filterList holds the filters of `definition` (a filter definition file's text)
// while this lives, and an empty list afterwards.
class FilterChain {
public:
    explicit FilterChain(const std::string& definition)
    {
        m_loaded = LoadText(definition);
    }
    ~FilterChain() { LoadText(""); }
    FilterChain(const FilterChain&) = delete;
    FilterChain& operator=(const FilterChain&) = delete;
    bool Loaded() const { return m_loaded; }

private:
    static bool LoadText(const std::string& text)
    {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("quarvis-bench-" + std::to_string(getpid()) + ".fdf")).string();
        std::ofstream(path, std::ios::binary) << text;
        const bool loaded = g_filterList.Load(path.c_str());
        std::filesystem::remove(path);
        return loaded;
    }
    bool m_loaded = false;
};

// The chains of the benchmarks, as definition files write them.
inline constexpr const char* kDcAndDeleteMean = "FILTER:1\r\nSTART:3\r\nEND:90\r\nFILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n";
// DC, time gain, delete mean trace, AGC: what a survey is usually looked at through.
inline constexpr const char* kViewingChain =
    "FILTER:1\r\nSTART:0\r\nEND:0\r\nFILTER:2\r\nSTART:0\r\nLINEAR:1\r\nEXPONENT:1\r\n"
    "FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\nFILTER:10\r\nSCALE:5000\r\nWINDOW:21\r\n";

}  // namespace benchfiles
