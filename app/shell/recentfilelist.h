#pragma once

#include <string>
#include <vector>

// The File menu's list of the last projects opened or saved, newest first, kept in the
// settings' section "Recent File List" as "File1" .. "FileN". Every change is stored at
// once, so the list outlives a program that does not reach its exit. Paths are bytes as
// the file system gives them.
class CRecentFileList {
public:
    static constexpr const char* kSection = "Recent File List";

    explicit CRecentFileList(int size);

    // Puts `path` first; an entry naming the same file moves up instead of doubling.
    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const { return static_cast<int>(m_paths.size()); }
    const std::string& operator[](int index) const { return m_paths[static_cast<std::size_t>(index)]; }
    const std::vector<std::string>& GetPaths() const { return m_paths; }

    // The menu text of entry `index`: "&1 " and the path.
    std::string GetMenuText(int index) const;

    void ReadList();
    // False when the settings could not be written.
    bool WriteList() const;

private:
    int m_nSize;
    std::vector<std::string> m_paths;
};
