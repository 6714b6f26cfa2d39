#include "filterlist.h"

#include "platform/core/atomicfile.h"
#include "platform/core/readablefile.h"
#include "platform/core/textfilestream.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <unistd.h>

CFilterList g_filterList;

CFilterList::CFilterList() : m_hList(FilterListCreate())
{
}

CFilterList::~CFilterList()
{
    if (m_hList)
        FilterListDestroy(m_hList);
}

CFilterList& CFilterList::operator=(const CFilterList& other)
{
    if (&other == this)
        return *this;
    // The copy first: a list is never left without filters because a copy failed.
    const FilterListHandle copy = FilterListCreateCopy(other.m_hList);
    if (!copy)
        return *this;
    if (m_hList)
        FilterListDestroy(m_hList);
    m_hList = copy;
    Refresh();
    return *this;
}

bool CFilterList::Apply(const short* src, short* dst, const MeasureInfo* info)
{
    return info && FilterListApply(m_hList, src, dst, *info) != 0;
}

bool CFilterList::Apply32(const int* src, int* dst, const MeasureInfo* info)
{
    return info && FilterListApply32(m_hList, src, dst, *info) != 0;
}

// The edit exports take writable data only for the shape of their interface; the
// library previews it and never writes to it, so mapped read-only samples can be passed.
bool CFilterList::Edit(platform::WindowHandle parent, const short* data, const MeasureInfo* info)
{
    if (!info || FilterListEdit(m_hList, parent, const_cast<short*>(data), *info) == 0)
        return false;
    Refresh();
    return true;
}

bool CFilterList::Edit32(platform::WindowHandle parent, const int* data, const MeasureInfo* info)
{
    if (!info || FilterListEdit32(m_hList, parent, const_cast<int*>(data), *info) == 0)
        return false;
    Refresh();
    return true;
}

bool CFilterList::EditFilter(int index, platform::WindowHandle parent, const short* data, const MeasureInfo* info)
{
    return info && FilterListEditFilter(m_hList, parent, const_cast<short*>(data), *info, index) != 0;
}

bool CFilterList::EditFilter32(int index, platform::WindowHandle parent, const int* data, const MeasureInfo* info)
{
    return info && FilterListEditFilter32(m_hList, parent, const_cast<int*>(data), *info, index) != 0;
}

CFilterInfo* CFilterList::GetAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_infos.size())
        return nullptr;
    return m_infos[static_cast<std::size_t>(index)].get();
}

bool CFilterList::Load(const char* path)
{
    m_error.Clear();
    if (FilterListLoad(m_hList, path) == 0) {
        m_error = {"cannot read the filter list", path ? path : "", 0};
        return false;
    }
    Refresh();
    return true;
}

bool CFilterList::Save(const char* path)
{
    m_error.Clear();
    if (FilterListSave(m_hList, path) != 0)
        return true;
    m_error = {"cannot write the filter list", path ? path : "", 0};
    // The library says no more than that it failed: a trial write beside the file, which
    // is dropped, gives the system's reason (no access, a full disk).
    if (path) {
        platform::ReplacementFile trial(path);
        const char block[4096] = {};
        if (!trial.Write(block, sizeof block) && !trial.Error().empty())
            m_error.message = trial.Error();
    }
    return false;
}

namespace {

// What the library reads of a definition file at most; a larger one it refuses whole.
constexpr std::uintmax_t kMaxFilterFileBytes = 1024 * 1024;
// The longest line the library looks at for a "FILTER:" header.
constexpr std::size_t kFilterHeaderMax = 79;
// Entries tried one by one at most: a real list has a few, the library keeps 1024.
constexpr std::size_t kMaxTrialEntries = 4096;

// A line the library takes as the start of a filter: "FILTER:" and a number.
bool IsFilterHeader(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    int type = 0;
    return line.size() <= kFilterHeaderMax && line.substr(0, 7) == "FILTER:" &&
           platform::ParseInt(line.substr(7), type) > 0;
}

// A private folder for the trial files the library reads entries from, removed with
// what it holds when it goes.
class TrialFolder {
public:
    TrialFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "quarvis-filters-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~TrialFolder()
    {
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }
    TrialFolder(const TrialFolder&) = delete;
    TrialFolder& operator=(const TrialFolder&) = delete;

    // The text as a file the library can read; empty when it cannot be written.
    std::string Write(const std::string& text) const
    {
        if (m_folder.empty())
            return {};
        const std::string path = Path();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        return out ? path : std::string();
    }
    // What the file the library wrote holds; none when it cannot be read.
    std::optional<std::string> Read() const
    {
        std::ifstream in;
        if (m_folder.empty() || !platform::OpenRegularFile(in, Path()))
            return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return std::nullopt;
        return text;
    }
    // Where the library reads and writes the trial file.
    std::string Path() const { return m_folder.empty() ? std::string() : m_folder + "/filters.dat"; }

private:
    std::string m_folder;
};

}  // namespace

std::optional<std::string> CFilterList::GetDefinitionText() const
{
    // The library writes its lists only to files. A copy writes the trial file, so
    // that this list goes on naming the file it was loaded from or saved to.
    const FilterListHandle copy = FilterListCreateCopy(m_hList);
    if (!copy)
        return std::nullopt;
    TrialFolder trial;
    const bool written = !trial.Path().empty() && FilterListSave(copy, trial.Path().c_str()) != 0;
    FilterListDestroy(copy);
    return written ? trial.Read() : std::nullopt;
}

