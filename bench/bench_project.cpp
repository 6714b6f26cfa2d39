// Opening (and saving) a project of 200 profiles: every profile's header, markers and
// mapped samples, and for GPS projects its coordinates. Reported with the resident
// memory the open project adds (the samples are mapped, never read at open).

#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/quarvisproject.h"

#include "platform/core/textnumbers.h"
#include "benchfiles.h"
#include "residentmemory.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kProfiles = 200;
constexpr int kPerBaseline = 20;
constexpr int kSamples = 512;
constexpr int kTraces = 400;  // 400 KiB of 16-bit samples per profile

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A survey folder with a baseline project (10 baselines of 20 profiles) and a GPS
// project over the same lines, in a temporary folder that goes when the program ends.
// Files from Windows carry upper-case extensions, which every lookup of ".rd3" or
// ".rad" then finds by listing the folder; lower-case ones are found at once.
class SurveyFolder {
public:
    explicit SurveyFolder(bool upperCase)
    {
        auto ext = [upperCase](const char* lower) { return upperCase ? platform::ToUpperAscii(lower) : std::string(lower); };
        m_dir = benchfiles::MakeTempFolder();
        std::string baseline = platform::Format("VERSION:1\r\nNUMBER_OF_BASELINES:%d\r\n", kProfiles / kPerBaseline);
        std::string gps = platform::Format("VERSION:2\r\nNUMBER_OF_PROFILES:%d\r\n", kProfiles);
        std::string fixes;
        for (int t = 1; t <= kTraces; t += 10)
            fixes += platform::Format("%d\t2024-03-05\t07:08:09\t%-14.11f\tN\t%-14.11f\tE\t12.5 \tM\t0.0\r\n", t,
                                      59.9 + t * 1e-6, 10.7 + t * 1e-6);
        for (int i = 0; i < kProfiles; ++i) {
            const std::string name = platform::Format("LINE%03d", i);
            const std::string base = m_dir + "/" + name;
            WriteText(base + ext(".rad"), platform::Format("SAMPLES:%d\r\nFREQUENCY:1000.000\r\nDISTANCE FLAG:1\r\n"
                                                      "DISTANCE INTERVAL:0.050\r\nLAST TRACE:%d\r\n",
                                                      kSamples, kTraces));
            WriteText(base + ext(".mrk"), "HEADER VERSION:100\r\n10\t20\t1\tpipe\r\n200\t40\t3\tcable\r\n");
            WriteText(base + ext(".cor"), fixes);
            benchfiles::WriteSamples(base + ext(".rd3"), std::uint64_t{kSamples} * kTraces * 2, kSamples, false);
            if (i % kPerBaseline == 0)
                baseline += platform::Format("BASELINE:%d\r\nSTART_X:0.000        \r\nSTART_Y: 0.000        \r\n"
                                             "STOP_X:100.000      \r\nSTOP_Y:0.000        \r\nNUMBER_OF_PROFILES:%d\r\n",
                                             i / kPerBaseline + 1, kPerBaseline);
            // Distances in falling order: every profile added moves to the front.
            baseline += platform::Format("%s\r\nX_LENGTH:1.000        \r\nX_ANGLE:90.000       \r\nX_DIST2BASE:%-13.3f\r\n",
                                         name.c_str(), 100.0 - i % kPerBaseline);
            gps += name + "\r\n";
        }
        WriteText(m_dir + "/BASELINE.QVX", baseline);
        WriteText(m_dir + "/GPS.QVX", gps);
        // A survey folder is older than the session that opens it: date it an hour back.
        const timespec past{std::time(nullptr) - 3600, 0};
        const timespec times[2] = {past, past};
        ::utimensat(AT_FDCWD, m_dir.c_str(), times, 0);
    }
    ~SurveyFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }
    // As if the survey had just been copied in: the folder changed a moment ago.
    void Touch() const
    {
        const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        ::utimensat(AT_FDCWD, m_dir.c_str(), now, 0);
    }

private:
    std::string m_dir;
};

const SurveyFolder& Survey(bool upperCase = true)
{
    static const SurveyFolder windows(true);
    static const SurveyFolder plain(false);
    return upperCase ? windows : plain;
}

void OpenProject(benchmark::State& state, const char* file, bool upperCase = true, bool justWritten = false)
{
    const SurveyFolder& survey = Survey(upperCase);
    const std::string path = survey.Path(file);
    long grown = 0;
    int profiles = 0;
    for (auto _ : state) {
        if (justWritten) {
            state.PauseTiming();
            survey.Touch();
            state.ResumeTiming();
        }
        AppSettings settings;
        KQuarvisProject project(settings);
        const long before = ResidentBytes();
        if (!project.Read(path, platform::MessageBoxReporter())) {
            state.SkipWithError("cannot read the project");
            return;
        }
        grown = std::max(grown, ResidentBytes() - before);
        profiles = 0;
        for (const auto& set : project.m_sets)
            profiles += set->m_matrix.GetCount();
        state.PauseTiming();  // closing 200 mappings is not part of the open
        project.m_sets.clear();
        state.ResumeTiming();
    }
    state.counters["profiles"] = profiles;
    state.counters["rss_growth_KiB"] = static_cast<double>(grown) / 1024;
    state.counters["rss_per_profile_KiB"] = profiles ? static_cast<double>(grown) / 1024 / profiles : 0.0;
}

void BM_OpenProject_Baseline200(benchmark::State& state)
{
    OpenProject(state, "BASELINE.QVX");
}
BENCHMARK(BM_OpenProject_Baseline200)->Unit(benchmark::kMillisecond);

void BM_OpenProject_Baseline200_LowerCaseFiles(benchmark::State& state)
{
    OpenProject(state, "BASELINE.QVX", false);
}
BENCHMARK(BM_OpenProject_Baseline200_LowerCaseFiles)->Unit(benchmark::kMillisecond);

// The survey folder changed less than a second ago, as when a project has just been
// written or copied: the folder's listing may not be taken from earlier reads.
void BM_OpenProject_Baseline200_JustWritten(benchmark::State& state)
{
    OpenProject(state, "BASELINE.QVX", true, true);
}
BENCHMARK(BM_OpenProject_Baseline200_JustWritten)->Unit(benchmark::kMillisecond);

void BM_OpenProject_Gps200(benchmark::State& state)
{
    OpenProject(state, "GPS.QVX");
}
BENCHMARK(BM_OpenProject_Gps200)->Unit(benchmark::kMillisecond);

// Saving rewrites the project file and all 200 marker files.
void BM_SaveProject_Baseline200(benchmark::State& state)
{
    AppSettings settings;
    KQuarvisProject project(settings);
    if (!project.Read(Survey().Path("BASELINE.QVX"), platform::MessageBoxReporter())) {
        state.SkipWithError("cannot read the project");
        return;
    }
    for (auto _ : state) {
        if (!project.Write()) {
            state.SkipWithError("cannot write the project");
            return;
        }
    }
}
BENCHMARK(BM_SaveProject_Baseline200)->Unit(benchmark::kMillisecond);

}  // namespace
