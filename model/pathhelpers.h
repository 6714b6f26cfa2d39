#pragma once

#include <string>
#include <vector>

// Taking paths apart, testing and creating files and folders. Stored paths come from
// Windows: '\' and '/' both separate folders, a leading "C:" is a drive, and names
// match without regard to case. Results use '/'.

// Splits the full path (a relative path is taken from the current folder; "." and
// ".." are resolved by name) into drive ("C:" or empty), folder (drive and folders,
// ending in '/'), title (name without extension) and extension (from the last '.',
// with it). Any output may be null. An empty path gives empty parts.
void SplitPath(const std::string& path, std::string* drive, std::string* folder, std::string* title,
               std::string* extension);

std::string GetDriveOfPath(const std::string& path);
std::string GetFolderOfPath(const std::string& path);
std::string GetTitleOfPath(const std::string& path);
std::string GetExtensionOfPath(const std::string& path);
std::string GetNameExtOfPath(const std::string& path);
// The path as it is, without the extension of its file name ("a.b/c.rd3" gives "a.b/c");
// the whole path when the name has none.
std::string GetPathWithoutExtension(const std::string& path);

// True when `name` can only name a file inside a folder: not empty, not "." or "..",
// and free of '/', '\', NUL and control characters. Names read from project files
// pass this before they are joined to a folder.
bool IsPlainFileName(const std::string& name);
// `text` with every character that a file name cannot hold where projects travel
// (control characters and < > : " / \ | ? *) replaced by '_': user text, such as a
// marker type's name, made fit to be part of a file name.
std::string ToFileNamePart(std::string text);

// True when the path names an existing entry that is not a folder.
bool IsExistingFile(const std::string& path);
// True only when the path names an existing folder.
bool IsExistingFolder(const std::string& folder);
// The same folder however it is spelled (links, case, "..", a trailing separator);
// folders that do not exist compare by their text (platform::IsSameFolder).
bool IsSameFolder(const std::string& a, const std::string& b);

// Removes each file, the last named first (the order a copy made them in, taken back);
// a path that names nothing is passed over. A large file goes piece by piece, with the
// pauses of platform::RemovalPauseScope between the pieces.
void RemoveFiles(const std::vector<std::string>& paths);

// chain false: creates the one folder `path`; true when it exists afterwards.
// chain true: `path` is a file path; creates each folder on the way to it, never its
// last name; false when the path is too short to hold a folder or a folder cannot be
// made. A folder that exists under another case is used as it is.
bool CreateFolder(const std::string& path, bool chain);

// One more than the highest number in the names folder + prefix + number + extension
// that exist (prefix and extension compared literally, case aside; the text after the
// prefix up to its first '.' read as a number, 0 when it starts with none); 0 when no
// name matches, -1 when the highest number leaves no room for another.
int NextFreeFileNumber(const std::string& folder, const std::string& prefix, const std::string& extension);
