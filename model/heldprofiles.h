#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class KQuarvisProject;

// The files of the profile `name` in `folder` as the disk spells them, found as Windows
// finds them (case aside): header, markers, samples of either width, coordinates and
// the ".srd" side file, those that are there. A folder of such a name is no file.
std::vector<std::string> ProfileFilesIn(const std::string& folder, const std::string& name);

// The profiles a project holds, by name and by file. A project names each profile once:
// another one of a name that differs only in case would share its files in the project
// folder, and one reached through links is the same profile under another name.
class KHeldProfiles {
public:
    // Every profile of every set and channel of `project`, by its line name (a line of
    // channel pairs "LINE01" for "LINE01_1") and by its header, marker and data files.
    explicit KHeldProfiles(const KQuarvisProject& project);

    // True when a profile of `name` (case aside) is held, or one of `files` is the file
    // of a held profile.
    bool Holds(const std::string& name, const std::vector<std::string>& files = {}) const;
    void Add(const std::string& name, const std::vector<std::string>& files = {});

private:
    using FileId = std::pair<std::uint64_t, std::uint64_t>;  // device and inode

    std::vector<std::string> m_names;
    std::vector<FileId> m_files;
};
