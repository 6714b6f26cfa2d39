/*
 * Helpers that read Windows-style stored paths on a filesystem with '/' separators and
 * case-sensitive names. SplitPath does the main work: it normalizes the separators, takes off a
 * drive, puts the current folder before a relative path without a drive, resolves "." and ".." by
 * name, and splits off folder, title and extension. Each Get*OfPath helper returns one of those
 * parts. The existence checks look names up case aside through platform::FindPathNoCase before
 * asking std::filesystem. CreateFolder makes folders one at a time through MakeFolder, and
 * NextFreeFileNumber scans a folder for numbered names.
 */
#include "pathhelpers.h"

#include "platform/core/fileidentity.h"
#include "platform/core/fileremoval.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    // The error_code overload gives false for a path that cannot be examined, instead of throwing.
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

std::string WithoutTrailingSlash(std::string path)
{
    // The size check keeps the root "/" itself; "a//" becomes "a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Makes one folder unless a folder of that name (case aside) is there already.
bool MakeFolder(const std::string& path)
{
    if (IsExistingFolder(path))
        return true;
    const std::string target = WithoutTrailingSlash(platform::ResolvePathCase(path));
    std::error_code ec;
    fs::create_directory(fs::path(target), ec);
    // Success is judged by a folder being there afterwards, so the error from create_directory is
    // not consulted.
    return IsFolder(target);
}

}  // namespace

void SplitPath(const std::string& path, std::string* drive, std::string* folder, std::string* title,
               std::string* extension)
{
    std::string d, f, t, e;
    // Text after an embedded NUL is ignored, as if the string ended there.
    std::string p = platform::NormalizeSeparators(path.substr(0, path.find('\0')));
    if (!p.empty()) {
        if (p.size() >= 2 && IsAsciiLetter(p[0]) && p[1] == ':') {
            d = p.substr(0, 2);
            p.erase(0, 2);
        }
        bool expanded = true;
        // A path with a drive but no leading separator is not joined to the current folder:
        // "C:a/b.x" gives folder "C:/a/", title "b" and extension ".x".
        if (d.empty() && (p.empty() || p[0] != '/')) {
            std::error_code ec;
            const fs::path cwd = fs::current_path(ec);
            // When the current folder cannot be read, every part stays empty: the drive is cleared
            // below.
            if (ec)
                expanded = false;
            else
                p = platform::NormalizeSeparators(cwd.string()) + "/" + p;
        }
        if (expanded) {
            const bool endsInFolder = p.empty() || p.back() == '/';
            std::vector<std::string> names;
            std::size_t pos = 0;
            // The "<=" visits the empty piece after a trailing '/', which the empty-name test then
            // skips.
            while (pos <= p.size()) {
                std::size_t next = p.find('/', pos);
                if (next == std::string::npos)
                    next = p.size();
                const std::string name = p.substr(pos, next - pos);
                if (name == "..") {
                    // A ".." at the top has nothing to remove and is dropped, so "/.." names the
                    // root.
                    if (!names.empty())
                        names.pop_back();
                } else if (!name.empty() && name != ".") {
                    names.push_back(name);
                }
                pos = next + 1;
            }
            // "a/b/.." names the folder a, so its name is "a"; "a/b/" names no file.
            std::string name;
            if (!endsInFolder && !names.empty()) {
                name = names.back();
                names.pop_back();
            }
            f = d + "/";
            for (const std::string& n : names)
                f += n + "/";
            // The last dot decides: "a.tar.gz" gives title "a.tar" and extension ".gz", and
            // ".profile" gives an empty title and extension ".profile".
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos) {
                t = name;
            } else {
                t = name.substr(0, dot);
                e = name.substr(dot);
            }
        } else {
            d.clear();
        }
    }
    if (drive)
        *drive = d;
    if (folder)
        *folder = f;
    if (title)
        *title = t;
    if (extension)
        *extension = e;
}

std::string GetDriveOfPath(const std::string& path)
{
    std::string drive;
    SplitPath(path, &drive, nullptr, nullptr, nullptr);
    return drive;
}

std::string GetFolderOfPath(const std::string& path)
{
    std::string folder;
    SplitPath(path, nullptr, &folder, nullptr, nullptr);
    return folder;
}

std::string GetTitleOfPath(const std::string& path)
{
    std::string title;
    SplitPath(path, nullptr, nullptr, &title, nullptr);
    return title;
}

