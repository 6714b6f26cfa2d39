#include "app/shell/recentfilelist.h"

#include "platform/core/settings.h"

#include <filesystem>
#include <system_error>

namespace {

std::string Key(int index)
{
    return "File" + std::to_string(index + 1);
}

// One entry: the same text, or one file on disk while both are there. Not the project
// files' rule (platform::IsSameFile), which takes a missing file for any of its name in
// other letters: an entry is a path as the user opened it, and on this disk a gone
// file's other spelling may be another project, which keeps its own entry.
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

CRecentFileList::CRecentFileList(int size) : m_nSize(size) {}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec)
        absolute = path;
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        if (SameFile(m_paths[i], absolute)) {
            m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    m_paths.insert(m_paths.begin(), absolute);
    if (static_cast<int>(m_paths.size()) > m_nSize)
        m_paths.resize(static_cast<std::size_t>(m_nSize));
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_paths.erase(m_paths.begin() + index);
    WriteList();
}

std::string CRecentFileList::GetMenuText(int index) const
{
    // The path's own '&' would mark a mnemonic.
    std::string text = "&" + std::to_string(index + 1) + " ";
    for (const char c : (*this)[index]) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}

void CRecentFileList::ReadList()
{
    m_paths.clear();
    const platform::Settings store(kSection);
    for (int i = 0; i < m_nSize; ++i) {
        const std::string path = store.GetString(Key(i), "");
        if (!path.empty())
            m_paths.push_back(path);
    }
}

bool CRecentFileList::WriteList() const
{
    platform::Settings store(kSection);
    for (int i = 0; i < m_nSize; ++i) {
        if (i < GetSize())
            store.WriteString(Key(i), (*this)[i]);
        else
            store.Remove(Key(i));
    }
    return store.Flush();
}
