/*
 * Collects which profiles a project already holds, by name and by the device and inode of their
 * files, so a profile is not taken in twice. The constructor walks every profile of every set and
 * channel and feeds its line name and its header, marker and data paths to Add. Holds then matches
 * a name case aside, or any file that resolves to an identity recorded by Add.
 */
#include "heldprofiles.h"

#include "pathhelpers.h"
#include "quarvisproject.h"

#include "platform/core/pathcase.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

// Every file a profile's copy takes along (KRadarProfile::CopyFiles).
constexpr const char* kProfileExtensions[] = {".rad", ".mrk", ".rd3", ".rd7", ".cor", ".srd"};

}  // namespace

std::vector<std::string> ProfileFilesIn(const std::string& folder, const std::string& name)
{
    // The prefix ends in '/' unless the folder is empty; then the bare name is looked up.
    std::string prefix = platform::NormalizeSeparators(folder);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> files;
    for (const char* extension : kProfileExtensions) {
        const std::string found = platform::FindPathNoCase(prefix + name + extension);
        // FindPathNoCase gives an empty string when nothing matches; a path already found through
        // another extension is listed once.
        if (!found.empty() && !IsExistingFolder(found) &&
            std::find(files.begin(), files.end(), found) == files.end())
            files.push_back(found);
    }
    return files;
}

KHeldProfiles::KHeldProfiles(const KQuarvisProject& project)
{
    const bool channels = project.m_nVersion == 3 || project.m_nVersion == 4;
    for (const auto& set : project.m_sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row) {
                if (!profile)
                    continue;
                std::string name = GetTitleOfPath(profile->GetDataPath());
                // Versions 3 and 4 drop the last two characters, so "LINE01_1" becomes "LINE01"; a
                // name shorter than that becomes empty, and Add then records only its files.
                if (channels)
                    name.resize(name.size() >= 2 ? name.size() - 2 : 0);
                Add(name, {profile->m_header.GetPathName(), profile->m_markerList.GetPathName(),
                           profile->GetDataPath()});
            }
}

bool KHeldProfiles::Holds(const std::string& name, const std::vector<std::string>& files) const
{
    for (const std::string& held : m_names)
        if (platform::EqualsNoCase(held, name))
            return true;
    for (const std::string& path : files) {
        // Files are matched by device and inode, so a link or another spelling of the same file
        // counts as held; a path that cannot be stat'ed matches nothing.
        struct stat st {};
        if (!path.empty() && ::stat(platform::ResolvePathCase(path).c_str(), &st) == 0 &&
            std::find(m_files.begin(), m_files.end(),
                      FileId(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino))) !=
                m_files.end())
            return true;
    }
    return false;
}

void KHeldProfiles::Add(const std::string& name, const std::vector<std::string>& files)
{
    if (!name.empty())
        m_names.push_back(name);
    for (const std::string& path : files) {
        struct stat st {};
        if (!path.empty() && ::stat(platform::ResolvePathCase(path).c_str(), &st) == 0)
            m_files.emplace_back(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
    }
}
