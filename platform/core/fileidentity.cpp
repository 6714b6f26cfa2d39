/*
 * Builds the identity that IsSameFile, IsSameFolder and FileIdentitySet compare. Each path is
 * first respelled as the disk spells it, then kept two ways: as a device and inode pair when it
 * exists, and as a folder key with an upper-cased name. Two identities compare by inode when both
 * exist and by name key otherwise. FileIdentitySet indexes the same two keys, so Contains needs
 * one set lookup and one map lookup.
 */
#include "fileidentity.h"

#include "pathcase.h"
#include "textnumbers.h"

#include <sys/stat.h>

namespace platform {
namespace {

// The folder as the folder it is on disk, or by its text (with '/' at its end) when
// there is none.
std::string FolderKey(const std::string& folder)
{
    struct stat st {};
    // An empty folder stands for the current one, so "a.c" and "./a.c" reach the same device and
    // inode.
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) == 0)
        return Format("%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
    // The added '/' makes "src" and "src/" one key when neither exists.
    return folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

}  // namespace

FileIdentity::FileIdentity(std::string_view path)
{
    if (path.empty())
        return;
    const std::string resolved = ResolvePathCase(path);
    struct stat st {};
    if (::stat(resolved.c_str(), &st) == 0) {
        m_exists = true;
        m_inode = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    const std::size_t slash = resolved.find_last_of('/');
    // The folder keeps its slash: "dir/file.c" gives folder "dir/" and name "file.c", so the name
    // key is "FILE.C".
    const std::string folder = slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    // A path ending in '/' has no name and can match only by inode.
    if (!name.empty())
        m_name = {FolderKey(folder), ToUpperAscii(name)};
}

bool FileIdentity::IsSameFile(const FileIdentity& other) const
{
    if (m_exists && other.m_exists)
        return m_inode == other.m_inode;
    // An identity without a name never matches by name, not even another without one.
    return !m_name.second.empty() && m_name == other.m_name;
}

bool IsSameFile(std::string_view a, std::string_view b)
{
    return FileIdentity(a).IsSameFile(FileIdentity(b));
}

bool IsSameFolder(std::string_view a, std::string_view b)
{
    return FolderKey(ResolvePathCase(a)) == FolderKey(ResolvePathCase(b));
}

void FileIdentitySet::Add(std::string_view path)
{
    const FileIdentity file(path);
    if (file.m_exists)
        m_inodes.insert(file.m_inode);
    if (!file.m_name.second.empty())
        m_names[file.m_name] |= !file.m_exists;
}

bool FileIdentitySet::Contains(std::string_view path) const
{
    const FileIdentity file(path);
    if (file.m_exists && m_inodes.count(file.m_inode) > 0)
        return true;
    const auto named = file.m_name.second.empty() ? m_names.end() : m_names.find(file.m_name);
    // An existing file is another than an existing one of its name: only a missing one
    // stands for it.
    return named != m_names.end() && (!file.m_exists || named->second);
}

}  // namespace platform
