#pragma once

#include "platform/core/fileidentity.h"

#include <string>
#include <vector>

class KQuarvisProject;

// The files of the profile `name` in `folder` as the disk spells them, found as Windows
// finds them (case aside): each of KRadarProfile::kFileExtensions that is there. A
// folder of such a name is no file.
std::vector<std::string> ProfileFilesIn(const std::string& folder, const std::string& name);

// The files and the profiles of a project as they stand when it is made, for many
// questions at once. Writers of other files (a conversion, an export) ask it so that
// they never write onto the project they came from; adding profiles asks it so that a
// project names each profile once: another one of a name that differs only in case
// would share its files in the project folder, and one reached through links is the
// same profile under another name.
class KProjectFiles {
public:
    // The project's files (KQuarvisProject::GetProjectFiles) and every profile of every
    // set and channel by its line name (a line of channel pairs "LINE01" for "LINE01_1").
    explicit KProjectFiles(const KQuarvisProject& project);

    // True when `path` is one of the project's files (platform::IsSameFile): however it
    // is reached, and for a file not there, by its name in its folder, case aside.
    bool Contains(const std::string& path) const;
    // True when a profile of `name` (case aside) is held, or one of `files` is a file of
    // the project. `heldAs` gets the held profile's name as the project spells it when
    // the name is held; otherwise it is cleared.
    bool Holds(const std::string& name, const std::vector<std::string>& files = {},
               std::string* heldAs = nullptr) const;
    // The profile `name` with `files` is held from now on.
    void Add(const std::string& name, const std::vector<std::string>& files = {});

private:
    platform::FileIdentitySet m_files;
    std::vector<std::string> m_names;
};
