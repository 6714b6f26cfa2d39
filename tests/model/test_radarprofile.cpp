#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "model/profilecopies.h"
#include "model/radarprofile.h"

#include "platform/core/messagebox.h"
#include "platform/core/modalresponder.h"
#include "platform/core/namedlock.h"
#include "testsupport.h"
#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sample value of trace t, sample s: big enough in the 32-bit case to need 32 bits,
// small enough that a float holds every sum the delete-mean filter forms exactly.
int SampleValue(bool data32, int trace, int sample)
{
    return (data32 ? 100000 : 10) * trace + sample + 1;
}

void WriteHeader(const std::string& base, int samples, int lastTrace /* < 0: no line */)
{
    std::string text = "SAMPLES:" + std::to_string(samples) + "\r\nDISTANCE FLAG:1\r\nDISTANCE INTERVAL:0.5\r\n";
    if (lastTrace >= 0)
        text += "LAST TRACE:" + std::to_string(lastTrace) + "\r\n";
    testsupport::WriteFile(base + ".rad", text);
}

// A sample file of `traces` traces (little-endian), values by SampleValue.
void WriteSamples(const std::string& path, bool data32, int traces, int samples)
{
    std::string bytes;
    for (int t = 0; t < traces; ++t)
        for (int s = 0; s < samples; ++s) {
            const auto v = static_cast<std::uint32_t>(SampleValue(data32, t, s));
            for (int b = 0; b < (data32 ? 4 : 2); ++b)
                bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
        }
    testsupport::WriteFile(path, bytes);
}

struct Profile {
    AppSettings settings;
    KBaseLineProfile profile{settings};
};

// A 16- or 32-bit profile of `traces` traces written and loaded in a new folder.
std::string MakeProfile(bool data32, int traces, int samples, int headerTraces)
{
    const std::string base = testsupport::ScratchDir() + "/line01";
    WriteHeader(base, samples, headerTraces);
    WriteSamples(base + (data32 ? ".rd7" : ".rd3"), data32, traces, samples);
    return base;
}

bool LoadProfile(Profile& p, const std::string& base)
{
    return p.profile.FindDataFile(base, true) && p.profile.Load(base, platform::MessageBoxReporter());
}

// Delete-mean over the whole block: the result depends on exactly which traces the
// filter list received.
const char kDeleteMean[] = "FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n";

class FilterListScope {
public:
    explicit FilterListScope(const char* definition)
    {
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", definition);
        loaded = g_filterList.Load(path.c_str());
    }
    ~FilterListScope()
    {
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/empty.fdf", "");
        static_cast<void>(g_filterList.Load(path.c_str()));
    }
    bool loaded = false;
};

// What a window must hold: profile traces where they exist (readable = traces the
// header counts and the file holds), zeros elsewhere; with the delete-mean filter each
// read trace less the mean of the block of read traces.
std::vector<int> ExpectedWindow(bool data32, int readable, int samples, int first, int count, bool filtered)
{
    std::vector<int> out(static_cast<std::size_t>(count) * samples, 0);
    const int lo = std::max(first, 0);
    const int hi = std::min(first + count - 1, readable - 1);
    for (int t = lo; t <= hi; ++t)
        for (int s = 0; s < samples; ++s) {
            int v = SampleValue(data32, t, s);
            if (filtered)  // the mean of consecutive traces lo..hi sits at (lo + hi) / 2
                v = (data32 ? 100000 : 10) * (2 * t - lo - hi) / 2;
            out[static_cast<std::size_t>(t - first) * samples + s] = v;
        }
    return out;
}

std::vector<int> ReadWindow(const KRadarProfile& profile, bool data32, int first, int count, bool filtered,
                            bool* ok = nullptr)
{
    const std::size_t n = static_cast<std::size_t>(count) * profile.m_header.m_samples;
    std::vector<int> out(n);
    bool result;
    if (data32) {
        std::vector<int> raw(n, 0x5A5A5A5A);
        result = profile.GetTraces32(raw.data(), first, count, filtered);
        out.assign(raw.begin(), raw.end());
    } else {
        std::vector<short> raw(n, 0x5A5A);
        result = profile.GetTraces16(raw.data(), first, count, filtered);
        out.assign(raw.begin(), raw.end());
    }
    if (ok)
        *ok = result;
    return out;
}

struct WindowCase {
    const char* name;
    int first;
    int count;
};

// A profile of 120 traces; the last row's window crosses both ends.
const WindowCase kWindows[] = {
    {"before", -10, 5},          {"up to the first trace", -10, 11}, {"across the start", -10, 4000},
    {"inside", 3, 7},            {"whole profile", 0, 120},           {"across the end", 50, 100},
    {"last trace only", 119, 1}, {"after", 200, 10},                  {"right after", 120, 3},
};

