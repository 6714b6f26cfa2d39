// The readers against the files that cost them most.
//
// Time: the project header reader (Add Project) over a block that claims a hundred
// million profiles followed by bare one-letter lines, and over thousands of blocks as
// the merge reads them. Each is reported beside the plain load of the same file as
// key/value lines, measured in the same run: the ratio stays flat as the file grows
// (it grew with the file's size when every line searched the rest of the file).
//
// Memory: the largest file each reader accepts, made of its tiniest lines, with the heap
// memory the reader holds afterwards; what a reader holds is bounded by its limits.
//
// Lines: every line of a large coordinate file read through the text stream the readers
// use, beside the same lines read through a plain file stream in the same run.

#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/keyvaluefile.h"
#include "model/markerlist.h"
#include "model/projectheader.h"

#include "filters/tracefx.h"

#include "platform/core/linereader.h"
#include "platform/core/textfilestream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

std::string TempFile(const std::string& name, const std::string& text)
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarvis-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        static std::string made;
        made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string BareLines(int kib)
{
    std::string text = "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nNUMBER_OF_PROFILES:100000000\r\n";
    for (int i = 0; i < kib * 512; ++i)
        text += "a\n";
    return TempFile("bare" + std::to_string(kib) + ".qvx", text);
}

std::string ManyBlocks(int blocks)
{
    std::string text = "VERSION:3\r\nNUMBER_OF_BASELINES:" + std::to_string(blocks) + "\r\n";
    for (int i = 1; i <= blocks; ++i)
        text += "BASELINE:" + std::to_string(i) + "\r\nNUMBER_OF_PROFILES:2147483647\r\nL\r\nX_ANGLE:90\r\n";
    return TempFile("blocks" + std::to_string(blocks) + ".qvx", text);
}

// Baseline: the file loaded as key/value lines, nothing searched.
void BM_KeyValueLoadBareLines(benchmark::State& state)
{
    const std::string path = BareLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KKeyValueFile file;
        benchmark::DoNotOptimize(file.Load(path));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KeyValueLoadBareLines)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ProjectHeaderBareLines(benchmark::State& state)
{
    const std::string path = BareLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KProjectHeader header(path.c_str());
        benchmark::DoNotOptimize(header.ReadBaseline(1));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProjectHeaderBareLines)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_KeyValueLoadManyBlocks(benchmark::State& state)
{
    const std::string path = ManyBlocks(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KKeyValueFile file;
        benchmark::DoNotOptimize(file.Load(path));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KeyValueLoadManyBlocks)->RangeMultiplier(2)->Range(2500, 20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Every block read, as the merge of channel pairs reads them.
void BM_ProjectHeaderManyBlocks(benchmark::State& state)
{
    const std::string path = ManyBlocks(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KProjectHeader header(path.c_str());
        for (int b = 1; b <= header.GetBaselineCount(); ++b)
            benchmark::DoNotOptimize(header.ReadBaseline(b));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProjectHeaderManyBlocks)->RangeMultiplier(2)->Range(2500, 20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Bytes of heap in use: what the readers hold, whatever the process held before.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ReportHeld(benchmark::State& state, std::size_t before, std::size_t fileBytes)
{
    const std::size_t now = HeapInUse();
    const double held = now > before ? static_cast<double>(now - before) : 0.0;
    state.counters["file_MB"] = static_cast<double>(fileBytes) / (1024.0 * 1024.0);
    state.counters["held_MB"] = held / (1024.0 * 1024.0);
}

void BM_LargestMarkerFile(benchmark::State& state)
{
    std::string text = "HEADER VERSION:100\n";
    for (std::size_t i = 0; i < KMarkerList::kMaxMarkers; ++i)
        text += "0\t0\t0\t\n";
    const std::string path = TempFile("LINE.mrk", text);
    const std::string base = path.substr(0, path.size() - 4);
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        KMarkerList list;
        benchmark::DoNotOptimize(list.Load(base));
        ReportHeld(state, before, text.size());
    }
}
BENCHMARK(BM_LargestMarkerFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargestCoordinateFile(benchmark::State& state)
{
    std::string text;
    for (std::size_t i = 0; i < KGPSProfile::kMaxCoordinates; ++i)
        text += "\t\t\t\t\t\t\n";
    const std::string path = TempFile("LINE.cor", text);
    const std::string base = path.substr(0, path.size() - 4);
    AppSettings settings;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        KGPSProfile profile(settings);
        benchmark::DoNotOptimize(profile.ReadCoordinates(base));
        ReportHeld(state, before, text.size());
    }
}
BENCHMARK(BM_LargestCoordinateFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargestKeyValueFile(benchmark::State& state)
{
    std::string text;
    for (std::size_t i = 0; i < KKeyValueFile::kMaxEntries; ++i)
        text += "a\n";
    const std::string path = TempFile("lines.qvx", text);
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        KKeyValueFile file;
        benchmark::DoNotOptimize(file.Load(path));
        ReportHeld(state, before, text.size());
    }
}
BENCHMARK(BM_LargestKeyValueFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargestFilterDefinitionFile(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 1024; ++i)
        text += "FILTER:12\nLEVEL:1\n";
    const std::string path = TempFile("list.fdf", text);
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        FilterListHandle list = FilterListCreate();
        benchmark::DoNotOptimize(FilterListLoad(list, path.c_str()));
        ReportHeld(state, before, text.size());
        FilterListDestroy(list);
    }
}
BENCHMARK(BM_LargestFilterDefinitionFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// A coordinate file of a million fixes (76 MB), CR LF line ends as the program writes them.
const std::string& MillionFixes()
{
    static const std::string path = [] {
        std::string text;
        text.reserve(77u * 1000 * 1000);
        for (int i = 1; i <= 1000 * 1000; ++i)
            text += std::to_string(i) + "\t52.123456789012\t13.123456789012\t34.567000000000\t12:34:56.000\tA\t1\r\n";
        return TempFile("million.cor", text);
    }();
    return path;
}

template <class Stream>
void ReadEveryLine(benchmark::State& state, Stream& in, const std::string& path)
{
    std::string line;
    std::size_t lines = 0;
    in.open(path);
    while (platform::ReadLine(in, line, 4096) != platform::LineStatus::End)
        ++lines;
    benchmark::DoNotOptimize(lines);
    if (lines != 1000 * 1000)
        state.SkipWithError("not every line was read");
}

struct PlainStream : std::ifstream {
    void open(const std::string& path) { std::ifstream::open(path, std::ios::binary); }
};
struct TextStream : platform::TextFileStream {
    void open(const std::string& path) { Open(path); }
};

void BM_ReadLinesPlainStream(benchmark::State& state)
{
    const std::string& path = MillionFixes();
    for (auto _ : state) {
        PlainStream in;
        ReadEveryLine(state, in, path);
    }
}
BENCHMARK(BM_ReadLinesPlainStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLinesTextFileStream(benchmark::State& state)
{
    const std::string& path = MillionFixes();
    for (auto _ : state) {
        TextStream in;
        ReadEveryLine(state, in, path);
    }
}
BENCHMARK(BM_ReadLinesTextFileStream)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
