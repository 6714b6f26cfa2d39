#pragma once

#include "marker.h"

#include <string>
#include <vector>

// The markers of one profile and their text file (base path + ".mrk"):
// "HEADER VERSION:100", then one line per marker: trace, tab, sample, tab, type, tab,
// comment.
//
// A marker file that exists but cannot be read (an unknown version, no access) leaves
// the list empty; Save then keeps that file as it is until the markers change, so
// loading and saving a project never wipes markers this program could not read.
class KMarkerList {
public:
    KMarkerList() = default;
    KMarkerList(const KMarkerList&) = default;
    KMarkerList& operator=(const KMarkerList&) = default;
    virtual ~KMarkerList() = default;

    // Replaces the markers by those of base path + ".mrk". True when the file was read
    // and its version is 100 or 101; a missing file gives an empty list and false.
    bool Load(const std::string& basePath);
    // Writes every marker to GetPathName(), replacing the file as a whole. False (with
    // the reason) when it cannot be written. A refused file is kept, and true returned,
    // while the list is empty and MarkChanged was not called.
    bool Save(std::string* error = nullptr);
    void Add(const KMarker& marker);
    // Copies the marker file into `folder` ('/' or '\' at its end or not) under its own
    // name, replacing a file there; false when the copy failed.
    bool CopyToFolder(const std::string& folder, std::string* error = nullptr) const;
    const std::string& GetPathName() const { return m_pathName; }
    // A new place for the marker file; the next Save writes there.
    void SetPathName(const std::string& pathName) { m_pathName = pathName; }

    // The user edited the markers: the next Save writes them even over a refused file.
    void MarkChanged() { m_refusedPath.clear(); }
    // True while Save would keep a refused file at GetPathName() instead of writing.
    bool IsRefusedFileKept() const;

    std::vector<KMarker> m_markers;  // in file order
    std::string m_extension = ".mrk";
    std::string m_pathName;

private:
    std::string m_refusedPath;  // the marker file the last Load refused; empty when none
};