TEST(RadarProfileWindows, WindowsBeforeAcrossAndAfterTheProfile)
{
    const int kTraces = 120, kSamples = 4;
    FilterListScope filters(kDeleteMean);
    ASSERT_TRUE(filters.loaded);
    for (const bool data32 : {false, true}) {
        Profile p;
        ASSERT_TRUE(LoadProfile(p, MakeProfile(data32, kTraces, kSamples, kTraces)));
        ASSERT_EQ(data32, p.profile.IsData32());
        for (const bool filtered : {false, true})
            for (const WindowCase& c : kWindows) {
                SCOPED_TRACE(std::string(c.name) + (data32 ? ", 32-bit" : ", 16-bit") +
                             (filtered ? ", filtered" : ""));
                bool ok = false;
                EXPECT_EQ(ExpectedWindow(data32, kTraces, kSamples, c.first, c.count, filtered),
                          ReadWindow(p.profile, data32, c.first, c.count, filtered, &ok));
                EXPECT_TRUE(ok);
            }
    }
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// The header counts 120 traces, the file holds 80 and half of another: the profile has
// the 80 (read and filtered as a block of their own); windows beyond them are zero.
TEST(RadarProfileWindows, TruncatedFileReadsOnlyWhatItHolds)
{
    FilterListScope filters(kDeleteMean);
    for (const bool data32 : {false, true}) {
        SCOPED_TRACE(data32 ? "32-bit" : "16-bit");
        const std::string base = MakeProfile(data32, 80, 4, 120);
        const std::string path = base + (data32 ? ".rd7" : ".rd3");
        std::string bytes = testsupport::ReadFile(path);
        bytes.append(data32 ? 8 : 4, '\x7F');
        testsupport::WriteFile(path, bytes);

        Profile p;
        testsupport::ResetBoxes();
        ASSERT_TRUE(LoadProfile(p, base));
        EXPECT_EQ(80, p.profile.m_header.m_lastTrace);
        EXPECT_EQ(80, p.profile.GetDataTraces());
        // It loads, with one warning that names both files.
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("The header file\n" + p.profile.m_header.GetPathName() + "\nnames 120 traces, but the data file\n" +
                      path + "\nholds 80. Only the traces it holds are shown.",
                  testsupport::Boxes()[0].text);
        EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
        for (const bool filtered : {false, true})
            for (const WindowCase& c : {WindowCase{"across the file end", 50, 100}, WindowCase{"beyond it", 85, 10},
                                        WindowCase{"all", -5, 200}}) {
                SCOPED_TRACE(std::string(c.name) + (filtered ? ", filtered" : ""));
                EXPECT_EQ(ExpectedWindow(data32, 80, 4, c.first, c.count, filtered),
                          ReadWindow(p.profile, data32, c.first, c.count, filtered));
            }
    }
}

// A sample file written with another trace length than its header gives (512 samples
// written, 500 in the header) is no whole number of the header's traces. It opens,
// shown as the header says, and the user is told once, with both files; a header
// without a trace count, or one within what the file holds, alike.
TEST(RadarProfileWindows, FileOfAnotherTraceLengthOpensWithAWarning)
{
    for (const bool data32 : {false, true})
        for (const int headerTraces : {0, 100}) {
            SCOPED_TRACE(std::string(data32 ? "32-bit" : "16-bit") + ", LAST TRACE:" + std::to_string(headerTraces));
            const std::string base = MakeProfile(data32, 100, 512, headerTraces);
            WriteHeader(base, 500, headerTraces);
            const std::string path = base + (data32 ? ".rd7" : ".rd3");
            const int width = data32 ? 4 : 2;
            Profile p;
            testsupport::ResetBoxes();
            ASSERT_TRUE(LoadProfile(p, base));
            EXPECT_EQ(100 * 512 / 500, p.profile.GetDataTraces());
            EXPECT_EQ(headerTraces == 0 ? 102 : 100, p.profile.m_header.m_lastTrace);
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ("The data file\n" + path + "\nholds " + std::to_string(100 * 512 * width) +
                          " bytes, which is not a whole number of traces of 500 samples (" + std::to_string(500 * width) +
                          " bytes each) as the header file\n" + p.profile.m_header.GetPathName() +
                          "\nsays. The traces may be shown sheared.",
                      testsupport::Boxes()[0].text);
            EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
        }
}

// Another program shortens the mapped sample file between two window reads: cut
// short in place (truncate), or written over in place by a shorter copy (cp). The next
// read must not end the process; the traces that are gone read as missing, the profile
// says once which file changed, and a file replaced by a rename keeps its old traces.
TEST(RadarProfileWindows, FileShortenedWhileMappedReadsWhatIsLeft)
{
    FilterListScope filters(kDeleteMean);
    constexpr int kTraces = 64;
    constexpr int kSamples = 512;  // a trace of 16-bit samples fills a quarter of a page
    enum class Change { Truncate, CopyOver, RenameOver };
    struct Case {
        const char* name;
        Change change;
        int cut;   // whole traces the shorter file holds
        int left;  // traces the profile can read afterwards
    };
    const Case cases[] = {
        {"truncated within a trace", Change::Truncate, 20, 20},
        {"truncated to nothing", Change::Truncate, 0, 0},
        {"shorter copy written over it", Change::CopyOver, 7, 7},
        {"shorter file renamed over it", Change::RenameOver, 5, kTraces},
    };
    for (const bool data32 : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (data32 ? ", 32-bit" : ", 16-bit"));
            const std::string base = MakeProfile(data32, kTraces, kSamples, kTraces);
            const std::string path = base + (data32 ? ".rd7" : ".rd3");
            const std::size_t traceBytes = static_cast<std::size_t>(kSamples) * (data32 ? 4 : 2);
            Profile p;
            testsupport::ResetBoxes();
            ASSERT_TRUE(LoadProfile(p, base));
            EXPECT_EQ(ExpectedWindow(data32, kTraces, kSamples, 0, kTraces, false),
                      ReadWindow(p.profile, data32, 0, kTraces, false));

            const std::string shorter = testsupport::ReadFile(path).substr(0, c.cut * traceBytes + 6);
            if (c.change == Change::Truncate) {
                ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(shorter.size())));
            } else if (c.change == Change::CopyOver) {
                const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(static_cast<ssize_t>(shorter.size()), ::write(fd, shorter.data(), shorter.size()));
                ::close(fd);
            } else {
                testsupport::WriteFile(path + ".new", shorter);
                ASSERT_EQ(0, ::rename((path + ".new").c_str(), path.c_str()));
            }

            for (const bool filtered : {false, true}) {
                SCOPED_TRACE(filtered ? "filtered" : "raw");
                EXPECT_EQ(ExpectedWindow(data32, c.left, kSamples, -3, kTraces + 6, filtered),
                          ReadWindow(p.profile, data32, -3, kTraces + 6, filtered));
            }
            EXPECT_EQ(c.left, p.profile.GetDataTraces());
            EXPECT_EQ(kTraces, p.profile.m_header.m_lastTrace);  // the header is not touched
            platform::FileError notice;
            if (c.left == kTraces) {
                EXPECT_FALSE(p.profile.TakeDataFileChange(notice));
            } else {
                ASSERT_TRUE(p.profile.TakeDataFileChange(notice));
                EXPECT_EQ(path, notice.file);
                EXPECT_EQ("The data file\n" + path + "\nwas shortened by another program while it was open: it now holds " +
                              std::to_string(c.left) + " of the 64 traces. The missing traces are shown empty.",
                          notice.message);
                // Told once, however often it is read again.
                ReadWindow(p.profile, data32, 0, kTraces, true);
                EXPECT_FALSE(p.profile.TakeDataFileChange(notice));
            }
            // The filter editor previews what is left.
            EXPECT_EQ(std::min(c.left, 200), p.profile.GetPreviewTraces());
            // The model raises no box of its own.
            EXPECT_TRUE(testsupport::Boxes().empty());
        }
}

