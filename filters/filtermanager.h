#pragma once

#include "filter.h"
#include "platform/core/fileerror.h"
#include "striprunner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFilterFactory;

// An ordered chain of filters: applied to blocks of traces, edited in the Filter
// Manager, stored as a filter definition file (.fdf, and a project's "filters.dat").
class CFilterManager {
public:
    // What one definition file may hold: a real list has a few filters and a few
    // hundred bytes. Save keeps to the same limits.
    static constexpr std::size_t kMaxFilters = 1024;
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

    CFilterManager() = default;
    CFilterManager(const CFilterManager&) = delete;
    CFilterManager& operator=(const CFilterManager&) = delete;
    ~CFilterManager();

    // Deep copy through the factories, remembered path included. False when a copy
    // could not be made; this list is then unchanged.
    bool Assign(const CFilterManager& other);
    void Clear();
    // False, with the list unchanged, when the file cannot be opened or a filter's keys
    // cannot all be read; also, with GetError() saying why, for a file beyond the
    // limits above or one there is no memory for.
    [[nodiscard]] bool Load(const char* path);
    // Writes to `path`, or to the remembered path when it is null; false, with GetError()
    // saying why, when it cannot.
    [[nodiscard]] bool Save(const char* path);
    // Why the last Load or Save failed; after a Load, empty for a file that cannot be
    // opened or a filter that is not whole (the list stays as it was).
    const platform::FileError& GetError() const { return m_error; }
    // What the last Load that succeeded passed over, in file order: each entry it could
    // not read (a filter of an unknown type, a line that is no setting of the filter it
    // follows, a setting without a number, text that belongs to no filter), with its
    // line and why. Blank lines hold nothing and are never named. Empty after a failure.
    const std::vector<platform::FileError>& GetPassedOver() const { return m_passedOver; }
    int Add(CFilter* filter);
    bool RemoveAt(int index);
    bool IsValidIndex(int index) const;
    CFilter* GetAt(int index) const;
    int GetSize() const { return static_cast<int>(m_filters.size()); }

    // Run the enabled filters over a block; false only for a block that cannot be
    // processed (negative or absurd sizes, no memory), with dst untouched.
    bool Apply(const short* src, short* dst, const MeasureInfo* info);
    bool Apply32(const int* src, int* dst, const MeasureInfo* info);

    // The Filter Manager dialog over the data; true on OK, when the list takes the edit.
    bool Edit(platform::WindowHandle parent, short* data, const MeasureInfo* info);
    bool Edit32(platform::WindowHandle parent, int* data, const MeasureInfo* info);
    // One filter's settings dialog, previewing the data as the filters before it leave it.
    bool EditFilter(int index, platform::WindowHandle parent, short* data, const MeasureInfo* info);
    bool EditFilter32(int index, platform::WindowHandle parent, int* data, const MeasureInfo* info);

    // The definition file text of the list, as Save writes it.
    bool Serialize(std::string& text) const;

    static CFilterFactory* FindFactoryByType(int type);
    static CFilterFactory* FindFactoryByClassName(const char* className);
    static CFilter* CloneFilter(const CFilter* filter);

    const std::string& GetFileName() const { return m_fileName; }

private:
    template <typename Sample>
    bool ApplyBlock(const Sample* src, Sample* dst, const MeasureInfo* info);
    template <typename Sample>
    bool EditFilterBlock(int index, platform::WindowHandle parent, const Sample* data, const MeasureInfo* info);
    bool EditList(platform::WindowHandle parent, void* data, bool data32, const MeasureInfo* info);

    std::vector<CFilter*> m_filters;
    std::string m_fileName;  // the file last loaded or saved; empty when none
    platform::FileError m_error;
    std::vector<platform::FileError> m_passedOver;
    StripRunner m_runner;    // applies the chain, keeping its buffers between calls
};

// Library-wide state read by filters and preview controls while a list is applied or
// edited. g_is32bit chooses the full scale (1 for 32-bit data); the preview buffers
// are set only while one filter's settings dialog is open.
extern int g_is32bit;
extern float* g_previewIn;
extern float* g_previewOut;
extern const MeasureInfo* g_previewInfo;

// Longest line of a definition file that is looked at for a "FILTER:" header.
inline constexpr std::size_t kFilterLineMax = 79;
