#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

class KQuarvisProject;

// The files of a project (KQuarvisProject::GetProjectFiles) as they stand when it is
// made, for many questions at once. Writers of other files (a conversion, an export)
// ask it so that they never write onto the project they came from.
class KProjectFiles {
public:
    explicit KProjectFiles(const KQuarvisProject& project);

    // True when `path` is one of the project's files: the same file on disk, however it
    // is reached (a link, another spelling), or for a file not there, the same name in
    // the same folder with ASCII letters of the name compared without regard to case,
    // as Windows compares them.
    bool Contains(const std::string& path) const;

private:
    void Add(const std::string& path);
    // The folder (as the same folder on disk when it exists) and the name folded to one case.
    static std::pair<std::string, std::string> NameKey(const std::string& path);

    std::set<std::pair<std::uint64_t, std::uint64_t>> m_files;  // device and inode
    std::set<std::pair<std::string, std::string>> m_names;
};
