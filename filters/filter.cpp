/*
 * Holds the behaviour every filter shares unless it overrides it, plus two helpers for the float
 * blocks. BlockSize and AllocateFloats size and allocate the buffers that the list and the preview
 * use. CFilter::Edit runs the editor registered for the filter's type, or shows a message box when
 * there is none. The default Apply passes the block through unchanged. PrepareInfo and
 * InitFilterParam fill the FilterInfo records that GetInfo hands out.
 */
#include "filter.h"

#include "filtereditors.h"
#include "platform/core/messagebox.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

std::size_t BlockSize(const MeasureInfo* info)
{
    if (!info || info->samples <= 0 || info->traces <= 0)
        return 0;
    return static_cast<std::size_t>(info->samples) * static_cast<std::size_t>(info->traces);
}

std::unique_ptr<float[]> AllocateFloats(std::size_t n, bool zeroed)
{
    // Refuses any count whose byte size would exceed the largest ptrdiff_t, so n * sizeof(float)
    // cannot overflow. The nothrow new then gives null rather than throwing.
    if (n > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(float))
        return nullptr;
    return std::unique_ptr<float[]>(zeroed ? new (std::nothrow) float[n]() : new (std::nothrow) float[n]);
}

bool CFilter::Edit(platform::WindowHandle parent)
{
    if (const FilterEditFunction edit = FindFilterEditFunction(GetType()))
        return RunFilterEditor(edit, *this, parent);
    platform::MessageBox("Editing of this filter is not yet implemented", "Not implemented", platform::MB_OK, parent);
    return false;
}

bool CFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    const std::size_t n = BlockSize(info);
    if (n > 0)
        std::memcpy(dst, src, n * sizeof(float));
    return true;
}

bool CFilter::PrepareInfo(FilterInfo* info, int count)
{
    info->name = GetName();
    info->enabled = &m_bEnabled;
    // The earlier array is released and count set to 0 before the new allocation, so a throwing
    // new[] leaves no dangling pointer. A negative count allocates an empty array.
    delete[] info->params;
    info->params = nullptr;
    info->count = 0;
    info->params = new FilterParam[count > 0 ? count : 0]();
    info->count = count;
    return true;
}

void InitFilterParam(FilterParam* entry, CFilter* owner, const char* label, int kind, void* value,
                     FilterGetter getter, FilterSetter setter)
{
    entry->owner = owner;
    entry->label = label;
    entry->kind = kind;
    entry->value = value;
    entry->getter = getter;
    entry->setter = setter;
}
