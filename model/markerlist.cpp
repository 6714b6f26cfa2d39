#include "markerlist.h"

#include "streamhelpers.h"

#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"
#include "platform/core/linereader.h"
#include "platform/core/pathcase.h"
#include "platform/core/readablefile.h"
#include "platform/core/textfilestream.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <new>
#include <system_error>
#include <sstream>
#include <string_view>
#include <sys/stat.h>

namespace {

constexpr char kVersionKey[] = "HEADER VERSION:";

// Trace, sample and type, each a number of its own, then the comment: the rest of the
// line after the blanks that follow the type. A line without its three numbers, or
// with a negative type, is no marker.
bool ParseMarkerLine(std::string_view line, KMarker& marker)
{
    int values[3] = {};
    std::size_t pos = 0;
    for (int& value : values) {
        const std::size_t used = platform::ParseInt(line.substr(pos), value);
        if (used == 0)
            return false;
        pos += used;
    }
    if (values[2] < 0)
        return false;
    while (pos < line.size() && platform::IsBlank(line[pos]))
        ++pos;
    marker.m_nTrace = values[0];
    marker.m_nSample = values[1];
    marker.m_nType = static_cast<std::int16_t>(static_cast<std::uint16_t>(values[2]));
    marker.m_bVisible = 1;
    marker.m_strComment.assign(line.substr(pos));
    return true;
}

// True unless the path certainly names nothing: a file that cannot even be looked at
// may still hold markers.
bool MayExist(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

bool KMarkerList::Load(const std::string& basePath)
{
    m_pathName = basePath + m_extension;
    m_markers.clear();
    m_filePath.clear();
    m_fileMarkers.clear();
    m_bRefused = false;
    m_error.Clear();
    const std::string path = platform::ResolvePathCase(m_pathName);
    // Taken before the file is read: a change made meanwhile is seen at the next Save.
    m_stamp = platform::FileStamp::Take(path);
    // A refused file is kept on disk: Save leaves it alone while the list stays empty.
    auto refuse = [&](const std::string& why) {
        m_markers.clear();
        m_markers.shrink_to_fit();
        m_filePath = m_pathName;
        m_bRefused = true;
        m_error = {why, path, 0};
        return false;
    };
    platform::TextFileStream in;
    if (!in.Open(path)) {
        // Something there that cannot be read (no access, a folder) is named with why.
        if (MayExist(path)) {
            const std::string why = platform::WhyNotReadableFile(path);
            return refuse(path + " cannot be read: " + (why.empty() ? "it cannot be opened" : why));
        }
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFileBytes)
        return refuse(path + " is too large for a marker file (" + std::to_string(size) + " bytes, at most " +
                      std::to_string(kMaxFileBytes) + ")");
    try {
        // No number where the version belongs (no header line, or no text at all) stays
        // at the mark.
        constexpr std::int32_t kNoVersion = INT32_MIN;
        // The version is read wherever the key's length ends, as the key is not
        // compared; a refusal only says whether the key was there.
        char start[sizeof kVersionKey - 1] = {};
        in.read(start, sizeof start);
        const bool keyed = in.gcount() == sizeof start && std::string_view(start, sizeof start) == kVersionKey;
        in.clear();
        in.seekg(0);
        std::int32_t version = kNoVersion;
        ReadKeyInt(in, kVersionKey, version);
        const bool known = version == 100 || version == 101;
        if (!known && (!keyed || in.fail() || version == kNoVersion))
            return refuse(path + " does not begin with a \"" + kVersionKey +
                          "\" line: it is no marker file this program can read");
        if (!known)
            return refuse(path + " is a marker file of version " + std::to_string(version) +
                          "; this program reads versions 100 and 101");
        std::string line;
        // The file's size bounds the line: a comment is read whole, however long.
        while (platform::ReadLine(in, line, kMaxFileBytes) != platform::LineStatus::End) {
            SkipSpaces(in);
            KMarker marker;
            if (!ParseMarkerLine(line, marker))
                continue;
            if (m_markers.size() >= kMaxMarkers)
                return refuse(path + " holds more than " + std::to_string(kMaxMarkers) + " markers");
            m_markers.push_back(std::move(marker));
        }
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory to read " + path);
    }
    if (in.bad())
        return refuse(path + " cannot be read to its end");
    m_filePath = m_pathName;
    m_fileMarkers = m_markers;
    return true;
}

bool KMarkerList::SameAsStored(const std::vector<KMarker>& a, const std::vector<KMarker>& b)
{
    auto stored = [](const KMarker& x, const KMarker& y) {
        if (x.m_nTrace != y.m_nTrace || x.m_nSample != y.m_nSample || x.m_nType != y.m_nType ||
            x.m_strComment.size() != y.m_strComment.size())
            return false;
        // The writer puts a blank for a line break inside a comment.
        auto written = [](char c) { return c == '\r' || c == '\n' ? ' ' : c; };
        return std::equal(x.m_strComment.begin(), x.m_strComment.end(), y.m_strComment.begin(),
                          [&](char p, char q) { return written(p) == written(q); });
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), stored);
}

bool KMarkerList::IsRefusedFileKept() const
{
    return m_bRefused && m_filePath == m_pathName && m_markers.empty();
}

bool KMarkerList::IsFileKept() const
{
    if (m_filePath.empty() || m_filePath != m_pathName || !SameAsStored(m_markers, m_fileMarkers))
        return false;
    // A file gone since is written again: the markers it held are still wanted. A refused
    // one may be there without a way to look at it.
    return m_bRefused || !platform::IsMissingPath(platform::ResolvePathCase(m_pathName));
}

bool KMarkerList::WouldReplaceUnreadFile() const
{
    return m_bRefused && m_filePath == m_pathName && !IsFileKept();
}

void KMarkerList::TakeEditsFrom(const KMarkerList& before)
{
    m_markers = before.m_markers;
    m_bOwnMarkers = before.m_bOwnMarkers;
}

bool KMarkerList::Save()
{
    m_error.Clear();
    if (IsFileKept())
        return true;
    auto fail = [&](const std::string& why) {
        m_error = {why, m_pathName, 0};
        return false;
    };
    if (m_pathName.empty())
        return fail("the marker list has no file");
    // A file the reader would refuse is not written: the old one stays.
    if (m_markers.size() > kMaxMarkers)
        return fail("more than " + std::to_string(kMaxMarkers) + " markers");
    const std::string text = Format();
    if (text.size() > kMaxFileBytes)
        return fail("the markers need more than " + std::to_string(kMaxFileBytes) + " bytes");
    std::string error;
    const std::string path = platform::ResolvePathCase(m_pathName);
    if (!platform::WriteFileAtomically(path, text, &error))
        return fail(error);
    m_filePath = m_pathName;
    m_fileMarkers = m_markers;
    m_bRefused = false;
    m_stamp = platform::FileStamp::Take(path);
    return true;
}

std::string KMarkerList::Format() const
{
    std::ostringstream out(std::ios::binary);
    WriteKeyInt(out, kVersionKey, std::int32_t{100});
    for (const KMarker& marker : m_markers) {
        out << platform::Format("%d\t%d\t%u\t", marker.m_nTrace, marker.m_nSample,
                                static_cast<unsigned>(static_cast<std::uint16_t>(marker.m_nType)));
        // A line break inside a comment would start a line of its own when read back.
        for (const char c : marker.m_strComment)
            out << (c == '\r' || c == '\n' ? ' ' : c);
        out << "\r\n";
    }
    return out.str();
}

bool KMarkerList::IsChangedOnDisk() const
{
    if (m_pathName.empty() || IsFileKept())
        return false;
    const std::string path = platform::ResolvePathCase(m_pathName);
    return m_stamp.IsChangedOnDisk(path) && !platform::FileHoldsBytes(path, Format());
}

void KMarkerList::Add(const KMarker& marker)
{
    m_markers.push_back(marker);
}

bool KMarkerList::CopyToFolder(const std::string& folder)
{
    m_error.Clear();
    const std::size_t cut = m_pathName.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? m_pathName : m_pathName.substr(cut + 1);
    std::string target = folder;
    if (!target.empty() && target.back() != '/' && target.back() != '\\')
        target += '/';
    target += name;
    std::string error;
    if (platform::CopyFile(platform::ResolvePathCase(m_pathName), platform::ResolvePathCase(target), false, &error))
        return true;
    m_error = {error, m_pathName, 0};
    return false;
}