// Only the profile's own width is ever read: the other width, a closed profile and a
// profile that never loaded give zeros, not a read through a null pointer.
TEST(RadarProfileWindows, OtherWidthOrNoSamplesGiveZeros)
{
    Profile p16;
    ASSERT_TRUE(LoadProfile(p16, MakeProfile(false, 10, 3, 10)));
    EXPECT_FALSE(p16.profile.IsData32());
    EXPECT_EQ(0, p16.settings.m_bData32);
    bool ok = true;
    EXPECT_EQ(std::vector<int>(15, 0), ReadWindow(p16.profile, true, 0, 5, false, &ok));
    EXPECT_FALSE(ok);
    // The application's width changes under it (another channel row found 32-bit data).
    p16.settings.m_bData32 = 1;
    EXPECT_EQ(ExpectedWindow(false, 10, 3, 0, 5, false), ReadWindow(p16.profile, false, 0, 5, false));
    EXPECT_EQ(std::vector<int>(15, 0), ReadWindow(p16.profile, true, 0, 5, false));

    p16.profile.CloseData();
    EXPECT_FALSE(p16.profile.IsLoaded());
    EXPECT_EQ(10, p16.profile.m_header.m_lastTrace);  // header and markers stay
    EXPECT_EQ(std::vector<int>(15, 0), ReadWindow(p16.profile, false, 0, 5, true, &ok));
    EXPECT_FALSE(ok);

    AppSettings settings;
    KBaseLineProfile never(settings);
    std::vector<short> out(4, 7);
    EXPECT_FALSE(never.GetTraces16(out.data(), 0, 4, false));  // no samples per trace: nothing to fill
    EXPECT_EQ(std::vector<short>(4, 7), out);
    EXPECT_FALSE(never.EditFilters());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// A header without a trace count takes it from the file.
TEST(RadarProfileLoad, TraceCountFromTheFileSize)
{
    const std::string base = testsupport::ScratchDir() + "/LINE01";
    WriteHeader(base, 512, -1);
    testsupport::WriteFile(base + ".rd3", "");
    ASSERT_EQ(0, ::truncate((base + ".rd3").c_str(), 1024000));
    Profile p;
    ASSERT_TRUE(LoadProfile(p, base));
    EXPECT_EQ(1000, p.profile.m_header.m_lastTrace);
    EXPECT_EQ(base + ".rd3", p.profile.GetDataPath());
    EXPECT_NE(nullptr, p.profile.m_pData16);
    EXPECT_EQ(nullptr, p.profile.m_pData32);
}

// Offsets beyond 4 GiB: a sparse sample file of 6 GiB is read at its end.
TEST(RadarProfileLoad, SampleFileBeyondFourGiB)
{
    const int kSamples = 512;
    const std::uint64_t kBytes = 0x180000000ull;
    const int kTraces = static_cast<int>(kBytes / (kSamples * 2));
    const std::string base = testsupport::ScratchDir() + "/big";
    WriteHeader(base, kSamples, -1);
    const std::string path = base + ".rd3";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ::ftruncate(fd, static_cast<off_t>(kBytes)));
    std::vector<short> last(kSamples);
    for (int s = 0; s < kSamples; ++s)
        last[static_cast<std::size_t>(s)] = static_cast<short>(s - 300);
    const auto lastBytes = static_cast<ssize_t>(last.size() * sizeof(short));
    ASSERT_EQ(lastBytes, ::pwrite(fd, last.data(), last.size() * sizeof(short), static_cast<off_t>(kBytes) - lastBytes));
    ::close(fd);

    Profile p;
    ASSERT_TRUE(LoadProfile(p, base));
    EXPECT_EQ(kTraces, p.profile.m_header.m_lastTrace);
    std::vector<short> out(static_cast<std::size_t>(4) * kSamples, 99);
    ASSERT_TRUE(p.profile.GetTraces16(out.data(), kTraces - 2, 4, false));
    std::vector<short> expected(out.size(), 0);
    std::copy(last.begin(), last.end(), expected.begin() + kSamples);
    EXPECT_EQ(expected, out);
    p.profile.CloseData();
    fs::remove(path);
}

