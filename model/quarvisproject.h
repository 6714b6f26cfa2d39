#pragma once

#include "point3d.h"
#include "platform/core/fileerror.h"
#include "platform/core/filestamp.h"
#include "radarprofileset.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AppSettings;
class KProjectHeader;
class KProfileCopies;

// A survey project: its profile sets in order, stored as base path + ".qvx". The file
// names profiles by base name only; every profile's files lie in the project file's
// folder, and so does the filter list "filters.dat".
//
// Versions: 1 baseline sets, 2 one GPS set, 3 baseline sets of two-channel pairs,
// 4 one GPS set of m_nChannels channels. Channel k of a line is base name + "_k".
class KQuarvisProject {
public:
    // Channels a file may give; real recordings have one or two.
    static constexpr int kMaxChannels = 64;
    // A project file of thousands of profiles takes a few hundred kilobytes.
    static constexpr std::uint64_t kMaxFileBytes = 4 * 1024 * 1024;

    // The settings belong to the application and must outlive the project.
    explicit KQuarvisProject(AppSettings& settings);
    KQuarvisProject(const KQuarvisProject&) = delete;
    KQuarvisProject& operator=(const KQuarvisProject&) = delete;
    virtual ~KQuarvisProject();

    // Replaces the content by the file's and loads every profile, then the filter list
    // beside the file. False, with GetError() saying why (the file, the line and what
    // is wrong), in every case that fails. An entry that names a profile an entry before
    // it named (the same files on disk) is left out, and `report` is told once, as a
    // warning, which lines repeat which; a Write writes the file without them. Without a
    // message to `report` when the file
    // cannot be opened (the sets stay as they were), is too large, or is no project
    // file: no version from 1 to 4, text where a number belongs, counts the rest of the
    // file cannot hold, an end before the last entry. After an error to `report` for a
    // profile that cannot be loaded or whose name is no plain file name, and for a
    // project that mixes 16- and 32-bit data files; the sets read up to there stay.
    // The base path follows `path` in any case.
    [[nodiscard]] bool Read(const std::string& path, platform::FileErrorReporter& report);
    // Writes the project file, the marker file of every profile of every channel and,
    // when the project has a profile, the filter list (SaveFilters). With more than one channel the
    // other channel of set `currentSet` (the document's current set; -1 for none)
    // first gets the current channel's markers. Every file is replaced whole or not at
    // all; false when any could not be written (GetError says which). When any of these
    // files is marked read-only, nothing is written (GetReadOnlyFiles names them). A
    // file that is a symbolic link is written through to the file it names. The files
    // named in `keep` (as GetChangedFiles names them) are left as they are; a caller that
    // keeps a marker file names those of its line's other channels too
    // (WithChannelPartners), so that the channels of a line stay alike.
    [[nodiscard]] bool Write(int currentSet = -1, const std::vector<std::string>& keep = {});
    // Write as if the base path were `basePath`: only the project file and the filter
    // list go there; a list the user left as it was read goes there as the file it was
    // read from, byte for byte. m_strBasePath keeps its value.
    [[nodiscard]] bool SaveAs(const std::string& basePath, int currentSet = -1,
                              const std::vector<std::string>& keep = {});
    // The files a Write as if the base path were `basePath` would replace that another
    // program created or changed since this project read or last wrote them, where the
    // Write would put other bytes in their place: the project file, marker files and the
    // filter list, in the order Write writes them.
    std::vector<std::string> GetChangedFiles(const std::string& basePath) const;
    // Every file that belongs to the project, whether it exists or not: the project file,
    // the filter list beside it, and each profile's files in every channel
    // (KRadarProfile::GetFilePaths), spelled as on disk where they exist. Nothing else
    // (an export, a printout, another project's write) may replace one of them.
    std::vector<std::string> GetProjectFiles() const;
    // True when `path` names one of GetProjectFiles, as KProjectFiles::Contains tells.
    bool IsProjectFile(const std::string& path) const;
    // The existing project file a Write as if the base path were `basePath` would
    // replace that this project has neither read nor written (another project's file,
    // or one that appeared since the project was made); empty when there is none.
    std::string GetUnknownProjectFile(const std::string& basePath) const;
    // The marker files Write would replace that hold markers this program could not
    // read (their profile's markers were changed since), named as GetChangedFiles names
    // files, in the order Write writes them.
    std::vector<std::string> GetUnreadMarkerFiles() const;
    // `files` and, for each marker file among them, the marker files of the other
    // channels of its line.
    std::vector<std::string> WithChannelPartners(std::vector<std::string> files) const;
    // The filter list a Write as if the base path were `basePath` would replace or
    // remove while it holds entries this program could not read (LoadFilters named
    // them); empty when there is none.
    std::string GetUnreadFilterList(const std::string& basePath) const;
    // The filter list a Write as if the base path were `basePath` would replace with
    // other bytes or remove that this project has neither read nor written (another
    // project's, in the folder of a new project or of a Save As); empty when there is
    // none. One another program made after this project saw none there is a change
    // GetChangedFiles names.
    std::string GetUnknownFilterList(const std::string& basePath) const;
    // Only the project file, as basePath + ".qvx": no marker file, no filter list.
    // False (GetError says why) when it could not be written; a file there stays whole.
    [[nodiscard]] bool WriteProjectFile(const std::string& basePath) const;
    // Only the project file, into a new file of this program's temporary names (see
    // platform/core/tempfiles.h) in `folder`, for the file `name`: a name no other file
    // has, which the cleanup of stale temporary files reclaims once this process has
    // ended. `path` gets its name. False (GetError says why), with nothing left, when it
    // could not be written.
    [[nodiscard]] bool WriteTemporaryProjectFile(const std::string& folder, const std::string& name,
                                                 std::string& path) const;
    // Takes over how `other` last saw its project file and filter list: a project rebuilt
    // from a copy of the file still tells what another program changed since then.
    void TakeFileStamps(const KQuarvisProject& other) { m_stamps = other.m_stamps; }
    // Asked by Merge, before anything is copied, for each profile of the other project
    // whose files would replace files of its name in this project's folder that belong
    // to no profile of this project: the profile's name and those files. True replaces
    // them; false leaves the profile out and the files as they are.
    using ReplaceQuestion = std::function<bool(const std::string& name, const std::vector<std::string>& files)>;
    // The profiles of the other project that a merge left out, by name.
    struct MergeLeftOut {
        // This project holds them already (the same name but for case, or the same files).
        std::vector<std::string> held;
        // The files of their names in this project's folder were kept.
        std::vector<std::string> kept;
        // Entries of the other project that name a profile it named before.
        std::vector<std::string> repeated;
        bool IsEmpty() const { return held.empty() && kept.empty() && repeated.empty(); }
    };
    // Appends the sets of another project of the same version (1 or 3), its profiles'
    // files brought into this project's folder first; a version 3 merge that adds a set
    // writes this project at once (GetError says whether that failed). A profile this
    // project holds is never added a second time and its files stay as they are; one
    // whose files would replace others in this folder is added only when `mayReplace`
    // says so (without it, never). `leftOut` gets the profiles left out; a set of the
    // other project that keeps none of its profiles is not added. False, after a refusal
    // to `report`, when nothing was merged: another version, a GPS project, or data files
    // of another width than this project's. Profiles that do not load or cannot be
    // copied are reported. The copies take their places together, once all are made:
    // copies stopped through a cancelled platform::CopyProgressScope (false without a
    // refusal), and copies that cannot take their places (false after a refusal), leave
    // the project and every file of its folder as they were.
    // The write of a version 3 merge leaves the files named in `keep` as they are, as
    // Write does.
    [[nodiscard]] bool Merge(const std::string& otherPath, platform::FileErrorReporter& report,
                             int currentSet = -1, const std::vector<std::string>& keep = {},
                             const ReplaceQuestion& mayReplace = {}, MergeLeftOut* leftOut = nullptr);
    // Deletes the set with its profiles; an index out of range is ignored.
    void RemoveSet(int index);
    std::string GetPathName() const { return m_strBasePath; }
    // "filters.dat" beside the project file into g_filterList when the project has a
    // profile; otherwise (no profile, no such file, or one that cannot be read) the
    // list is emptied, so no filters of another project stay on. Of a file with entries
    // the program cannot read every whole filter is kept; such a file, and one that
    // cannot be read, is told to `report` as a warning, once, naming each entry.
    [[nodiscard]] bool LoadFilters(platform::FileErrorReporter& report);
    // g_filterList to "filters.dat" beside the project file, when `profile` is not null.
    // A list the same as LoadFilters read leaves the file as it is, byte for byte. A
    // changed list replaces it; emptied, it removes the file (not a link), so removed
    // filters stay removed. False, with the reason in `error`, on a failure.
    [[nodiscard]] bool SaveFilters(const KRadarProfile* profile, std::string* error = nullptr);
    // The profile (current channels) nearest to p, nearer than 9999; the outputs stay
    // as they are when there is none. The first found wins a tie.
    void FindNearestProfile(int& column, int& setIndex, const point3D& p) const;

