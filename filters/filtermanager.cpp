/*
 * Owns an ordered list of filters and moves it between files, the exports and the editors. Load
 * reads a definition file line by line. Each FILTER: header whose type has a factory creates a
 * filter that reads its own lines, while PassedOverLines counts lines and notes what was skipped.
 * Save writes the same format in one text and writes it atomically. Apply hands blocks to the
 * runner. EditFilter converts the block to floats, runs the earlier filters over it and publishes
 * the result through the g_preview globals for the dialog, and PreviewScope clears them
 * afterwards.
 */
#include "filtermanager.h"

#include "filterfactory.h"
#include "filtereditors.h"
#include "keyedvalue.h"
#include "platform/core/atomicfile.h"
#include "platform/core/linereader.h"
#include "platform/core/textfilestream.h"
#include "platform/core/textnumbers.h"
#include "sampleconvert.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <system_error>

// Set by every Apply and EditFilter call before any early return: 1 for int samples, 0 for short.
int g_is32bit = 0;
// These point at PreviewScope's buffers only while a filter's Edit runs; otherwise they are null.
float* g_previewIn = nullptr;
float* g_previewOut = nullptr;
const MeasureInfo* g_previewInfo = nullptr;

namespace {

// A block's size as a count of values, or false when the sizes cannot describe a block.
bool CheckedBlockSize(const MeasureInfo* info, std::size_t& n)
{
    // Negative samples are refused. Zero samples or traces give n = 0, which callers treat as an
    // empty block.
    if (!info || info->samples < 0)
        return false;
    n = BlockSize(info);
    return true;
}

// "FILTER:" and a decimal number, blanks allowed before it, anything allowed after it.
bool ParseFilterHeader(const std::string& line, int& type)
{
    static constexpr char kHeader[] = "FILTER:";
    // sizeof kHeader - 1 is 7, the header without its terminating null. A shorter line compares
    // unequal.
    if (line.compare(0, sizeof kHeader - 1, kHeader) != 0)
        return false;
    return platform::ParseInt(std::string_view(line).substr(sizeof kHeader - 1), type) > 0;
}

// A line as a note quotes it: printable, and short enough for a message box.
std::string Shown(std::string_view line)
{
    constexpr std::size_t kMost = 40;
    line = platform::TrimBlanks(line);
    std::string shown;
    // Characters outside 0x20..0x7E become '?', whether char is signed or not. A 50-character line
    // shows its first 40 followed by "...".
    for (std::size_t i = 0; i < line.size() && i < kMost; ++i)
        shown += line[i] >= 0x20 && line[i] < 0x7F ? line[i] : '?';
    if (line.size() > kMost)
        shown += "...";
    return shown;
}

// A line that reads as a setting: a name of printable characters, starting with a
// letter, and a colon.
bool LooksLikeSetting(std::string_view line)
{
    const std::size_t colon = line.find(':');
    // A colon at 0 leaves an empty name. A colon at or past kFilterLineMax is also refused.
    if (colon == std::string_view::npos || colon == 0 || colon >= kFilterLineMax)
        return false;
    const char first = line[0];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
        return false;
    for (std::size_t i = 1; i < colon; ++i)
        if (line[i] < 0x20 || line[i] >= 0x7F)
            return false;
    return true;
}

// Keeps count of the lines of a definition file as the list reader and ReadValue read
// them, and notes each entry that the load passes over, under the line it starts on.
class PassedOverLines : public KeyedLineListener {
public:
    // A line the list reader took as the header of a filter it knows.
    void KnownFilter(const char* name)
    {
        // Each callback counts its line before noting anything, so a note carries the 1-based
        // number of the line it concerns.
        ++m_line;
        m_filter = name ? name : "";
        m_inFilter = true;
        m_inUnknown = false;
        m_inText = false;
    }
    // A header of a filter type no factory has: the lines up to the next header are
    // its settings, passed over with it.
    void UnknownFilter(const std::string& header)
    {
        ++m_line;
        Note("a filter of a type this program does not know (" + Shown(header) + ")");
        // Silences PassOver until the next header clears m_inUnknown, so an unknown filter's
        // settings give no further notes.
        m_inUnknown = true;
        m_inFilter = false;
        m_inText = false;
    }
    // A line the list reader passed over.
    void Stray(const std::string& text)
    {
        ++m_line;
        PassOver(text);
    }
    void OnKeyedLine(const std::string& text, KeyedLine what) override
    {
        ++m_line;
        switch (what) {
        case KeyedLine::Taken:
            m_inText = false;
            break;
        case KeyedLine::NoNumber:
            // The line counts as a setting of the current filter but had no number to read.
            Note("a setting of the filter \"" + m_filter + "\" without a number (" + Shown(text) + ")");
            m_inText = false;
            break;
        case KeyedLine::PassedOver:
            PassOver(text);
            break;
        }
    }
    std::vector<platform::FileError> Take() { return std::move(m_notes); }

private:
    void PassOver(const std::string& text)
    {
        // Blank lines are never noted.
        if (platform::TrimBlanks(text).empty() || m_inUnknown)
            return;
        // Inside a known filter, a line shaped like "Name:" gets its own note. It also ends any
        // run of text, so the next stray text starts a new entry.
        if (m_inFilter && LooksLikeSetting(text)) {
            Note("a line that is not read as a setting of the filter \"" + m_filter + "\" (" + Shown(text) + ")");
            m_inText = false;
            return;
        }
        // A run of other text is one entry.
        if (!m_inText)
            Note("text that belongs to no filter");
        m_inText = true;
    }
    // The file stays empty here; Load fills in the path once the read has succeeded.
    void Note(const std::string& why) { m_notes.push_back({why, {}, m_line}); }

