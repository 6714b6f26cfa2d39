#pragma once

#include "platformapi.h"

#include <string>

namespace platform {

// The temporary files this program writes beside a file before it takes the file's place
// (see ReplacementFile). Their names tell whose they are:
//     "." + file name + ".qvtmp-" + process id + "-" + process mark + "-" + machine + "-" + 6 characters
// The process mark is a random number the process holds a named lock for as long as it
// runs; the machine is a hash of the host name. A process that is killed in the middle
// of a save leaves its file behind: such files are removed the next time this program
// writes into that folder or opens a project there.

// Creates and opens (O_RDWR, mode 0600) a new temporary file in `folder` ("" for the
// current folder; with or without '/' at its end) for the file `name`. Returns the
// descriptor and sets `path`, or -1 with errno set.
PLATFORM_API int CreateTemporaryFile(const std::string& folder, const std::string& name, std::string& path);

// Creates (mode 0700) a new temporary folder in `folder`, named as a temporary file for
// `name` is, for files that are written first and moved into `folder` later. Sets `path`
// (without '/' at its end); false with errno set.
PLATFORM_API bool CreateTemporaryFolder(const std::string& folder, const std::string& name, std::string& path);

// Removes a folder made by CreateTemporaryFolder with the files in it; false when
// anything stays (a folder inside it is none of this program's).
PLATFORM_API bool RemoveTemporaryFolder(const std::string& path);

// True when `name` (without folder) is spelled like one of this program's temporary files.
PLATFORM_API bool IsTemporaryFileName(const std::string& name);

// Removes from `folder` the temporary files that a process of this program, this user
// and this machine left behind when it ended: its named lock is free and no process
// has its id. A temporary folder goes with the files in it (it holds no folders).
// Files of running processes, of other users or machines, and anything not spelled as a
// temporary file stay. Returns how many files and folders were removed.
PLATFORM_API int RemoveStaleTemporaryFiles(const std::string& folder);

// RemoveStaleTemporaryFiles, the first time this process asks for `folder` (a folder
// reached by another spelling counts as the same one).
PLATFORM_API void RemoveStaleTemporaryFilesOnce(const std::string& folder);

}  // namespace platform
