#pragma once

#include "marker.h"
#include "platform/core/fileerror.h"
#include "platform/core/filestamp.h"

#include <cstddef>
#include <string>
#include <vector>

// The markers of one profile and their text file (base path + ".mrk"):
// "HEADER VERSION:100", then one line per marker: trace, tab, sample, tab, type, tab,
// comment.
//
// A marker file that exists but cannot be read (an unknown version, no access) leaves
// the list empty; Save then keeps that file as it is while the list stays empty, so
// loading and saving a project never wipes markers this program could not read. A file
// that was read is not written again while the list holds what it held: lines the
// reader passed over stay, byte for byte.
class KMarkerList {
public:
    // What one marker file may hold; far beyond hand-placed markers, and small enough
    // that reading the largest file allowed costs a few tens of megabytes. The writer
    // keeps to the same limits, so every file this program writes reads back.
    static constexpr std::size_t kMaxMarkers = 100000;
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    KMarkerList() = default;
    KMarkerList(const KMarkerList&) = default;
    KMarkerList& operator=(const KMarkerList&) = default;
    virtual ~KMarkerList() = default;

    // Replaces the markers by those of base path + ".mrk". True when the file was read
    // and its version is 100 or 101; a missing file gives an empty list and false. A
    // comment is the whole rest of its line, however long. Any other file is refused
    // with GetError() saying why (naming it): another version, no version line, beyond
    // the limits above, no memory for it, or something there that cannot be read.
    [[nodiscard]] bool Load(const std::string& basePath);
    // Writes every marker to GetPathName(), replacing the file as a whole. False (with
    // the reason) when it cannot be written, or when the list is beyond what Load
    // accepts. The file is left as it is, and true returned, while IsFileKept().
    [[nodiscard]] bool Save();
    void Add(const KMarker& marker);
    // Copies the marker file into `folder` ('/' or '\' at its end or not) under its own
    // name, replacing a file there; false when the copy failed.
    [[nodiscard]] bool CopyToFolder(const std::string& folder);
    // Why the last Load, Save or CopyToFolder failed. After a Load, empty also when it
    // returned false for a missing file: no error to report.
    const platform::FileError& GetError() const { return m_error; }
    const std::string& GetPathName() const { return m_pathName; }
    // A new place for the marker file; the next Save writes there.
    void SetPathName(const std::string& pathName) { m_pathName = pathName; }

    // True while Save would keep a refused file at GetPathName() instead of writing: the
    // list is still empty, as that file left it.
    bool IsRefusedFileKept() const;
    // True while Save would leave the file at GetPathName() as it is: the file the list
    // was read from (or last written to), still there, or one Load refused, while the list
    // holds the markers it held then.
    bool IsFileKept() const;
    // True while the file at GetPathName() is one Load refused (it holds markers this
    // program cannot read) and Save would replace it.
    bool WouldReplaceUnreadFile() const;
    // The markers of `before` go to this list, which has just loaded a copy of `before`'s
    // file: Save then treats the copy as it would have treated that file.
    void TakeEditsFrom(const KMarkerList& before);
    // True when another program created or changed the marker file since this list last
    // loaded or saved it, and Save would replace what that program wrote with other bytes.
    bool IsChangedOnDisk() const;
    // The bytes Save writes.
    std::string Format() const;

    std::vector<KMarker> m_markers;  // in file order
    // The markers are this channel's own, not those of the line's other channel: set
    // where the channels of a line were loaded with different markers, cleared once
    // the channels are mirrored (KProfileMatrix).
    bool m_bOwnMarkers = false;
    std::string m_extension = ".mrk";
    std::string m_pathName;

private:
    // True while the file names the same markers as the list: Format gives the same bytes
    // for both, with no list formatted.
    static bool SameAsStored(const std::vector<KMarker>& a, const std::vector<KMarker>& b);

    // The file the list was last read from or written to (empty: none), and the markers
    // it held then: none for a file the last Load refused.
    std::string m_filePath;
    std::vector<KMarker> m_fileMarkers;
    bool m_bRefused = false;  // the last Load refused the file at m_filePath
    platform::FileStamp m_stamp;  // the file as the last Load read it or the last Save wrote it
    platform::FileError m_error;
};