    int m_line = 0;
    std::string m_filter;     // the name of the filter whose lines are being read
    bool m_inFilter = false;  // after the header of a known filter
    bool m_inUnknown = false; // after the header of an unknown one
    bool m_inText = false;    // within a run of text that belongs to no filter
    std::vector<platform::FileError> m_notes;
};

// Clears the preview globals however the edit ends.
struct PreviewScope {
    std::unique_ptr<float[]> in;
    std::unique_ptr<float[]> out;
    ~PreviewScope()
    {
        // Runs on every exit from EditFilterBlock, including exceptions from Edit. The members'
        // buffers are freed after this body, so the globals are already null by then.
        g_previewIn = nullptr;
        g_previewOut = nullptr;
        g_previewInfo = nullptr;
    }
};

}  // namespace

CFilterManager::~CFilterManager()
{
    Clear();
}

bool CFilterManager::Assign(const CFilterManager& other)
{
    if (&other == this)
        return true;
    // The copies are collected apart and swapped in only once all have succeeded, so running out
    // of memory leaves this list as it was.
    std::vector<CFilter*> copies;
    copies.reserve(other.m_filters.size());
    for (const CFilter* filter : other.m_filters) {
        CFilterFactory* factory = FindFactoryByClassName(RuntimeClassName(*filter));
        if (!factory)
            continue;  // as in Save: a class without a factory cannot be copied
        CFilter* copy = factory->Clone(filter);
        if (!copy) {
            for (CFilter* made : copies)
                delete made;
            return false;
        }
        copies.push_back(copy);
    }
    Clear();
    m_filters.swap(copies);
    m_fileName = other.m_fileName;
    return true;
}

void CFilterManager::Clear()
{
    for (CFilter* filter : m_filters)
        delete filter;
    m_filters.clear();
}

