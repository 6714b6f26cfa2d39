#pragma once

#include "platform/core/windowhandle.h"
#include "tracefx.h"

#include <istream>
#include <memory>
#include <ostream>

// Base of every GPR filter: its enabled flag and the operations through which lists,
// the registry, the dialogs and the exports handle a filter without knowing its class.
// Filters are plain values; derived classes add their parameters after m_bEnabled.
class CFilter {
public:
    CFilter() = default;
    CFilter(const CFilter&) = default;
    CFilter& operator=(const CFilter&) = default;
    virtual ~CFilter() = default;

    virtual const char* GetName() const = 0;
    virtual int GetType() const = 0;
    // Reads the parameter lines that Save writes, in the same order.
    virtual bool Load(std::istream& in) = 0;
    virtual bool Save(std::ostream& out) = 0;
    // The modal settings dialog, from the table of editors by GetType; true when the
    // user confirmed it.
    virtual bool Edit(platform::WindowHandle parent);
    // Filters a block of info->traces traces of info->samples floats each. True: the
    // result is in dst; false: the result is what src holds. dst holds nothing on entry.
    virtual bool Apply(const float* src, float* dst, const MeasureInfo* info);
    virtual bool GetInfo(FilterInfo* info) = 0;

    // Every GetInfo begins here: name, enabled pointer and a new array of `count`
    // parameter entries (the array the record held before is released).
    bool PrepareInfo(FilterInfo* info, int count);

    int m_bEnabled = 1;
};

// samples x traces of a block as a count of values; 0 for an empty or invalid block.
std::size_t BlockSize(const MeasureInfo* info);

// A buffer of n floats, zero-filled on request; null when it cannot be had.
std::unique_ptr<float[]> AllocateFloats(std::size_t n, bool zeroed);
