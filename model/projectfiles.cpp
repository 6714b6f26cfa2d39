/*
 * Gathers the files of a project and the profile names it uses. The constructor fills both lists
 * from the project's files and its profiles' data paths. Holds then reports whether a name,
 * matched without regard to case, or any of the given files is already taken. Add records what a
 * new profile brings. ProfileFilesIn finds the existing files of one profile name in a folder,
 * whatever the case of their names on disk.
 */
#include "projectfiles.h"

#include "pathhelpers.h"
#include "quarvisproject.h"
#include "radarprofile.h"

#include "platform/core/pathcase.h"

#include <algorithm>

std::vector<std::string> ProfileFilesIn(const std::string& folder, const std::string& name)
{
    std::string prefix = platform::NormalizeSeparators(folder);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> files;
    // Each known extension is tried with a case-insensitive lookup; folders, and two extensions
    // resolving to one path, are left out.
    for (const char* extension : KRadarProfile::kFileExtensions) {
        const std::string found = platform::FindPathNoCase(prefix + name + extension);
        if (!found.empty() && !IsExistingFolder(found) &&
            std::find(files.begin(), files.end(), found) == files.end())
            files.push_back(found);
    }
    return files;
}

KProjectFiles::KProjectFiles(const KQuarvisProject& project)
{
    for (const std::string& path : project.GetProjectFiles())
        m_files.Add(path);
    // For project versions 3 and 4 the last two characters of each data file title are dropped
    // before the name is kept; a shorter title becomes empty and is not kept. Repeated names are
    // kept more than once.
    const bool channels = project.m_nVersion == 3 || project.m_nVersion == 4;
    for (const auto& set : project.m_sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row) {
                if (!profile)
                    continue;
                std::string name = GetTitleOfPath(profile->GetDataPath());
                if (channels)
                    name.resize(name.size() >= 2 ? name.size() - 2 : 0);
                if (!name.empty())
                    m_names.push_back(name);
            }
}

bool KProjectFiles::Contains(const std::string& path) const
{
    return m_files.Contains(path);
}

bool KProjectFiles::Holds(const std::string& name, const std::vector<std::string>& files, std::string* heldAs) const
{
    if (heldAs)
        heldAs->clear();
    for (const std::string& held : m_names)
        if (platform::EqualsNoCase(held, name)) {
            if (heldAs)
                *heldAs = held;
            return true;
        }
    // Without a name match, any given file already in the project counts as held, and heldAs then
    // stays empty.
    return std::any_of(files.begin(), files.end(), [this](const std::string& path) { return Contains(path); });
}

void KProjectFiles::Add(const std::string& name, const std::vector<std::string>& files)
{
    if (!name.empty())
        m_names.push_back(name);
    for (const std::string& path : files)
        m_files.Add(path);
}