bool CFilterManager::Load(const char* path)
{
    // The error and the notes are reset on every call, including one with a null path.
    m_error.Clear();
    m_passedOver.clear();
    if (!path)
        return false;
    platform::TextFileStream in;
    std::string error;
    if (!in.Open(path, 0, &error))
        return false;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // If the size cannot be had, ec is set, the limit check is skipped and the file is read
    // anyway.
    if (!ec && size > kMaxFileBytes) {
        m_error = {std::string(path) + " is too large for a filter definition file (" + std::to_string(size) +
                       " bytes, at most " + std::to_string(kMaxFileBytes) + ")",
                   path, 0};
        return false;
    }
    // Filters are read into this local list and swapped in only on success. On any failure the
    // current list stays, and the destructor of loaded deletes the partial result.
    CFilterManager loaded;
    PassedOverLines passedOver;
    ListenToKeyedLines(in, &passedOver);
    try {
        std::string line;
        for (;;) {
            const platform::LineStatus status = platform::ReadLine(in, line, kFilterLineMax);
            if (status == platform::LineStatus::End)
                break;
            int type = 0;
            // Over-long lines, stray lines and unknown filter types are passed over.
            if (status == platform::LineStatus::TooLong || !ParseFilterHeader(line, type)) {
                passedOver.Stray(line);
                continue;
            }
            CFilterFactory* factory = FindFactoryByType(type);
            if (!factory) {
                passedOver.UnknownFilter(line);
                continue;
            }
            // With kMaxFilters filters already read, the next known header fails the whole load.
            if (loaded.m_filters.size() >= kMaxFilters) {
                m_error = {std::string(path) + " holds more than " + std::to_string(kMaxFilters) + " filters", path, 0};
                return false;
            }
            // The unique_ptr releases the filter only after its Load succeeds, so a filter that
            // fails to read is deleted.
            std::unique_ptr<CFilter> filter(factory->Create());
            if (!filter)
                return false;
            passedOver.KnownFilter(filter->GetName());
            if (!filter->Load(in))
                return false;
            loaded.m_filters.push_back(filter.release());
        }
        // Notes are kept only for a file read to its end; every failed path leaves them cleared.
        m_passedOver = passedOver.Take();
        for (platform::FileError& note : m_passedOver)
            note.file = path;
    } catch (const std::bad_alloc&) {
        m_error = {std::string("not enough memory to read ") + path, path, 0};
        m_passedOver.clear();
        return false;
    }
    m_filters.swap(loaded.m_filters);
    m_fileName = path;
    return true;
}

bool CFilterManager::Serialize(std::string& text) const
{
    // Nothing is written that Load would refuse.
    if (m_filters.size() > kMaxFilters)
        return false;
    std::ostringstream out;
    // The classic locale keeps the decimal point of the numbers the filters write independent of
    // the global locale.
    out.imbue(std::locale::classic());
    for (CFilter* filter : m_filters) {
        const CFilterFactory* factory = FindFactoryByClassName(RuntimeClassName(*filter));
        if (!factory)
            continue;  // a class the registry does not know cannot be read back
        // The header is the form ParseFilterHeader reads, with "\r\n" line ends.
        out << "FILTER:" << std::to_string(factory->GetType()) << "\r\n";
        if (!filter->Save(out))
            return false;
    }
    text = out.str();
    // A text longer than kMaxFileBytes is refused, because Load would reject that file.
    return text.size() <= kMaxFileBytes;
}

bool CFilterManager::Save(const char* path)
{
    m_error.Clear();
    // A null path means the list's own file name. Without one, the save fails.
    const std::string target = path ? std::string(path) : m_fileName;
    if (target.empty()) {
        m_error.message = "the filter list has no file";
        return false;
    }
    std::string text;
    if (!Serialize(text)) {
        m_error = {"the filter list cannot be written as a definition file", target, 0};
        return false;
    }
    std::string error;
    if (!platform::WriteFileAtomically(target, text, &error)) {
        m_error = {error, target, 0};
        return false;
    }
    // The name is remembered only after the write has succeeded.
    m_fileName = target;
    return true;
}

int CFilterManager::Add(CFilter* filter)
{
    // The list takes ownership; the result is the new filter's index.
    m_filters.push_back(filter);
    return GetSize() - 1;
}

bool CFilterManager::RemoveAt(int index)
{
    if (!IsValidIndex(index))
        return false;
    delete m_filters[static_cast<std::size_t>(index)];
    m_filters.erase(m_filters.begin() + index);
    return true;
}

bool CFilterManager::IsValidIndex(int index) const
{
    return index >= 0 && index < GetSize();
}

CFilter* CFilterManager::GetAt(int index) const
{
    return IsValidIndex(index) ? m_filters[static_cast<std::size_t>(index)] : nullptr;
}

template <typename Sample>
bool CFilterManager::ApplyBlock(const Sample* src, Sample* dst, const MeasureInfo* info)
{
    g_is32bit = sizeof(Sample) == sizeof(int) ? 1 : 0;
    // With info present and no traces, nothing is written and the call succeeds. A null info fails
    // in CheckedBlockSize.
    if (info && info->traces <= 0)
        return true;
    std::size_t n = 0;
    if (!CheckedBlockSize(info, n) || !src || !dst)
        return false;
    // Zero samples give n = 0, so the call succeeds without writing.
    if (n == 0)
        return true;
    // An empty list copies the samples through unchanged.
    if (m_filters.empty()) {
        std::memcpy(dst, src, n * sizeof(Sample));
        return true;
    }
    return m_runner.Run(m_filters, src, dst, *info);
}

