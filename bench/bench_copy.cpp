// Cancel near the end of a copy of a 2 GiB sample file: the copy stops and its unfinished
// file goes again, piece by piece, with a pause for the windows between the pieces (where
// the progress dialog processes its events). Reported: the longest time the windows wait
// after Cancel (from Cancel to the first pause, between pauses, from the last pause to the
// end), the pauses, and the whole removal; beside it, what removing such a file at once
// costs, the wait there was before.

#include "benchfiles.h"

#include "platform/core/copyfile.h"
#include "platform/core/fileremoval.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kBytes = std::uint64_t{2} << 30;

struct Folders {
    std::string source = benchfiles::MakeTempFolder();
    std::string target = benchfiles::MakeTempFolder();
    std::string file = source + "/LINE01.RD3";
    Folders() { benchfiles::WriteSamples(file, kBytes, 512, false); }
    ~Folders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(source, ignored);
        std::filesystem::remove_all(target, ignored);
    }
};

Folders& Files()
{
    static Folders folders;
    return folders;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Cancel at 90 %: the time from Cancel to the end of the copy's call is the iteration's.
void BM_CancelledCopyRemovesItsFileInPieces(benchmark::State& state)
{
    Folders& files = Files();
    const std::string target = files.target + "/LINE01.RD3";
    double longest = 0.0, removal = 0.0;
    int pauses = 0;
    for (auto _ : state) {
        std::vector<Clock::time_point> marks;
        platform::RemovalPauseScope pause([&] { marks.push_back(Clock::now()); });
        const bool copied = platform::CopyFile(files.file, target, false, nullptr, [&](const platform::CopyProgress& p) {
            if (p.copied * 10 < p.size * 9)
                return true;
            marks.push_back(Clock::now());  // Cancel
            return false;
        });
        const Clock::time_point end = Clock::now();
        if (copied || marks.empty() || std::filesystem::exists(target)) {
            state.SkipWithError("the copy did not stop or left its file");
            return;
        }
        marks.push_back(end);
        double worst = 0.0;
        for (std::size_t i = 1; i < marks.size(); ++i)
            worst = std::max(worst, Milliseconds(marks[i] - marks[i - 1]));
        longest = std::max(longest, worst);
        removal = Milliseconds(end - marks.front());
        pauses = static_cast<int>(marks.size()) - 2;
        state.SetIterationTime(removal / 1000.0);
    }
    state.counters["longest_wait_ms"] = longest;
    state.counters["pauses"] = pauses;
    state.counters["removal_ms"] = removal;
}
BENCHMARK(BM_CancelledCopyRemovesItsFileInPieces)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same 90 % of the file, written as the copy writes it, removed at once.
void BM_RemovingTheFileAtOnce(benchmark::State& state)
{
    Folders& files = Files();
    const std::string target = files.target + "/LINE01.RD3";
    double longest = 0.0;
    for (auto _ : state) {
        // A whole copy, as the copy writes it, cut to the 90 % a cancelled one leaves.
        if (!platform::CopyFile(files.file, target, false)) {
            state.SkipWithError("cannot copy");
            return;
        }
        if (::truncate(target.c_str(), static_cast<off_t>(kBytes / 10 * 9)) != 0) {
            state.SkipWithError("cannot cut the copy");
            return;
        }
        const Clock::time_point start = Clock::now();
        ::unlink(target.c_str());
        const double ms = Milliseconds(Clock::now() - start);
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["longest_wait_ms"] = longest;
}
BENCHMARK(BM_RemovingTheFileAtOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