std::string GetExtensionOfPath(const std::string& path)
{
    std::string extension;
    SplitPath(path, nullptr, nullptr, nullptr, &extension);
    return extension;
}

std::string GetNameExtOfPath(const std::string& path)
{
    std::string title, extension;
    SplitPath(path, nullptr, nullptr, &title, &extension);
    return title + extension;
}

std::string GetPathWithoutExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    // A dot followed by a separator belongs to a folder name: "a.b/c" is returned whole.
    for (std::size_t i = dot + 1; i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            return path;
    return path.substr(0, dot);
}

bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The test u < 0x20 also catches NUL.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

std::string ToFileNamePart(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F ||
            std::strchr("<>:\"/\\|?*", c))
            c = '_';
    return text;
}

void RemoveFiles(const std::vector<std::string>& paths)
{
    // Large copies go piece by piece, so that a progress dialog up meanwhile keeps painting.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        platform::RemoveFileInPieces(*it);
}

bool IsExistingFile(const std::string& path)
{
    const std::string found = platform::FindPathNoCase(path);
    std::error_code ec;
    // An entry whose type cannot be read counts as missing.
    return !found.empty() && fs::exists(fs::path(found), ec) && !fs::is_directory(fs::path(found), ec);
}

bool IsExistingFolder(const std::string& folder)
{
    // Only the path itself counts: a missing folder whose parent exists is missing.
    return IsFolder(platform::FindPathNoCase(folder));
}

bool CreateFolder(const std::string& path, bool chain)
{
    if (path.empty())
        return false;
    // Only the last folder is made; missing parents make this fail.
    if (!chain)
        return MakeFolder(platform::NormalizeSeparators(path));

    // For "/x/y/f.rd3", folder is "/x/y/" and start is 2, so the loop makes "/x" at index 2 and
    // then "/x/y" at index 4; the file name after the last '/' is never made.
    const std::string drive = GetDriveOfPath(path);
    const std::string folder = GetFolderOfPath(path);
    // Just past the drive, its separator and the first letter of the first folder.
    const std::size_t start = drive.size() + 2;
    // A path such as "/a" has length 2, too short to hold a folder.
    if (start >= path.size())
        return false;
    for (std::size_t i = start; i < folder.size(); ++i) {
        if (folder[i] == '/' && !MakeFolder(folder.substr(0, i)))
            return false;
    }
    return true;
}

int NextFreeFileNumber(const std::string& folder, const std::string& prefix, const std::string& extension)
{
    // folder + prefix may split elsewhere than the caller thought: what follows the
    // last separator is the start of the name.
    const std::string pattern = platform::NormalizeSeparators(folder + prefix);
    const std::size_t slash = pattern.rfind('/');
    // With no separator, the names are searched for in ".". For folder "/d/", prefix "run" and
    // extension ".rd3", dir is "/d/" and head is "run".
    const std::string dir = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    const std::string head = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    const std::string tail = platform::NormalizeSeparators(extension);

    const std::string found = platform::FindPathNoCase(dir);
    // A missing folder gives 0, the same as a folder with no matching name.
    if (found.empty())
        return 0;
    std::error_code ec;
    fs::directory_iterator it(fs::path(found), ec);
    bool any = false;
    int highest = 0;
    // A read error ends the scan, and the names already seen still count.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names shorter than prefix plus extension are skipped before either substr, so neither
        // can go out of range.
        if (name.size() < head.size() + tail.size() || !platform::EqualsNoCase(name.substr(0, head.size()), head) ||
            !platform::EqualsNoCase(name.substr(name.size() - tail.size()), tail))
            continue;
        // "run12.rd3" gives rest "12" and number 12. "run.rd3" gives an empty rest, which still
        // counts as a match with number 0, so the result is 1.
        std::string rest = name.substr(head.size());
        rest = rest.substr(0, rest.find('.'));
        int number = 0;
        // A name without digits, or with a number too large for one, counts as 0.
        platform::ParseInt(rest, number);
        any = true;
        highest = std::max(highest, number);
    }
    if (!any)
        return 0;
    // At INT_MAX no higher number fits in an int, so -1 is returned in place of an overflow.
    return highest == INT_MAX ? -1 : highest + 1;
}

bool IsSameFolder(const std::string& a, const std::string& b)
{
    return platform::IsSameFolder(a, b);
}
