#include "projectfiles.h"

#include "pathhelpers.h"
#include "quarvisproject.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"

#include <sys/stat.h>

namespace {

// The extensions of a profile's files: header, samples of either width, markers,
// coordinates and the file that is only copied along.
constexpr const char* kProfileExtensions[] = {".rad", ".rd3", ".rd7", ".mrk", ".cor", ".srd"};

}  // namespace

KProjectFiles::KProjectFiles(const KQuarvisProject& project)
{
    const std::string base = project.GetPathName();
    if (!base.empty()) {
        Add(base + ".qvx");
        Add(KQuarvisProject::FiltersPath(base));
    }
    for (const auto& set : project.m_sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row) {
                if (!profile)
                    continue;
                // A profile's files share its data file's base path; its header and
                // markers name their own files too.
                const std::string profileBase = GetPathWithoutExtension(profile->GetDataPath());
                if (!profileBase.empty())
                    for (const char* ext : kProfileExtensions)
                        Add(profileBase + ext);
                for (const std::string& path : {profile->GetDataPath(), profile->m_header.GetPathName(),
                                                profile->m_markerList.GetPathName()})
                    if (!path.empty())
                        Add(path);
            }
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