struct FindCase {
    const char* name;
    std::vector<const char*> files;
    int profSize;
    bool found;
    int data32After;  // with apply; -1: unchanged
};

TEST(RadarProfileLoad, FindDataFileFollowsProfSize)
{
    const FindCase cases[] = {
        {"no file, autodetect", {}, 0, false, -1},
        {"16-bit, autodetect", {"line01.rd3"}, 0, true, 0},
        {"32-bit, autodetect", {"line01.rd7"}, 0, true, 1},
        {"both, autodetect prefers 32-bit", {"line01.rd3", "line01.rd7"}, 0, true, 1},
        {"16-bit asked, 16-bit there", {"line01.rd3"}, 1, true, 0},
        {"16-bit asked, only 32-bit there", {"line01.rd7"}, 1, false, -1},
        {"16-bit asked, both there", {"line01.rd3", "line01.rd7"}, 1, true, 0},
        {"32-bit asked, only 16-bit there", {"line01.rd3"}, 2, false, -1},
        {"32-bit asked, both there", {"line01.rd3", "line01.rd7"}, 2, true, 1},
        {"upper-case 16-bit name", {"LINE01.RD3"}, 0, true, 0},
        {"upper-case 32-bit name, 32-bit asked", {"LINE01.RD7"}, 2, true, 1},
        {"mixed case, both", {"Line01.Rd3", "LINE01.rd7"}, 1, true, 0},
        {"a folder named like the file", {"line01.rd7/"}, 0, false, -1},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        for (const char* file : c.files) {
            const std::string name = file;
            if (name.back() == '/')
                fs::create_directory(dir + "/" + name);
            else
                testsupport::WriteFile(dir + "/" + name, "12");
        }
        for (const int initial : {0, 1}) {
            AppSettings settings;
            settings.m_nProfSize = c.profSize;
            settings.m_bData32 = initial;
            KBaseLineProfile profile(settings);
            const std::string initialExt = profile.m_strDataExt;
            EXPECT_EQ(initial ? ".rd7" : ".rd3", initialExt);
            EXPECT_EQ(c.found, profile.FindDataFile(dir + "/line01", false));
            EXPECT_EQ(initial, settings.m_bData32);
            EXPECT_EQ(initialExt, profile.m_strDataExt);
            EXPECT_EQ(c.found, profile.FindDataFile(dir + "/line01", true));
            const int expected = c.data32After < 0 ? initial : c.data32After;
            EXPECT_EQ(expected, settings.m_bData32);
            EXPECT_EQ(c.data32After < 0 ? initialExt : std::string(expected ? ".rd7" : ".rd3"), profile.m_strDataExt);
        }
    }
}

