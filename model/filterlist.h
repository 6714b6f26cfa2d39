#pragma once

#include "filterinfo.h"
#include "filters/tracefx.h"
#include "platform/core/fileerror.h"
#include "platform/core/windowhandle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The program's hold on one filter list of the filter library, through the library's
// exports only, with a description of each of its filters. Results are the exports'
// own (false for a failure and for Cancel); no message is shown here.
class CFilterList {
public:
    CFilterList();
    CFilterList(const CFilterList&) = delete;
    // Takes a copy of the other list. When no copy can be made the list keeps its own
    // filters; assigning a list to itself changes nothing.
    CFilterList& operator=(const CFilterList& other);
    virtual ~CFilterList();

    bool Apply(const short* src, short* dst, const MeasureInfo* info);
    bool Apply32(const int* src, int* dst, const MeasureInfo* info);
    // The Filter Manager over the data, which it only previews; true when confirmed
    // (the descriptions are then rebuilt).
    bool Edit(platform::WindowHandle parent, const short* data, const MeasureInfo* info);
    bool Edit32(platform::WindowHandle parent, const int* data, const MeasureInfo* info);
    // One filter's settings dialog over the data; the descriptions stay as they are.
    bool EditFilter(int index, platform::WindowHandle parent, const short* data, const MeasureInfo* info);
    bool EditFilter32(int index, platform::WindowHandle parent, const int* data, const MeasureInfo* info);

    // The description of filter `index`, or null outside 0 .. GetSize() - 1.
    CFilterInfo* GetAt(int index) const;
    // Reads a filter definition file; the descriptions are rebuilt after a success.
    [[nodiscard]] bool Load(const char* path);
    // Reads a filter definition file of which some entries may not be read: a filter
    // that is not whole (cut off, text where a number belongs), a filter of a type the
    // library does not know, a line that is no setting of its filter, a setting without
    // a number, text that belongs to no filter. The list gets every filter that reads
    // whole, in file order; `leftOut` names each entry left out, in file order (file,
    // the line it starts on, why), and `bytes`, when given, gets what the file holds.
    // False, with GetError() saying why and the list unchanged, when the file cannot be
    // read at all.
    [[nodiscard]] bool LoadWholeFilters(const std::string& path, std::vector<platform::FileError>& leftOut,
                                        std::string* bytes = nullptr);
    // Writes the list; null writes to the file last loaded or saved.
    [[nodiscard]] bool Save(const char* path);
    // The bytes Save writes for the list; none when they cannot be had. The file the
    // list remembers stays as it is.
    std::optional<std::string> GetDefinitionText() const;
    // Why the last Load or Save failed (the library says no more than that it did).
    const platform::FileError& GetError() const { return m_error; }
    int GetSize() const;
    bool RemoveFilter(int index);
    // Rebuilds the descriptions from the library's list.
    void Refresh();

private:
    // Load, and what the library passed over in the file (file, line, why).
    bool LoadNoting(const std::string& path, std::vector<platform::FileError>& passedOver);

    FilterListHandle m_hList = nullptr;
    platform::FileError m_error;
    std::vector<std::unique_ptr<CFilterInfo>> m_infos;
};

// The processing filters of the open project.
extern CFilterList g_filterList;
