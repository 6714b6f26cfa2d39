#include "projectfiles.h"

#include "pathhelpers.h"
#include "quarvisproject.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"

#include <sys/stat.h>

KProjectFiles::KProjectFiles(const KQuarvisProject& project)
{
    for (const std::string& path : project.GetProjectFiles())
        Add(path);
}

std::pair<std::string, std::string> KProjectFiles::NameKey(const std::string& path)
{
    const std::string resolved = platform::ResolvePathCase(path);
    const std::string folder = GetFolderOfPath(resolved);
    const std::string name = GetNameExtOfPath(resolved);
    struct stat st {};
    const std::string where = ::stat(folder.c_str(), &st) == 0
                                  ? platform::Format("%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                                                     static_cast<unsigned long long>(st.st_ino))
                                  : folder;
    return {where, platform::ToUpperAscii(name)};
}

void KProjectFiles::Add(const std::string& path)
{
    struct stat st {};
    if (::stat(platform::ResolvePathCase(path).c_str(), &st) == 0)
        m_files.emplace(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
    m_names.insert(NameKey(path));
}

bool KProjectFiles::Contains(const std::string& path) const
{
    if (path.empty())
        return false;
    struct stat st {};
    if (::stat(platform::ResolvePathCase(path).c_str(), &st) == 0 &&
        m_files.count({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}) > 0)
        return true;
    return m_names.count(NameKey(path)) > 0;
}