struct RefusedCase {
    const char* name;
    const char* header;  // null: no header file
    int sampleBytes;     // -1: no sample file
    // The box's text; null: the header's refusal, for `reason`.
    std::string (*message)(const std::string& base, const std::string& data);
    const char* reason = "";
};

TEST(RadarProfileLoad, RefusedFilesShowWhyAndHoldNoSamples)
{
    const RefusedCase cases[] = {
        {"no header", nullptr, 64, nullptr, "the file cannot be opened"},
        {"zero samples", "SAMPLES:0\r\nLAST TRACE:10\r\n", 64, nullptr,
         "line 1: samples per trace 0 out of range 1 to 65536"},
        {"negative samples", "SAMPLES:-4\r\n", 64, nullptr, "line 1: samples per trace -4 out of range 1 to 65536"},
        {"no samples line", "LAST TRACE:10\r\n", 64, nullptr, "no \"SAMPLES:\" line"},
        {"samples no number", "LAST TRACE:10\r\nSAMPLES:many\r\n", 64, nullptr,
         "line 2: \"SAMPLES:\" is not followed by a number that fits"},
        {"empty sample file", "SAMPLES:4\r\n", 0,
         [](const std::string&, const std::string& data) {
             return "Cannot open data file:\n" + data + "\n" + data + " is empty";
         }},
        {"no sample file", "SAMPLES:4\r\n", -1,
         [](const std::string&, const std::string& data) {
             return "Cannot open data file:\n" + data + "\nNo such file or directory";
         }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        const std::string base = testsupport::ScratchDir() + "/line01";
        if (c.header)
            testsupport::WriteFile(base + ".rad", c.header);
        if (c.sampleBytes >= 0)
            testsupport::WriteFile(base + ".rd3", std::string(static_cast<std::size_t>(c.sampleBytes), '\1'));
        AppSettings settings;
        settings.m_bData32 = 0;
        KBaseLineProfile profile(settings);
        EXPECT_FALSE(profile.Load(base, platform::MessageBoxReporter()));
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ(c.message ? c.message(base, base + ".rd3")
                            : "Cannot read header file:\n" + base + ".rad\n" + c.reason,
                  testsupport::Boxes()[0].text);
        EXPECT_EQ("Error", testsupport::Boxes()[0].caption);
        EXPECT_EQ(platform::MB_ICONERROR, testsupport::Boxes()[0].flags & platform::MB_ICONMASK);
        EXPECT_FALSE(profile.GetError().message.empty());
        EXPECT_FALSE(profile.IsLoaded());
        EXPECT_FALSE(profile.m_mapFile.IsMapped());
        std::vector<short> out(8, 5);
        EXPECT_FALSE(profile.GetTraces16(out.data(), 0, 2, true));
        for (short v : out)
            EXPECT_TRUE(v == 0 || v == 5);  // zeros, or untouched when the header gave no samples
    }
}

// A marker file that cannot be read does not keep the profile from opening: a warning
// names the file and why, once, and the file stays as it is through a save. That holds
// for every reason, not only for a file of too many markers.
TEST(RadarProfileLoad, MarkerFilesThatCannotBeReadAreNamedAndKept)
{
    std::string tooMany = "HEADER VERSION:100\r\n";
    for (std::size_t i = 0; i <= KMarkerList::kMaxMarkers; ++i)
        tooMany += "1\t2\t3\t\r\n";
    const std::string noVersion =
        " does not begin with a \"HEADER VERSION:\" line: it is no marker file this program can read";
    struct Case {
        const char* name;
        std::string markers;
        std::string reason;  // after the file's path
    };
    const Case cases[] = {
        {"too many", tooMany, " holds more than 100000 markers"},
        {"version 102", "HEADER VERSION:102\r\n1\t2\t3\tnewer\r\n",
         " is a marker file of version 102; this program reads versions 100 and 101"},
        {"no header line", "1\t2\t3\tpipe\r\n4\t5\t6\trock\r\n", noVersion},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18), noVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = MakeProfile(false, 3, 4, 3);
        testsupport::WriteFile(base + ".mrk", c.markers);
        Profile p;
        testsupport::ResetBoxes();
        ASSERT_TRUE(LoadProfile(p, base));
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);
        EXPECT_EQ("The markers of this profile are not loaded:\n" + base + ".mrk" + c.reason,
                  testsupport::Boxes()[0].text);
        EXPECT_TRUE(p.profile.m_markerList.m_markers.empty());
        EXPECT_TRUE(p.profile.m_markerList.Save());
        EXPECT_EQ(c.markers, testsupport::ReadFile(base + ".mrk"));
    }
}

