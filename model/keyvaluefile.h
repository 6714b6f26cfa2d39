#pragma once

#include "platform/core/fileerror.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One line of a KKeyValueFile.
struct KKeyValueEntry {
    std::string key;       // text before the first ':', trimmed; empty without ':'
    std::string value;     // text after the first ':', trimmed
    bool hasValue = false; // the line held a ':'
    std::string rawLine;   // the whole line, trimmed
    int index = 0;         // position in the file's entry list
};

// A whole text file as a list of "key : value" lines, searched by key.
class KKeyValueFile {
public:
    // A project file of thousands of profiles stays far below these: a few hundred
    // kilobytes, some ten thousand lines.
    static constexpr std::uintmax_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxEntries = 256 * 1024;

    KKeyValueFile();
    explicit KKeyValueFile(const char* fileName);

    // Comment lines ("//") and blank lines are not kept. False, with GetError()
    // saying why and no entries, when the file cannot be opened or read, is larger than
    // kMaxFileBytes, has more than kMaxEntries lines, or needs more memory than there is.
    [[nodiscard]] bool Load(const std::string& fileName);
    // Writes every entry as one line, "key : value" or the raw line, each ended by
    // CR LF; an existing file is replaced only once the whole text is written. False
    // when that fails.
    [[nodiscard]] bool Save(const char* fileName) const;
    // Why the last Load or Save failed; empty after a success.
    const platform::FileError& GetError() const { return m_error; }

    void Add(const std::string& key, const std::string& value);
    void AddLine(const std::string& line);
    void Clear();

    // The first entry whose key equals `key` exactly, searching from `start` itself
    // (or from the first entry when it is null). Sets the cursor; null when none.
    KKeyValueEntry* Find(const std::string& key, const KKeyValueEntry* start = nullptr);
    // The entry after `entry`, or after the cursor when it is null; null past the
    // last, or when there is neither an entry nor a cursor. Sets the cursor.
    KKeyValueEntry* Next(const KKeyValueEntry* entry = nullptr);
    // The first entry, or null for an empty list. Sets the cursor.
    KKeyValueEntry* First();

    const std::vector<KKeyValueEntry>& Entries() const { return m_entries; }
    const std::string& FileName() const { return m_fileName; }

private:
    // Position of `entry` in m_entries, or -1 when it is not one of them.
    std::ptrdiff_t PositionOf(const KKeyValueEntry* entry) const;
    KKeyValueEntry* SetCursor(std::ptrdiff_t position);
    void Append(KKeyValueEntry entry);

    std::vector<KKeyValueEntry> m_entries;
    // A position rather than a pointer: appending and copying must not leave it
    // pointing into freed storage. -1 for none.
    std::ptrdiff_t m_cursor = -1;
    std::string m_fileName;
    mutable platform::FileError m_error;  // a failed Save, which changes nothing else, sets it too
};