namespace {

// Keeps what a load through the library tells the scope it runs in.
class PassedOverNotes : public platform::FileErrorReporter {
public:
    void Report(const platform::FileError& error, Kind) override { notes.push_back(error); }
    std::vector<platform::FileError> notes;
};

}  // namespace

bool CFilterList::LoadNoting(const std::string& path, std::vector<platform::FileError>& passedOver)
{
    PassedOverNotes heard;
    const platform::ReportScope scope(heard);
    if (!Load(path.c_str()))
        return false;
    passedOver = std::move(heard.notes);
    return true;
}

bool CFilterList::LoadWholeFilters(const std::string& path, std::vector<platform::FileError>& leftOut,
                                   std::string* bytes)
{
    leftOut.clear();
    m_error.Clear();
    auto refuse = [&](const std::string& why) {
        m_error = {why.empty() ? "the filter list cannot be read" : why, path, 0};
        return false;
    };
    std::string why = platform::WhyNotReadableFile(path);
    if (!why.empty())
        return refuse(why);
    std::ifstream in;
    if (!platform::OpenRegularFile(in, path, kMaxFilterFileBytes, &why))
        return refuse(why);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return refuse({});

    std::vector<platform::FileError> notes;
    if (LoadNoting(path, notes)) {
        for (platform::FileError& note : notes)
            note.file = path;
        leftOut = std::move(notes);
        if (bytes)
            *bytes = raw;
        return true;
    }

    // Entries are found in the text as the library reads it (no byte-order mark, a CR
    // alone read as a line end), so their lines are the file's lines.
    std::stringbuf rawBuffer(raw);
    platform::TextStreamBuffer textBuffer(&rawBuffer);
    const std::string text((std::istreambuf_iterator<char>(&textBuffer)), std::istreambuf_iterator<char>());

    // The library takes a file whole or not at all; each entry (a "FILTER:" line up to
    // the next one) is tried alone, and those that do not read whole are left out as
    // blank lines, so that the rest reads with the lines of the file.
    struct Entry {
        std::size_t begin;
        int line;
        std::string header;
    };
    std::vector<Entry> entries;
    int lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        ++lineNumber;
        const std::string_view line(text.data() + pos, end - pos);
        if (IsFilterHeader(line)) {
            std::string header(line);
            while (!header.empty() && (header.back() == '\r' || header.back() == '\n'))
                header.pop_back();
            entries.push_back({pos, lineNumber, header});
        }
        pos = end;
    }
    if (entries.size() > kMaxTrialEntries)
        return refuse("the file holds more than " + std::to_string(kMaxTrialEntries) + " filter entries");
    TrialFolder trials;
    std::string whole = text.substr(0, entries.empty() ? text.size() : entries.front().begin);
    std::vector<platform::FileError> notWhole;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t end = i + 1 < entries.size() ? entries[i + 1].begin : text.size();
        const std::string entry = text.substr(entries[i].begin, end - entries[i].begin);
        const std::string trial = trials.Write(entry);
        if (trial.empty())
            return refuse({});
        CFilterList alone;
        if (alone.Load(trial.c_str())) {
            whole += entry;
            continue;
        }
        whole.append(static_cast<std::size_t>(std::count(entry.begin(), entry.end(), '\n')), '\n');
        notWhole.push_back({platform::Format("filter %d of the list (%s) is not whole: its settings are cut off or "
                                             "not numbers",
                                             static_cast<int>(i + 1), entries[i].header.c_str()),
                            path, entries[i].line});
    }
    const std::string trial = trials.Write(whole);
    if (trial.empty() || !LoadNoting(trial, notes))
        return refuse({});
    for (platform::FileError& note : notes)
        note.file = path;
    std::merge(notWhole.begin(), notWhole.end(), notes.begin(), notes.end(), std::back_inserter(leftOut),
               [](const platform::FileError& a, const platform::FileError& b) { return a.line < b.line; });
    if (bytes)
        *bytes = raw;
    return true;
}

int CFilterList::GetSize() const
{
    return FilterListGetSize(m_hList);
}

bool CFilterList::RemoveFilter(int index)
{
    const std::size_t before = m_infos.size();
    if (FilterListRemoveFilter(m_hList, index) == 0)
        return false;
    // Descriptions match filters one to one unless a filter could not describe itself;
    // then only a rebuild says which description belongs to which filter.
    if (before == static_cast<std::size_t>(GetSize()) + 1 && index >= 0 && static_cast<std::size_t>(index) < before)
        m_infos.erase(m_infos.begin() + index);
    else
        Refresh();
    return true;
}

void CFilterList::Refresh()
{
    FilterInfo* record = FilterInfoCreate();
    m_infos.clear();
    if (!record)
        return;
    const int size = GetSize();
    for (int i = 0; i < size; ++i) {
        if (FilterListGetFilter(m_hList, record, i) == 0)
            continue;
        auto info = std::make_unique<CFilterInfo>();
        info->SetFromDescription(record);
        m_infos.push_back(std::move(info));
    }
    FilterInfoDestroy(record);
}
