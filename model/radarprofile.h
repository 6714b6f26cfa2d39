#pragma once

#include "headerinfo.h"
#include "markerlist.h"
#include "memmapfile.h"
#include "point3d.h"

#include <cstdint>
#include <string>
#include <vector>

class AppSettings;

// One recorded line of radar traces, the base of the baseline and GPS profiles. Its
// files share one base path (folder plus name): ".rad" header, ".mrk" markers, ".rd3"
// (16-bit) or ".rd7" (32-bit) samples, ".cor" coordinates of GPS profiles and an
// optional ".srd" that is only copied along. The samples stay in the mapped file; trace
// windows are copied (or filtered) straight from it.
class KRadarProfile {
public:
    static constexpr const char* kExtension16 = ".rd3";
    static constexpr const char* kExtension32 = ".rd7";
    // Every file a profile has or may have, by the extension after its base path: what
    // goes along when it is copied, and what belongs to it in its folder.
    static constexpr const char* kFileExtensions[] = {".rad", ".cor", ".mrk", kExtension32, kExtension16, ".srd"};

    // The settings give "ProfSize" and the application-wide sample width m_bData32 (which
    // FindDataFile sets), and the kinds read their position settings from them. They
    // belong to the application and must outlive the profile.
    explicit KRadarProfile(AppSettings& settings);
    KRadarProfile(const KRadarProfile&) = delete;
    KRadarProfile& operator=(const KRadarProfile&) = delete;
    virtual ~KRadarProfile();

    // Positions of traces first .. first + count - 1 into `out`; the number written.
    // This base class has none.
    virtual int GetPoints(std::vector<point3D>& out, int first, int count) const;
    virtual double DistanceTo(const point3D& p) const = 0;
    virtual std::string GetTypeName() const = 0;

    // Whether a sample file usable under "ProfSize" exists (".rd7" preferred when both
    // do); with `apply`, the application's sample width and this profile's data
    // extension follow the file found.
    bool FindDataFile(const std::string& basePath, bool apply);
    // Reads header and markers and maps the samples, holding the file's lock until
    // CloseData. On failure `report` is told why and the profile holds no samples;
    // markers that cannot be read, and a header counting more traces than the file
    // holds, are reported as warnings.
    [[nodiscard]] bool Load(const std::string& basePath, platform::FileErrorReporter& report);
    // Load from `basePath`, a copy of this profile's files elsewhere, keeping the markers
    // as they are now (unsaved changes included): Save writes them to the copy's marker
    // file exactly when it would have written them to the original one.
    [[nodiscard]] bool LoadCopy(const std::string& basePath, platform::FileErrorReporter& report);
    // Releases the lock and the mapping; header and markers stay.
    void CloseData();
    std::string GetDataPath() const;
    // Every file the profile has or may have, whether it exists or not: its base path
    // with each of kFileExtensions, spelled as on disk where they exist, and the files
    // its header and marker list name. Only those two before Load.
    std::vector<std::string> GetFilePaths() const;

    // Fills `out` with count traces of m_header.m_samples samples: output trace j is
    // profile trace first + j, zero where the profile (or its file) has no such trace.
    // With applyFilters the traces read go through g_filterList as one block; zero
    // traces never do. Only the profile's own width is read: GetTraces16 of a 32-bit
    // profile, or of one without samples, gives zeros and false. False also when the
    // filter list failed; the traces are then unfiltered.
    bool GetTraces16(short* out, int first, int count, bool applyFilters) const;
    bool GetTraces32(int* out, int first, int count, bool applyFilters) const;
    // Position of one trace through GetPoints; 0, 0, 0 when GetPoints gives none.
    point3D GetTracePosition(int trace) const;
    // The filter list editor over (at most) the first 200 traces of the profile,
    // unfiltered; true when the list was changed. False without samples.
    bool EditFilters();
    // Copies header, markers and samples into `folder` under their own names. True when
    // header and samples were copied; a file is never copied onto itself. The files the
    // copy adds to the folder are appended to `created`; a copy that fails (or is
    // cancelled) removes them again, and files it replaced stay replaced.
    [[nodiscard]] bool SaveAs(const std::string& folder, std::vector<std::string>* created = nullptr);
    // Copies name + each of kFileExtensions that is there from one folder to another:
    // 0 copied (".rad" and a sample file), 1 skipped (skipIfPresent and the target ".rad"
    // exists), 2 failed. A name that is not a plain file name is refused.
    // The files the copy adds to the target folder (none was there under that name)
    // are appended to `created`; a copy that fails (or is cancelled) removes them again,
    // and files it replaced stay replaced. `error` gets the reason of the first failure,
    // as the system gave it ("No space left on device").
    static int CopyFiles(const std::string& name, const std::string& sourceFolder, const std::string& targetFolder,
                         bool skipIfPresent, std::vector<std::string>* created = nullptr,
                         std::string* error = nullptr);

    // The width this profile's samples have (by its data extension): a project whose
    // profiles differ here cannot be shown with one application-wide width.
    bool IsData32() const;
    bool IsLoaded() const { return m_pData16 != nullptr || m_pData32 != nullptr; }
    // Traces the mapped file holds whole (0 without samples). Windows read at most
    // min(this, m_header.m_lastTrace) traces. Another program may shorten the file while
    // it is mapped: every read looks at the file first, and the traces it no longer
    // holds read as missing from then on.
    int GetDataTraces() const;
    // Once after the sample file was found shortened while mapped: `notice` says which
    // file and how many of its traces are left. False when there is nothing to tell.
    bool TakeDataFileChange(platform::FileError& notice);
    bool HasUntoldDataFileChange() const { return m_bDataFileShrunk && !m_bDataChangeTold; }
    // Why the last Load, SaveAs or file work of a derived class failed; empty after a
    // success.
    const platform::FileError& GetError() const { return m_error; }
    AppSettings& GetSettings() const { return *m_pSettings; }
    // The block description handed to the filter list, for `traces` traces.
    MeasureInfo GetMeasureInfo(int traces) const;
    // Traces the filter list editor previews: the first 200 at most, and never more
    // than the file holds.
    int GetPreviewTraces() const;

    KHeaderInfo m_header;
    KMarkerList m_markerList;
    std::string m_strDataExt;
    std::string m_strDataPath;  // set by Load: base path + m_strDataExt, spelled as on disk
    CMemMapFile m_mapFile;
    const short* m_pData16 = nullptr;  // the mapped samples of a 16-bit profile
    const int* m_pData32 = nullptr;    // the mapped samples of a 32-bit profile

protected:
    // Writers that change nothing else hold their failure too.
    mutable platform::FileError m_error;

private:
    template <typename Sample>
    bool ReadTraces(const Sample* data, Sample* out, int first, int count, bool applyFilters) const;
    template <typename Sample>
    bool ReadTracesOnce(const Sample* data, Sample* out, int first, int count, bool applyFilters) const;
    // The bytes of the sample file that are still there, looked at again.
    void CheckDataFile() const;
    bool FailLoad(const std::string& text, const platform::FileError& cause, platform::FileErrorReporter& report);

    AppSettings* m_pSettings;
    mutable std::uint64_t m_nDataBytes = 0;  // of the mapped samples, as last found on disk
    mutable bool m_bDataFileShrunk = false;  // the file lost bytes while mapped
    bool m_bDataChangeTold = false;
};