    // The files the last Write refused to replace because the user marked them
    // read-only (it then wrote nothing); empty otherwise.
    const std::vector<std::string>& GetReadOnlyFiles() const { return m_readOnlyFiles; }
    // Why the last Write, WriteProjectFile, merge's write or Read failed; empty after a
    // success.
    const platform::FileError& GetError() const { return m_error; }
    // Where the filter list of the project at base path `basePath` lies.
    static std::string FiltersPath(const std::string& basePath);

    std::vector<std::unique_ptr<KRadarProfileSet>> m_sets;
    std::string m_strBasePath;  // folder and name without extension
    int m_nVersion = 1;
    int m_nChannels = 1;

private:
    // Read without the filter list; profiles load from `profileFolder` when given,
    // else from the file's folder. Entries that repeat a profile are told to `report`,
    // or with `repeats` named there instead (a merge lists them with the others it
    // leaves out).
    bool ReadProjectFile(const std::string& path, const std::string* profileFolder,
                         platform::FileErrorReporter& report, std::vector<std::string>* repeats = nullptr);
    bool ReadProjectText(const std::string& path, const std::string* profileFolder,
                         platform::FileErrorReporter& report, std::vector<std::string>* repeats);
    // A refusal of the file being read: GetError() says what, on which line (0 none);
    // false. RefuseAt names the line of byte `pos` of the file.
    bool Refuse(const std::string& what, int line);
    bool RefuseAt(std::istream& in, std::streamoff pos, const std::string& what);
    // No number for `key` where the file must hold one.
    bool RefuseNumber(std::istream& in, std::streamoff pos, std::string_view key);
    // A number, and a count that the rest of the file (of `size` bytes, at least
    // `bytesEach` for each counted entry) can hold; false after a refusal.
    bool ReadNumber(std::istream& in, std::string_view key, std::int32_t& value);
    bool ReadCount(std::istream& in, std::string_view key, std::int32_t& count, std::uint64_t size,
                   std::uint64_t bytesEach);
    // An entry that names a profile named before (the same files) is left out: loaded
    // again, it would write the profile's marker file a second time, over the first.
    struct NamedProfiles;
    bool ReadBaselineSets(std::istream& in, std::uint64_t size, const std::string& folder, NamedProfiles& named,
                          platform::FileErrorReporter& report);
    bool ReadGpsSet(std::istream& in, std::uint64_t size, const std::string& folder, NamedProfiles& named,
                    platform::FileErrorReporter& report);
    void ReportRepeatedEntries(std::istream& in, const NamedProfiles& named, platform::FileErrorReporter& report) const;
    // False after its report when the set's profiles do not have the width of the
    // others. `width` is -1 before the first profile, then 0 (16-bit) or 1 (32-bit).
    bool CheckDataWidth(const KRadarProfileSet& set, int& width, platform::FileErrorReporter& report) const;
    std::string DefaultDataExtension() const;
    std::string ProfileName(const KRadarProfile& profile, int channel) const;
    // The text of the project file; `onEntry` sees every set and column it names, in
    // file order. Empty when the text could not be made.
    std::string FormatProjectFile(const std::function<void(KRadarProfileSet&, int)>& onEntry) const;
    // The whole text of the project file, checked to be writable at all; empty (GetError
    // naming `path`) when it is not.
    std::string ProjectFileText(const std::string& path) const;
    // The other project's sets brought into `destination`, one profile (version 1) or
    // line of channel pairs (version 3) after the other, their files through `copies`,
    // put in place together; false when the copies were cancelled or could not take
    // their places (told to `report`), with `added` empty and every file as it was.
    bool MergeSets(KQuarvisProject& other, const std::string& destination, const ReplaceQuestion& mayReplace,
                   MergeLeftOut& leftOut, std::vector<std::unique_ptr<KRadarProfileSet>>& added,
                   KProfileCopies& copies, platform::FileErrorReporter& report);
    // The merge must not mix widths: false, after the refusal and with every set from
    // index `firstNew` on dropped again, when it would.
    bool KeepMergedWidth(std::size_t firstNew, int savedData32, platform::FileErrorReporter& report);