// A file shorter than one trace loads with no traces; every window is zero.
TEST(RadarProfileLoad, FileShorterThanOneTrace)
{
    const std::string base = testsupport::ScratchDir() + "/line01";
    WriteHeader(base, 4, -1);
    testsupport::WriteFile(base + ".rd3", "abc");
    Profile p;
    ASSERT_TRUE(LoadProfile(p, base));
    EXPECT_EQ(0, p.profile.m_header.m_lastTrace);
    EXPECT_EQ(std::vector<int>(8, 0), ReadWindow(p.profile, false, 0, 2, true));
}

// A reload after a failure keeps nothing of the old mapping; a reload after a success
// maps afresh.
TEST(RadarProfileLoad, ReloadReplacesOrDropsTheMapping)
{
    Profile p;
    const std::string base = MakeProfile(false, 6, 2, 6);
    ASSERT_TRUE(LoadProfile(p, base));
    ASSERT_TRUE(p.profile.Load(base, platform::MessageBoxReporter()));
    EXPECT_TRUE(p.profile.IsLoaded());
    fs::remove(base + ".rd3");
    EXPECT_FALSE(p.profile.Load(base, platform::MessageBoxReporter()));
    EXPECT_FALSE(p.profile.IsLoaded());
    EXPECT_EQ(std::vector<int>(4, 0), ReadWindow(p.profile, false, 0, 2, false));
}

