#include "keyvaluefile.h"

#include "platform/core/atomicfile.h"
#include "platform/core/linereader.h"
#include "platform/core/pathcase.h"
#include "platform/core/textfilestream.h"
#include "platform/core/textnumbers.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace {

// Lines beyond this are cut: no file of this kind holds one, and a file without line
// ends must not be read into one string.
constexpr std::size_t kMaxLine = 64 * 1024;
}  // namespace

KKeyValueFile::KKeyValueFile() = default;

KKeyValueFile::KKeyValueFile(const char* fileName)
{
    // A file that cannot be read leaves the list empty; GetError says why.
    static_cast<void>(Load(fileName ? std::string(fileName) : std::string()));
}

bool KKeyValueFile::Load(const std::string& fileName)
{
    Clear();
    m_fileName = fileName;
    m_error.Clear();
    const std::string path = platform::FindPathNoCase(fileName);
    auto refuse = [&](const std::string& why) {
        Clear();
        m_entries.shrink_to_fit();
        m_error = {why, fileName, 0};
        return false;
    };
    // Entries cost far more than their lines: a file that cannot be a project header is
    // refused before it is read, and so is one of more lines than a project has.
    platform::TextFileStream in;
    std::string error;
    if (!in.Open(path, kMaxFileBytes, &error))
        return refuse(path.empty() ? "cannot open " + fileName : error);
    try {
        std::string line;
        while (platform::ReadLine(in, line, kMaxLine) != platform::LineStatus::End) {
            const std::string_view trimmed = platform::TrimBlanks(line);
            if (trimmed.empty() || trimmed.substr(0, 2) == "//")
                continue;
            if (m_entries.size() >= kMaxEntries)
                return refuse(path + " has more than " + std::to_string(kMaxEntries) + " lines");
            KKeyValueEntry entry;
            entry.rawLine = std::string(trimmed);
            const std::size_t colon = trimmed.find(':');
            if (colon != std::string_view::npos) {
                entry.key = std::string(platform::TrimBlanks(trimmed.substr(0, colon)));
                entry.value = std::string(platform::TrimBlanks(trimmed.substr(colon + 1)));
                entry.hasValue = true;
            }
            Append(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory to read " + path);
    }
    if (in.bad())
        return refuse("cannot read " + path);
    return true;
}

bool KKeyValueFile::Save(const char* fileName) const
{
    m_error.Clear();
    const std::string target = fileName ? std::string(fileName) : std::string();
    auto fail = [&](const std::string& why) {
        m_error = {why, target, 0};
        return false;
    };
    // Nothing is written that Load would refuse.
    if (!fileName)
        return fail("the file has no name");
    if (m_entries.size() > kMaxEntries)
        return fail("more than " + std::to_string(kMaxEntries) + " lines");
    std::string text;
    for (const KKeyValueEntry& entry : m_entries) {
        if (entry.hasValue)
            text += entry.key + " : " + entry.value;
        else
            text += entry.rawLine;
        text += "\r\n";
        if (text.size() > kMaxFileBytes)
            return fail("more than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    // A file that begins with the bytes of a byte-order mark is read without them; a
    // blank before them, which Load trims, keeps the first line whole.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.insert(0, 1, ' ');
        if (text.size() > kMaxFileBytes)
            return fail("more than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    std::string error;
    if (!platform::WriteFileAtomically(platform::ResolvePathCase(fileName), text, &error))
        return fail(error.empty() ? "cannot write " + target : error);
    return true;
}

void KKeyValueFile::Add(const std::string& key, const std::string& value)
{
    KKeyValueEntry entry;
    entry.key = key;
    entry.value = value;
    entry.hasValue = true;
    entry.rawLine = key + ":" + value;
    Append(std::move(entry));
}

void KKeyValueFile::AddLine(const std::string& line)
{
    KKeyValueEntry entry;
    entry.rawLine = line;
    Append(std::move(entry));
}

void KKeyValueFile::Clear()
{
    m_entries.clear();
    m_cursor = -1;
}

KKeyValueEntry* KKeyValueFile::Find(const std::string& key, const KKeyValueEntry* start)
{
    std::ptrdiff_t from = 0;
    if (start) {
        from = PositionOf(start);
        if (from < 0)
            return SetCursor(-1);
    }
    for (std::ptrdiff_t i = from; i < static_cast<std::ptrdiff_t>(m_entries.size()); ++i)
        if (m_entries[static_cast<std::size_t>(i)].key == key)
            return SetCursor(i);
    return SetCursor(-1);
}

KKeyValueEntry* KKeyValueFile::Next(const KKeyValueEntry* entry)
{
    const std::ptrdiff_t at = entry ? PositionOf(entry) : m_cursor;
    if (at < 0)
        return SetCursor(-1);
    return SetCursor(at + 1);
}

KKeyValueEntry* KKeyValueFile::First()
{
    return SetCursor(0);
}

std::ptrdiff_t KKeyValueFile::PositionOf(const KKeyValueEntry* entry) const
{
    // An entry's index is its position unless a caller changed it; an entry of
    // another list is simply not found.
    if (!entry)
        return -1;
    if (entry->index >= 0 && static_cast<std::size_t>(entry->index) < m_entries.size() &&
        &m_entries[static_cast<std::size_t>(entry->index)] == entry)
        return entry->index;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (&m_entries[i] == entry)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

KKeyValueEntry* KKeyValueFile::SetCursor(std::ptrdiff_t position)
{
    if (position < 0 || position >= static_cast<std::ptrdiff_t>(m_entries.size())) {
        m_cursor = -1;
        return nullptr;
    }
    m_cursor = position;
    return &m_entries[static_cast<std::size_t>(position)];
}

void KKeyValueFile::Append(KKeyValueEntry entry)
{
    entry.index = static_cast<int>(m_entries.size());
    m_entries.push_back(std::move(entry));
}
