// Filter definition files (.fdf, and a project's "filters.dat") through the library's
// exports, as the program meets them: load, describe every filter, save, load the
// saved file again, and run the list over a small block of 16- and 32-bit traces with
// whatever parameters the file gave. Then the same bytes as the "filters.dat" of a
// project of one profile: opened, saved, saved under another name into another folder,
// the list changed, saved with the file kept and saved again.
//
// Invariants: a list the library saved loads again, and saving that list writes the
// same text (read -> write -> read gives the same filters and parameters), and the
// library reads what it wrote whole, passing nothing over; applying a list never fails
// on a sound block. Keep what was not read: a list the user left unchanged is written
// back byte for byte, or not at all, by Save and by Save As; after a change, the file
// is named for the question before it is replaced exactly when opening it told of
// entries left out, and a file kept on that question stays byte for byte.

#include "fuzzsupport.h"

#include "filters/tracefx.h"
#include "model/appsettings.h"
#include "model/filterlist.h"
#include "model/quarvisproject.h"
#include "platform/core/fileerror.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct List {
    FilterListHandle handle = FilterListCreate();
    ~List() { FilterListDestroy(handle); }
};

struct Info {
    FilterInfo* info = FilterInfoCreate();
    ~Info() { FilterInfoDestroy(info); }
};

void Describe(FilterListHandle list)
{
    Info record;
    for (int i = 0; i < FilterListGetSize(list); ++i) {
        FUZZ_CHECK(FilterListGetFilter(list, record.info, i) == 1);
        FUZZ_CHECK(record.info->name && record.info->enabled);
        for (int k = 0; k < record.info->count; ++k) {
            const FilterParam& param = record.info->params[k];
            if (!param.getter)
                continue;
            if (param.kind == FILTER_PARAM_INT || param.kind == FILTER_PARAM_FLAG)
                (void)reinterpret_cast<FilterIntGetter>(param.getter)(param.owner);
            else if (param.kind == FILTER_PARAM_FLOAT)
                (void)reinterpret_cast<FilterFloatGetter>(param.getter)(param.owner);
        }
    }
    FUZZ_CHECK(FilterListGetFilter(list, record.info, FilterListGetSize(list)) == 0);
}

// A block whose samples come from the input, so the filters meet spikes, steps and
// silence; small enough that every list runs in a moment.
std::vector<int> Apply(FilterListHandle list, const std::uint8_t* data, std::size_t size, std::uint8_t shape)
{
    MeasureInfo info;
    info.samples = 1 + shape % 48;
    info.traces = 1 + (shape / 48) % 6;
    info.samplingFrequency = (shape & 1) ? 1.0e9 / (1 + shape) : 0.0;
    const std::size_t n = static_cast<std::size_t>(info.samples) * static_cast<std::size_t>(info.traces);
    std::vector<short> in16(n), out16(n);
    std::vector<int> in32(n), out32(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t a = size ? data[(2 * i) % size] : 0;
        const std::uint8_t b = size ? data[(2 * i + 1) % size] : 0;
        in16[i] = static_cast<short>((a << 8) | b);
        in32[i] = static_cast<int>(static_cast<unsigned>(in16[i]) * 65599u);
    }
    FUZZ_CHECK(FilterListApply(list, in16.data(), out16.data(), info) == 1);
    FUZZ_CHECK(FilterListApply32(list, in32.data(), out32.data(), info) == 1);
    out32.insert(out32.end(), out16.begin(), out16.end());
    return out32;
}

// Counts what a reader tells, of one file or of any.
class Told : public platform::FileErrorReporter {
public:
    explicit Told(std::string file = {}) : m_file(std::move(file)) {}
    void Report(const platform::FileError& error, Kind) override
    {
        if (m_file.empty() || error.file == m_file)
            ++count;
    }
    int count = 0;

private:
    std::string m_file;
};

// A project of one profile in a folder of its own, and an empty folder for Save As.
struct Site {
    std::string folder = fuzzsupport::ScratchDir() + "/site";
    std::string other = fuzzsupport::ScratchDir() + "/other";
    std::string list = folder + "/filters.dat";