    // What Write does with the filter list beside `basePath`: leaves it as it is, writes
    // `bytes` there, or removes it.
    struct FilterListPlan {
        enum Action { kLeave, kWrite, kRemove } action = kLeave;
        std::string path;
        std::optional<std::string> bytes;  // for kWrite; none when the list gives none
        std::string copyOf;                // the known file whose bytes these are; empty:
                                           // the list as the library writes it
    };
    FilterListPlan PlanFilterList(const std::string& basePath) const;
    // Carries out the plan; false, with the reason in `error`, on a failure.
    bool WriteFilterList(const FilterListPlan& plan, std::string* error);
    // The files Write would replace that are marked read-only, except those in `keep`.
    std::vector<std::string> ReadOnlyTargets(const std::vector<std::string>& keep) const;
    // The project file and every marker file (with its list) that Write would write,
    // and the filter list when it writes one, in that order.
    void ForEachTarget(const std::string& basePath,
                       const std::function<void(const std::string& path, const KMarkerList* markers)>& visit) const;

    AppSettings* m_pSettings;
    // WriteProjectFile, which changes nothing else, sets it too.
    mutable platform::FileError m_error;
    // The project file Read is reading, as its refusals name it.
    std::string m_strReadPath;
    std::vector<std::string> m_readOnlyFiles;
    // The project files and filter lists as this project last read or wrote them, by
    // path; marker lists keep their own.
    mutable std::map<std::string, platform::FileStamp> m_stamps;
    // A filter list file as this project last read or wrote it: its bytes (none while
    // there was no file, or it could not be read), the entries of it the program could
    // not read, and the list it holds as the library writes lists. Where g_filterList is
    // still that list, Write leaves the file as it is, and a copy of the project takes
    // the file's bytes along.
    struct FilterListFile {
        std::optional<std::string> bytes;
        std::vector<platform::FileError> unread;
        std::string list;
    };
    // By path; none for a project that never read or wrote a filter list (a new one,
    // one without profiles).
    std::map<std::string, FilterListFile> m_filterFiles;
};