// Another process holds the data file's lock: Load waits its bounded time, then says so.
TEST(RadarProfileLoad, DataFileInUseByAnotherProcess)
{
    const std::string base = MakeProfile(false, 4, 2, 4);
    const std::string data = base + ".rd3";
    int ready[2], done[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(done));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CMemMapFile file;
        char c = 0;
        if (file.MapFile(data, true, CMemMapFile::kShareRead, false, true, false, 0, 0) && file.Open(0))
            c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(1, ::read(ready[0], &held, 1));
    ASSERT_EQ(1, held);

    const std::uint32_t savedWait = platform::NamedLock::MaxWait();
    platform::NamedLock::SetMaxWait(100);
    Profile p;
    EXPECT_TRUE(p.profile.FindDataFile(base, true));
    EXPECT_FALSE(p.profile.Load(base, platform::MessageBoxReporter()));
    platform::NamedLock::SetMaxWait(savedWait);
    EXPECT_FALSE(p.profile.IsLoaded());
    EXPECT_EQ(nullptr, p.profile.m_pData16);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("The data file is in use by another program:\n" + data, testsupport::Boxes()[0].text);

    const char go = 1;
    (void)!::write(done[1], &go, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);

    // Released: the same profile loads now.
    testsupport::ResetBoxes();
    EXPECT_TRUE(p.profile.Load(base, platform::MessageBoxReporter()));
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// A profile of the base class kind that places no trace.
class PlacelessProfile : public KRadarProfile {
public:
    using KRadarProfile::KRadarProfile;
    double DistanceTo(const point3D&) const override { return 0.0; }
    std::string GetTypeName() const override { return "Placeless"; }
};

TEST(RadarProfileLoad, TracePositionWithoutPointsIsTheOrigin)
{
    AppSettings settings;
    PlacelessProfile profile(settings);
    std::vector<point3D> points(3);
    EXPECT_EQ(0, profile.GetPoints(points, 0, 5));
    const point3D p = profile.GetTracePosition(7);
    EXPECT_EQ(0.0, p.x);
    EXPECT_EQ(0.0, p.y);
    EXPECT_EQ(0.0, p.z);
}

// Answers the Filter Manager in its place, as confirmed or cancelled, and counts it.
class FilterManagerAnswer {
public:
    explicit FilterManagerAnswer(bool confirm)
    {
        platform::SetModalResponder([this, confirm](const platform::ModalRequest& request) {
            if (request.title != "Filter Manager")
                return platform::IDCANCEL;
            ++shown;
            return confirm ? platform::IDOK : platform::IDCANCEL;
        });
    }
    ~FilterManagerAnswer() { platform::SetModalResponder({}); }
    FilterManagerAnswer(const FilterManagerAnswer&) = delete;
    FilterManagerAnswer& operator=(const FilterManagerAnswer&) = delete;
    int shown = 0;
};

TEST(RadarProfileEdit, EditorOpensOverTheFirstTracesOfEitherWidth)
{
    FilterListScope filters(kDeleteMean);
    struct Case {
        bool data32;
        int traces;
        int headerTraces;
        int previewed;
    };
    // The last profile's header counts more traces than its file holds.
    for (const Case c : {Case{false, 50, 50, 50}, Case{true, 5000, 5000, 200}, Case{false, 120, 5000, 120}}) {
        SCOPED_TRACE(std::to_string(c.traces) + " traces");
        Profile p;
        ASSERT_TRUE(LoadProfile(p, MakeProfile(c.data32, c.traces, 2, c.headerTraces)));
        EXPECT_EQ(c.previewed, p.profile.GetPreviewTraces());
        {
            FilterManagerAnswer closer(false);
            EXPECT_FALSE(p.profile.EditFilters());
            EXPECT_EQ(1, closer.shown);
        }
        FilterManagerAnswer closer(true);
        EXPECT_TRUE(p.profile.EditFilters());
        EXPECT_EQ(1, closer.shown);
        EXPECT_EQ(1, g_filterList.GetSize());
    }
}

// Files written into a folder by the tests: name -> bytes.
std::string FileIn(const std::string& dir, const std::string& name)
{
    return testsupport::ReadFile(dir + "/" + name);
}

void WriteSet(const std::string& dir, const std::string& name, const std::string& tag)
{
    for (const char* ext : {".rad", ".cor", ".mrk", ".rd3", ".srd"})
        testsupport::WriteFile(dir + "/" + name + ext, tag + ext);
}

TEST(RadarProfileCopy, CopyFilesCopiesSkipsAndFails)
{
    const std::string source = testsupport::ScratchDir();
    const std::string target = testsupport::ScratchDir();
    WriteSet(source, "line01", "new");
    EXPECT_EQ(0, KRadarProfile::CopyFiles("line01", source + "\\", target, false));
    for (const char* ext : {".rad", ".cor", ".mrk", ".rd3", ".srd"})
        EXPECT_EQ(std::string("new") + ext, FileIn(target, std::string("line01") + ext));
    EXPECT_FALSE(fs::exists(target + "/line01.rd7"));

    // Skip: the target's .rad is there, so nothing at all is copied.
    WriteSet(source, "line01", "newer");
    EXPECT_EQ(1, KRadarProfile::CopyFiles("LINE01", source, target + "/", true));
    EXPECT_EQ("new.rd3", FileIn(target, "line01.rd3"));
    // Without skip an existing target is replaced in place, whatever the case of its name.
    fs::rename(target + "/line01.rd3", target + "/LINE01.RD3");
    EXPECT_EQ(0, KRadarProfile::CopyFiles("line01", source, target, false));
    EXPECT_EQ("newer.rd3", FileIn(target, "LINE01.RD3"));
    EXPECT_FALSE(fs::exists(target + "/line01.rd3"));

    // A header without samples, or samples without a header, is a failed copy.
    const std::string partial = testsupport::ScratchDir();
    testsupport::WriteFile(partial + "/a.rad", "h");
    testsupport::WriteFile(partial + "/b.rd7", "d");
    EXPECT_EQ(2, KRadarProfile::CopyFiles("a", partial, target, false));
    EXPECT_EQ(2, KRadarProfile::CopyFiles("b", partial, target, false));
    EXPECT_EQ(2, KRadarProfile::CopyFiles("missing", partial, target, false));
}

// Copies take their places together: a name that was free when its copy was made and is
// taken by another program's file before then is not replaced, and nothing moves.
TEST(RadarProfileCopy, ANameFreeAtTheCopyIsNotTakenFromAFileThatAppearedSince)
{
    const std::string source = testsupport::ScratchDir();
    const std::string target = testsupport::ScratchDir();
    WriteSet(source, "line01", "new");
    WriteSet(source, "line02", "new");
    WriteSet(target, "line01", "old");
    KProfileCopies copies(target, "Site.qvx");
    ASSERT_EQ(0, copies.CopyFiles("line01", source));
    ASSERT_EQ(0, copies.CopyFiles("line02", source));
    testsupport::WriteFile(target + "/line02.mrk", "theirs");
    std::string why;
    EXPECT_FALSE(copies.Commit(&why));
    EXPECT_EQ("theirs", FileIn(target, "line02.mrk"));
    EXPECT_EQ("old.rd3", FileIn(target, "line01.rd3"));
    EXPECT_FALSE(fs::exists(target + "/line02.rd3"));
}

TEST(RadarProfileCopy, NamesThatAreNotPlainFileNamesAreRefused)
{
    const std::string root = testsupport::ScratchDir();
    const std::string source = root + "/src";
    const std::string target = root + "/dst/inner";
    fs::create_directories(source + "/sub");
    fs::create_directories(target);
    WriteSet(root + "/dst", "victim", "keep");
    WriteSet(source, "..", "evil");
    WriteSet(source + "/sub", "x", "evil");
    for (const char* name : {"../victim", "..", ".", "sub/x", "sub\\x", "", "x\ny", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(2, KRadarProfile::CopyFiles(name, source, target, false));
    }
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_EQ("keep.rd3", FileIn(root + "/dst", "victim.rd3"));
}

// Copies onto the same files, or onto files this program has mapped, never lose data.
TEST(RadarProfileCopy, CopiesOntoThemselvesOrMappedFilesKeepData)
{
    const std::string base = MakeProfile(false, 5, 2, 5);
    const std::string dir = fs::path(base).parent_path().string();
    const std::string before = testsupport::ReadFile(base + ".rd3");
    EXPECT_EQ(2, KRadarProfile::CopyFiles("line01", dir, dir + "/", false));
    EXPECT_EQ(2, KRadarProfile::CopyFiles("LINE01", dir, dir + "/./", false));
    EXPECT_EQ(before, testsupport::ReadFile(base + ".rd3"));

    Profile p;
    ASSERT_TRUE(LoadProfile(p, base));
    EXPECT_FALSE(p.profile.SaveAs(dir + "/"));  // its own folder
    EXPECT_EQ(before, testsupport::ReadFile(base + ".rd3"));

    // New samples copied over the mapped file: the profile still reads its own.
    const std::string other = testsupport::ScratchDir();
    WriteHeader(other + "/line01", 2, 5);
    testsupport::WriteFile(other + "/line01.rd3", std::string(20, '\0'));
    EXPECT_EQ(0, KRadarProfile::CopyFiles("line01", other, dir, false));
    EXPECT_EQ(std::string(20, '\0'), testsupport::ReadFile(base + ".rd3"));
    EXPECT_EQ(ExpectedWindow(false, 5, 2, 0, 5, false), ReadWindow(p.profile, false, 0, 5, false));
}

TEST(RadarProfileCopy, SaveAsCopiesHeaderMarkersAndSamples)
{
    const std::string base = MakeProfile(true, 3, 2, 3);
    testsupport::WriteFile(base + ".mrk", "HEADER VERSION:100\r\n1\t2\t3\tnote\r\n");
    Profile p;
    ASSERT_TRUE(LoadProfile(p, base));
    const std::string target = testsupport::ScratchDir();
    EXPECT_TRUE(p.profile.SaveAs(target + "\\"));
    for (const char* ext : {".rad", ".mrk", ".rd7"})
        EXPECT_EQ(testsupport::ReadFile(base + ext), FileIn(target, std::string("line01") + ext)) << ext;

    // Without a marker file the profile is still saved; into a missing folder it is not.
    fs::remove(base + ".mrk");
    const std::string second = testsupport::ScratchDir();
    EXPECT_TRUE(p.profile.SaveAs(second));
    EXPECT_FALSE(fs::exists(second + "/line01.mrk"));
    EXPECT_FALSE(p.profile.SaveAs(second + "/missing/"));
}

// A copy that fails (the disk fills at the samples) or is stopped takes back the files
// it added; a file it replaced stays replaced, and `created` names nothing of it.
TEST(RadarProfileCopy, AFailedOrStoppedCopyTakesBackWhatItAdded)
{
    const std::string source = testsupport::ScratchDir();
    WriteSet(source, "line01", "new");
    const std::string base = MakeProfile(false, 3, 2, 3);
    testsupport::WriteFile(base + ".mrk", "HEADER VERSION:100\r\n");
    Profile p;
    ASSERT_TRUE(LoadProfile(p, base));
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "disk full");
        const std::string target = testsupport::ScratchDir();
        testsupport::WriteFile(target + "/line01.cor", "old.cor");  // the user agreed to replace it
        platform::SetWriteFaultHook([&](const std::string& path, std::uint64_t) {
            return !stop && path.ends_with(".rd3") ? ENOSPC : 0;
        });
        int pieces = 0;
        platform::CopyProgressScope scope([&](const platform::CopyProgress&) { return !stop || ++pieces < 4; });
        std::vector<std::string> created;
        std::string why;
        EXPECT_EQ(2, KRadarProfile::CopyFiles("line01", source, target, false, &created, &why));
        EXPECT_EQ(stop ? std::string(platform::kCopyCancelled)
                       : "cannot write " + target + "/line01.rd3: No space left on device",
                  why);
        EXPECT_EQ((std::map<std::string, std::string>{{"line01.cor", "new.cor"}}), testsupport::ReadFolder(target));

        const std::string second = testsupport::ScratchDir();
        pieces = 0;
        EXPECT_FALSE(p.profile.SaveAs(second, &created));
        EXPECT_TRUE(fs::is_empty(second));
        EXPECT_TRUE(created.empty());
        platform::SetWriteFaultHook({});
    }
}

}  // namespace
