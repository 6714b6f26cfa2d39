#pragma once

#include "platformapi.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

// Whether two paths name one file: the one rule every "is that this file" question of the
// program follows. Projects come from Windows, where a name in a folder names one file
// whatever the case of its letters, and reach their files here through links and other
// spellings; yet this disk may hold two files whose names differ only in case.
//
// Two paths name the same file when both exist and are one file on disk (device and
// inode; links and other spellings lead there); when either does not exist, when they
// name the same folder (as the same folder on disk where it exists) and the same name
// with ASCII letters compared without regard to case, as Windows compares them. Every
// path is first spelled as the disk spells it (ResolvePathCase).
namespace platform {

class PLATFORM_API FileIdentity {
public:
    explicit FileIdentity(std::string_view path);

    bool Exists() const { return m_exists; }
    bool IsSameFile(const FileIdentity& other) const;

private:
    friend class FileIdentitySet;
    using Inode = std::pair<std::uint64_t, std::uint64_t>;  // device and inode
    using NameKey = std::pair<std::string, std::string>;    // folder and name upper-cased

    bool m_exists = false;
    Inode m_inode;
    NameKey m_name;
};

PLATFORM_API bool IsSameFile(std::string_view a, std::string_view b);
// The same folder however it is spelled (links, case, "..", a trailing separator);
// folders that do not exist compare by their text.
PLATFORM_API bool IsSameFolder(std::string_view a, std::string_view b);

// Many files, asked about at once: Contains(path) is IsSameFile against each file added,
// without going through them one by one.
class PLATFORM_API FileIdentitySet {
public:
    void Add(std::string_view path);
    bool Contains(std::string_view path) const;

private:
    std::set<FileIdentity::Inode> m_inodes;
    // Each name added, and whether a file added under it was missing (a missing one
    // stands for every file of its name).
    std::map<FileIdentity::NameKey, bool> m_names;
};

}  // namespace platform