    Site()
    {
        std::filesystem::create_directories(folder);
        fuzzsupport::WriteFile("site/site.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0\r\n"
                                                "START_Y: 0\r\nSTOP_X:10\r\nSTOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\nP\r\n"
                                                "X_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n");
        fuzzsupport::WriteFile("site/P.rad", "SAMPLES:4\r\nLAST TRACE:2\r\n");
        fuzzsupport::WriteFile("site/P.rd3", std::string(16, '\1'));
    }
};

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The text as a project's filter list, through open, save, Save As and a change.
void KeepWhatWasNotRead(const std::string& text)
{
    static const Site site;
    std::error_code ec;
    std::filesystem::remove_all(site.other, ec);
    std::filesystem::create_directories(site.other, ec);
    fuzzsupport::WriteFile("site/filters.dat", text);

    AppSettings settings;
    std::string other;
    {
        // A profile's samples are locked while a project holds them: one project at a time.
        KQuarvisProject project(settings);
        Told told(site.list);
        FUZZ_CHECK(project.Read(site.folder + "/site.qvx", told));
        const int kept = g_filterList.GetSize();
        const std::optional<std::string> read = g_filterList.GetDefinitionText();
        FUZZ_CHECK(read.has_value());

        // Saved as it was read: the file as it was, here and in the other folder.
        FUZZ_CHECK(project.Write());
        FUZZ_CHECK(fuzzsupport::ReadFile(site.list) == text);
        FUZZ_CHECK(project.GetUnreadFilterList(project.GetPathName()).empty());
        FUZZ_CHECK(project.SaveAs(site.other + "/copy"));
        const std::string copy = site.other + "/filters.dat";
        FUZZ_CHECK(!Exists(copy) || fuzzsupport::ReadFile(copy) == text);
        FUZZ_CHECK(fuzzsupport::ReadFile(site.list) == text);

        // Changed: named for the question exactly when opening told of what was left
        // out; kept on No; replaced on Yes.
        for (int i = kept - 1; i >= 0; --i)
            FUZZ_CHECK(g_filterList.RemoveFilter(i));
        other = *read == "FILTER:12\r\nLEVEL:7\r\n" ? "FILTER:12\r\nLEVEL:8\r\n" : "FILTER:12\r\nLEVEL:7\r\n";
        FUZZ_CHECK(g_filterList.Load(fuzzsupport::WriteFile("changed.fdf", other).c_str()));
        const bool asked = !project.GetUnreadFilterList(project.GetPathName()).empty();
        FUZZ_CHECK(asked == (told.count > 0));
        FUZZ_CHECK(project.Write(-1, {site.list}));
        FUZZ_CHECK(fuzzsupport::ReadFile(site.list) == text);
        FUZZ_CHECK(project.Write());
        FUZZ_CHECK(fuzzsupport::ReadFile(site.list) == other);
    }
    // What the program wrote it reads whole again.
    Told again(site.list);
    KQuarvisProject reopened(settings);
    FUZZ_CHECK(reopened.Read(site.folder + "/site.qvx", again));
    FUZZ_CHECK(again.count == 0 && g_filterList.GetSize() == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::SilenceMessageBoxes();
    // The program's trial files of filter lists go to the temporary folder: in memory
    // here, as the inputs are, so that a disk's flushes do not set the pace.
    ::setenv("TMPDIR", fuzzsupport::ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    KeepWhatWasNotRead(text);
    const std::string path = fuzzsupport::WriteFile("list.fdf", text);
    List list;
    if (!FilterListLoad(list.handle, path.c_str()))
        return 0;
    Describe(list.handle);

    const std::string saved = fuzzsupport::ScratchDir() + "/saved.fdf";
    FUZZ_CHECK(FilterListSave(list.handle, saved.c_str()) == 1);
    List again;
    {
        Told passedOver;
        const platform::ReportScope scope(passedOver);
        FUZZ_CHECK(FilterListLoad(again.handle, saved.c_str()) == 1);
        FUZZ_CHECK(passedOver.count == 0);
    }
    FUZZ_CHECK(FilterListGetSize(again.handle) == FilterListGetSize(list.handle));
    const std::string resaved = fuzzsupport::ScratchDir() + "/resaved.fdf";
    FUZZ_CHECK(FilterListSave(again.handle, resaved.c_str()) == 1);
    FUZZ_CHECK(fuzzsupport::ReadFile(saved) == fuzzsupport::ReadFile(resaved));

    // Once written, a list reads back as the same filters: the saved list and the list
    // read from its saved text filter alike.
    const std::uint8_t shape = size ? data[size - 1] : 0;
    Apply(list.handle, data, size, shape);
    List third;
    FUZZ_CHECK(FilterListLoad(third.handle, resaved.c_str()) == 1);
    const std::vector<int> expected = Apply(again.handle, data, size, shape);
    const std::vector<int> actual = Apply(third.handle, data, size, shape);
    FUZZ_CHECK(std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(int)) == 0);
    List copy;
    FilterListDestroy(copy.handle);
    copy.handle = FilterListCreateCopy(list.handle);
    FUZZ_CHECK(copy.handle != nullptr);
    FUZZ_CHECK(FilterListGetSize(copy.handle) == FilterListGetSize(list.handle));
    return 0;
}
