// The seventeen exported functions. None lets an exception out: a failure is 0 or null.

#include "filtermanager.h"
#include "keyedvalue.h"
#include "tracefx.h"

#include "platform/core/fileerror.h"
#include "platform/core/textfilestream.h"

#include <memory>
#include <new>

namespace {

// Turns fn's truth into 1 or 0. Any exception from fn, std::bad_alloc included, also becomes 0, so
// nothing escapes through an export.
template <typename Fn>
int Guarded(Fn&& fn)
{
    try {
        return fn() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

TRACEFX_API FilterInfo* FilterInfoCreate(void)
{
    // The nothrow new gives null instead of throwing when memory runs out.
    return new (std::nothrow) FilterInfo();
}

// The params array comes from new[] in PrepareInfo, so it is released with delete[] before the
// record itself. A null record is accepted and still reports 1.
TRACEFX_API int FilterInfoDestroy(FilterInfo* info)
{
    if (info) {
        delete[] info->params;
        delete info;
    }
    return 1;
}

TRACEFX_API int FilterListApply(FilterListHandle list, const short* src, short* dst, MeasureInfo info)
{
    // The MeasureInfo arrives by value, and the list receives the address of this local copy. A
    // null list gives 0.
    return Guarded([&] { return list && list->Apply(src, dst, &info); });
}

TRACEFX_API int FilterListApply32(FilterListHandle list, const int* src, int* dst, MeasureInfo info)
{
    return Guarded([&] { return list && list->Apply32(src, dst, &info); });
}

TRACEFX_API FilterListHandle FilterListCreate(void)
{
    return new (std::nothrow) CFilterManager();
}

// Returns null on any failure.
TRACEFX_API FilterListHandle FilterListCreateCopy(FilterListHandle source)
{
    if (!source)
        return nullptr;
    try {
        // The copy stays owned by the unique_ptr until Assign succeeds, so a failed or throwing
        // Assign frees it. Filters whose class has no factory are left out of the copy.
        auto copy = std::make_unique<CFilterManager>();
        return copy->Assign(*source) ? copy.release() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

TRACEFX_API int FilterListDestroy(FilterListHandle list)
{
    // Deleting a null handle does nothing, so null also returns 1.
    delete list;
    return 1;
}

TRACEFX_API int FilterListEdit(FilterListHandle list, FilterWindowHandle parent, short* data, MeasureInfo info)
{
    // A null data pointer refuses the edit before the list is asked.
    return Guarded([&] { return list && data && list->Edit(parent, data, &info); });
}

TRACEFX_API int FilterListEdit32(FilterListHandle list, FilterWindowHandle parent, int* data, MeasureInfo info)
{
    return Guarded([&] { return list && data && list->Edit32(parent, data, &info); });
}

TRACEFX_API int FilterListEditFilter(FilterListHandle list, FilterWindowHandle parent, short* data, MeasureInfo info,
                                     int index)
{
    return Guarded([&] { return list && data && list->EditFilter(index, parent, data, &info); });
}

TRACEFX_API int FilterListEditFilter32(FilterListHandle list, FilterWindowHandle parent, int* data, MeasureInfo info,
                                       int index)
{
    return Guarded([&] { return list && data && list->EditFilter32(index, parent, data, &info); });
}

TRACEFX_API int FilterListGetFilter(FilterListHandle list, FilterInfo* info, int index)
{
    return Guarded([&] {
        // A null list or record, or an index out of range, leaves filter null, and the call gives
        // 0.
        CFilter* filter = list && info ? list->GetAt(index) : nullptr;
        return filter && filter->GetInfo(info);
    });
}

TRACEFX_API int FilterListGetSize(FilterListHandle list)
{
    return list ? list->GetSize() : 0;
}

TRACEFX_API int FilterListLoad(FilterListHandle list, const char* path)
{
    return Guarded([&] {
        // A failed Load reports no notes.
        if (!list || !list->Load(path))
            return false;
        // What the file holds beyond the filters read goes to the caller's scope, if any.
        if (platform::FileErrorReporter* report = platform::ReportScope::Current())
            for (const platform::FileError& note : list->GetPassedOver())
                report->Warning(note.message, note.file, note.line);
        return true;
    });
}

TRACEFX_API int FilterListRemoveFilter(FilterListHandle list, int index)
{
    return Guarded([&] { return list && list->RemoveAt(index); });
}

TRACEFX_API int FilterListSave(FilterListHandle list, const char* path)
{
    return Guarded([&] { return list && list->Save(path); });
}

TRACEFX_API int MeasureInfoLoad(MeasureInfo* info, const char* path)
{
    // The keys are read in this order. A missing one fails the whole load, but fields already read
    // stay written into *info.
    return Guarded([&] {
        if (!info || !path)
            return false;
        platform::TextFileStream in;
        if (!in.Open(path))
            return false;
        int distanceFlag = 0;
        int timeFlag = 0;
        if (!ReadValue(in, "SAMPLES", &info->samples) || !ReadValue(in, "FREQUENCY", &info->samplingFrequency) ||
            !ReadValue(in, "DISTANCE FLAG", &distanceFlag) || !ReadValue(in, "TIME FLAG", &timeFlag))
            return false;
        // A nonzero distance flag wins over the time flag. When both are 0, intervalFlag and
        // traceInterval keep what the caller had.
        if (distanceFlag != 0) {
            info->intervalFlag = 1;
            if (!ReadValue(in, "DISTANCE INTERVAL", &info->traceInterval))
                return false;
        } else if (timeFlag != 0) {
            info->intervalFlag = 0;
            if (!ReadValue(in, "TIME INTERVAL", &info->traceInterval))
                return false;
        }
        if (!ReadValue(in, "ANTENNA SEPARATION", &info->antennaSeparation) ||
            !ReadValue(in, "LAST TRACE", &info->traces))
            return false;
        // The file gives no antenna frequency, so a successful load always sets it to 0.
        info->antennaFrequency = 0.0;
        return true;
    });
}