bool CFilterManager::Apply(const short* src, short* dst, const MeasureInfo* info)
{
    return ApplyBlock(src, dst, info);
}

bool CFilterManager::Apply32(const int* src, int* dst, const MeasureInfo* info)
{
    return ApplyBlock(src, dst, info);
}

bool CFilterManager::EditList(platform::WindowHandle parent, void* data, bool data32, const MeasureInfo* info)
{
    // The dialog edits a copy. Only OK swaps it in; the old filters then go to working, whose
    // destructor deletes them.
    CFilterManager working;
    if (!working.Assign(*this))
        return false;
    if (!RunFilterListEditor(working, parent, data, data32, info))
        return false;
    m_filters.swap(working.m_filters);
    m_fileName = working.m_fileName;
    return true;
}

bool CFilterManager::Edit(platform::WindowHandle parent, short* data, const MeasureInfo* info)
{
    return EditList(parent, data, false, info);
}

bool CFilterManager::Edit32(platform::WindowHandle parent, int* data, const MeasureInfo* info)
{
    return EditList(parent, data, true, info);
}

template <typename Sample>
bool CFilterManager::EditFilterBlock(int index, platform::WindowHandle parent, const Sample* data,
                                     const MeasureInfo* info)
{
    g_is32bit = sizeof(Sample) == sizeof(int) ? 1 : 0;
    // With no traces, the call succeeds without opening the editor.
    if (info && info->traces < 1)
        return true;
    if (!IsValidIndex(index))
        return false;
    std::size_t n = 0;
    if (!CheckedBlockSize(info, n) || !data)
        return false;
    PreviewScope scope;
    scope.in = AllocateFloats(n, true);
    scope.out = AllocateFloats(n, true);
    if (!scope.in || !scope.out)
        return false;
    tracefx::ToFloats(data, scope.in.get(), n);
    // Runs the enabled filters before the edited one. Each that reports its result in out is
    // swapped in, so in always holds the latest result. For index 2 the preview is what filters 0
    // and 1 produce.
    for (int i = 0; i < index; ++i) {
        CFilter* filter = m_filters[static_cast<std::size_t>(i)];
        if (filter->m_bEnabled && filter->Apply(scope.in.get(), scope.out.get(), info))
            scope.in.swap(scope.out);
    }
    // The published buffers belong to scope and stay valid until this function returns.
    g_previewIn = scope.in.get();
    g_previewOut = scope.out.get();
    g_previewInfo = info;
    return m_filters[static_cast<std::size_t>(index)]->Edit(parent);
}

bool CFilterManager::EditFilter(int index, platform::WindowHandle parent, short* data, const MeasureInfo* info)
{
    return EditFilterBlock<short>(index, parent, data, info);
}

bool CFilterManager::EditFilter32(int index, platform::WindowHandle parent, int* data, const MeasureInfo* info)
{
    return EditFilterBlock<int>(index, parent, data, info);
}

CFilterFactory* CFilterManager::FindFactoryByType(int type)
{
    // Linear search; the first factory with the type wins.
    for (CFilterFactory* factory : FilterFactories())
        if (factory->GetType() == type)
            return factory;
    return nullptr;
}

CFilterFactory* CFilterManager::FindFactoryByClassName(const char* className)
{
    if (!className)
        return nullptr;
    // Compared by the typeid name string that RuntimeClassName gives for a filter object.
    for (CFilterFactory* factory : FilterFactories())
        if (std::strcmp(factory->GetClassName(), className) == 0)
            return factory;
    return nullptr;
}

CFilter* CFilterManager::CloneFilter(const CFilter* filter)
{
    if (!filter)
        return nullptr;
    CFilterFactory* factory = FindFactoryByClassName(RuntimeClassName(*filter));
    // Null for a null filter or a class with no factory.
    return factory ? factory->Clone(filter) : nullptr;
}
