// Filter definition files (.fdf, and a project's "filters.dat") through the library's
// exports, as the program meets them: load, describe every filter, save, load the
// saved file again, and run the list over a small block of 16- and 32-bit traces with
// whatever parameters the file gave.
//
// Invariants: a list the library saved loads again, and saving that list writes the
// same text (read -> write -> read gives the same filters and parameters); applying a
// list never fails on a sound block.

#include "fuzzsupport.h"

#include "filters/tracefx.h"

#include <cstring>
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::SilenceMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzsupport::WriteFile("list.fdf", text);
    List list;
    if (!FilterListLoad(list.handle, path.c_str()))
        return 0;
    Describe(list.handle);

    const std::string saved = fuzzsupport::ScratchDir() + "/saved.fdf";
    FUZZ_CHECK(FilterListSave(list.handle, saved.c_str()) == 1);
    List again;
    FUZZ_CHECK(FilterListLoad(again.handle, saved.c_str()) == 1);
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
