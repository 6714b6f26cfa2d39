#pragma once

#include "platformapi.h"

#include <string>
#include <string_view>

// Survey projects come from Windows, where file names ignore case and '\' separates
// folders: a project names LINE01 while the disk holds LINE01.RD3 and Line01.rad.
// Every reader (and every writer that replaces a file) goes through these, so a file
// is found as Windows would find it and rewritten in place instead of getting a
// sibling that differs only in case.
namespace platform {

// '\' becomes '/'; everything else stays. A name that really holds '\' cannot be
// reached, which is the price of reading Windows paths.
PLATFORM_API std::string NormalizeSeparators(std::string_view path);

// The existing file or folder that `path` names when each name is compared with
// ASCII letters folded to one case; an exact match wins, among several inexact
// ones the first in byte order. Separators may be '\' or '/'; the result uses '/'.
// Empty when nothing matches (also for an empty path).
PLATFORM_API std::string FindPathNoCase(std::string_view path);

// The path a reader opens or a writer replaces: the existing match when there is
// one; otherwise `path` with '/' separators and the longest part of it that exists
// spelled as on disk, so a new file lands in the existing folder.
PLATFORM_API std::string ResolvePathCase(std::string_view path);

// While one lives, each folder is listed once for the case-insensitive lookups, however
// recently it changed: for reading a project whose files were just written or copied,
// a read that takes what the folder held when it began. Scopes may nest.
class PLATFORM_API FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;
};

// True when the names are equal with ASCII letters folded to one case.
PLATFORM_API bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
