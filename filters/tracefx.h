#pragma once

// The boundary of the filter library: the records that cross it and its seventeen
// exported functions. The program includes only this header.

#include <cstddef>

class CFilter;
class CFilterManager;

#define TRACEFX_API extern "C" __attribute__((visibility("default")))

// Describes one block of traces handed to a filter list. The filters read only
// samples, traces and samplingFrequency; the rest travels with the block.
struct MeasureInfo {
    int samples = 0;                 // samples per trace
    int traces = 0;                  // traces in the block
    double samplingFrequency = 0.0;  // the header's FREQUENCY
    double antennaFrequency = 0.0;
    double antennaSeparation = 0.0;
    double traceInterval = 0.0;      // a time or a distance, as intervalFlag tells
    int intervalFlag = 0;
};
static_assert(sizeof(MeasureInfo) == 48, "MeasureInfo is passed by value across the library boundary");
static_assert(offsetof(MeasureInfo, samplingFrequency) == 8 && offsetof(MeasureInfo, intervalFlag) == 40);

enum FilterParamKind {
    FILTER_PARAM_TEXT = 0,  // accepted by the program; no filter produces it
    FILTER_PARAM_INT = 1,
    FILTER_PARAM_FLOAT = 2,
    FILTER_PARAM_FLAG = 3,  // an int, 0 or 1
    FILTER_PARAM_CHOICE = 4,
};

// Getters return the value in the kind's type; the caller casts `getter` to
// FilterIntGetter (kinds 1 and 3) or FilterFloatGetter (kind 2) before calling it.
typedef void (*FilterGetter)(void);
typedef int (*FilterIntGetter)(CFilter* owner);
typedef float (*FilterFloatGetter)(CFilter* owner);
// Setters take a pointer to an int (kinds 1 and 3) or a float (kind 2) and validate it.
typedef void (*FilterSetter)(CFilter* owner, const void* value);

struct FilterChoiceSet {
    const char* const* names = nullptr;
    int count = 0;
    int* selected = nullptr;  // the filter's member holding the chosen index
};

struct FilterParam {
    CFilter* owner = nullptr;
    const char* label = nullptr;
    int kind = 0;
    void* value = nullptr;  // int*, float* or FilterChoiceSet*; null when the getter supplies it
    FilterGetter getter = nullptr;
    FilterSetter setter = nullptr;
};

struct FilterInfo {
    const char* name = nullptr;
    int* enabled = nullptr;  // the filter's m_bEnabled
    int count = 0;
    FilterParam* params = nullptr;  // owned by the library
};

void InitFilterParam(FilterParam* entry, CFilter* owner, const char* label, int kind, void* value,
                     FilterGetter getter, FilterSetter setter);

typedef CFilterManager* FilterListHandle;
typedef void* FilterWindowHandle;  // a QWidget*, or null for no owner

TRACEFX_API FilterInfo* FilterInfoCreate(void);
TRACEFX_API int FilterInfoDestroy(FilterInfo* info);
TRACEFX_API int FilterListApply(FilterListHandle list, const short* src, short* dst, MeasureInfo info);
TRACEFX_API int FilterListApply32(FilterListHandle list, const int* src, int* dst, MeasureInfo info);
TRACEFX_API FilterListHandle FilterListCreate(void);
TRACEFX_API FilterListHandle FilterListCreateCopy(FilterListHandle source);
TRACEFX_API int FilterListDestroy(FilterListHandle list);
TRACEFX_API int FilterListEdit(FilterListHandle list, FilterWindowHandle parent, short* data, MeasureInfo info);
TRACEFX_API int FilterListEdit32(FilterListHandle list, FilterWindowHandle parent, int* data, MeasureInfo info);
TRACEFX_API int FilterListEditFilter(FilterListHandle list, FilterWindowHandle parent, short* data, MeasureInfo info,
                                     int index);
TRACEFX_API int FilterListEditFilter32(FilterListHandle list, FilterWindowHandle parent, int* data, MeasureInfo info,
                                       int index);
TRACEFX_API int FilterListGetFilter(FilterListHandle list, FilterInfo* info, int index);
TRACEFX_API int FilterListGetSize(FilterListHandle list);
TRACEFX_API int FilterListLoad(FilterListHandle list, const char* path);
TRACEFX_API int FilterListRemoveFilter(FilterListHandle list, int index);
TRACEFX_API int FilterListSave(FilterListHandle list, const char* path);
TRACEFX_API int MeasureInfoLoad(MeasureInfo* info, const char* path);
