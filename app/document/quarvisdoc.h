#pragma once

#include "model/quarvisproject.h"
#include "platform/core/messagetarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AppSettings;
class CMapFrame;
class CMapView;
class CProjMngr;
class CQuarvisView;
class KMarker;
class KProfileCopies;
class KRadarProfile;
class QMdiArea;
class QWidget;

// Message sent to the marker list: wParam 0 empties it and refills it from the document
// in lParam (none: stays empty); wParam n > 0 rewrites row n - 1 from the current marker.
inline constexpr std::uint32_t UM_FILL_MARKER_LIST = 0x467;
// Message sent to the main frame: selects marker-list row wParam (lParam 1: without scrolling).
inline constexpr std::uint32_t UM_SELECT_MARKER = 0x46B;

// The file dialogs' choice of project files.
inline constexpr char kProjectFilter[] = "Quarvis project files (*.qvx)|*.qvx|All files (*.*)|*.*||";

// The questions about profiles outside the project folder, asked by the Project Manager
// and by Save As into another folder.
inline constexpr char kProfilesOutsideQuestion[] =
    "%d of %d profile(s) are in different location then project folder.\nDo you want to copy them to the project "
    "folder?";
inline constexpr char kProfileExistsQuestion[] = "Profile %s exist in target folder. Do you want to overwrite it?";
// Save As into another project's folder, before that folder's filter list is replaced.
inline constexpr char kFilterListExistsQuestion[] = "Filter list %s exists in target folder. Do you want to overwrite it?";
inline constexpr char kProfileCopyFailed[] = "Failed to copy profile %s.";
// The caption of the progress dialog over every copy of profiles into a project folder.
inline constexpr char kCopyingProfiles[] = "Copying profiles";

class CConvertDlg;
class CExportDlg;
class CMarkExport;
class CMrkDlg;
class CPropDlg;

// The open project, the navigation state the data view and the site map share, and the
// per-profile trace offsets. The views read and write the members directly and ask the
// document for every change of the project. Windows are reached through the hooks
// below, which the frames override; the base versions do nothing.
class CQuarvisDoc {
public:
    // The settings belong to the application and must outlive the document.
    explicit CQuarvisDoc(AppSettings& settings);
    CQuarvisDoc(const CQuarvisDoc&) = delete;
    CQuarvisDoc& operator=(const CQuarvisDoc&) = delete;
    virtual ~CQuarvisDoc();

    // File work. The results follow the class library's: TRUE for success.
    // The proposed path of a new project (the number after the last "Project<n>.qvx" of
    // "CurDir", or of the documents folder's "qvx projects" when "CurDir" is empty);
    // "CurDir" becomes that folder.
    std::string ProposeNewProjectPath();
    // A new project through the Project Manager (RunProjectManager).
    int OnNewDocument();
    // A project that cannot be opened leaves the document as it was.
    int OnOpenDocument(const std::string& path);
    int OnSaveDocument(const std::string& path);
    void OnFileSaveAs();
    // Asks whether to save a modified project: Yes saves, No saves nothing and leaves
    // the changes marked unsaved. FALSE for Cancel or a save that failed.
    int AskToSave();
    // AskToSave before the project closes: No drops the changes.
    int SaveModified();
    // Saves under the document's path name, or asks for one when it has none.
    int DoFileSave();
    // Asks about unsaved changes (SaveModified), then closes the project; the document is
    // then empty. Cancel or a failed save keep the project open and modified (FALSE).
    int OnCloseDocument();
    void OnAddProject();
    void OnProjectManager();

    // Switches.
    void OnToggleFilters();
    void OnMigration();
    void OnToggleSurfaceMarkers();
    void EditProfileFilter();
    bool CanEditFilterList() const;
    bool CanConvertBaseLineToGPS() const;

    // Profile order and offsets.
    void ApplyToAllProfiles(int descending);
    int ComputeProfileOffsets(int firstSet, int unused = 0);
    int IsProfileForward(const KRadarProfile* profile) const;
    int GetVisibleProfileCount() const;
    int GetMarkerIndexOffset() const;
    int GetMarkerIndex(const KMarker* marker) const;
    KMarker* GetMarkerAt(int index) const;

    // Marker editing. Selection lives in the marker list, asked through m_pMainFrame.
    // A new marker on displayed profile `row` (0 = first displayed) of the current set;
    // `trace` is in screen order. Nothing happens when there is no such profile.
    void InsertMarker(std::uint8_t type, int row, int trace, int sample);
    // The marker dialog for the current marker, or one comment for several selected ones.
    void EditMarker();
    // After a question, deletes the selected markers.
    void DeleteMarkers();
    // A marker of `profile` dropped at a new trace and sample (a drag in the data view):
    // it becomes the current marker, its marker-list row shows the new place and the
    // project is modified. A drop on the marker's own place changes nothing.
    void MoveMarker(KRadarProfile& profile, KMarker& marker, int trace, int sample);
    // Visible flag of the selected markers (mode 0), of those of the current marker's
    // type (1) or of all (2). Redrawing is the caller's.
    void ShowMarkers(int mode, int visible);
    int SelectAllMarkers();
    void SelectMarkersByType(int all);
    int HasMarkersOfType(int type) const;
    // "Advanced properties" of base-line profile m_nFirstVisibleProfile of the current
    // set; the dialog's result (IDCANCEL without one, or for a GPS profile).
    int EditProfileProperties();

    // File > Export: kind 0 DXF, 1 ASCII, 2 Trackfold. Only the markers selected in the
    // marker list are written; with none selected the user is asked first.
    void ExportMarkers(int kind);
    // The ASCII table of the selected markers; GPS columns follow IsMapUtmMode. False,
    // after an "Error" box naming the file, when it could not be written; a file that
    // was there stays as it was.
    bool ExportAscii(const std::string& path);
    // The Trackfold file of the selected markers of one type; failures as ExportAscii.
    bool ExportTrackfold(const std::string& path, int type);
    // The "Error" box of a file that could not be written or copied.
    static void ReportWriteFailure(const std::string& path, const std::string& reason);
    // Asks whether a file of the project that another program changed since this one
    // read or wrote it is to be replaced; true for Yes.
    static bool MayReplaceChangedFile(const std::string& path);
    // Why an export or printout may not be written into `path`: it is a file of the
    // open project (KQuarvisProject::IsProjectFile), which the text tells; empty when it
    // may. Every export and printout asks this before it writes.
    std::string WhyNotOutputFile(const std::string& path) const;
    // Trackfold files hold GPS positions: GPS projects (version 2 or 4) only.
    bool CanExportTrackfold() const;
    // Tools > Convert project BL to GPS: copies every profile under a new numbered name,
    // places it along the baseline given in latitude/longitude and reopens the result
    // as a GPS project. No file of the open project is written (numbers whose names are
    // its files are passed over; its own project file is refused as the target); other
    // files of those names are replaced only after one question. The files go into place
    // together once all are written: a conversion that fails or is cancelled leaves
    // every file as it was and the open project open.
    void OnConvertBaseLineToGPS();

    // Another program may shorten a sample file while the project has it mapped; its
    // missing traces then read as empty and the project stays open. This tells the user
    // once about each such file (one box for all found so far); the number told.
    int ReportChangedDataFiles();
    bool HasUntoldDataFileChanges() const;

    // The current set, or null when m_nCurSet is no set of the project.
    KRadarProfileSet* GetCurrentSet() const;
    // The current profile of the current set's current channel, or null.
    KRadarProfile* GetCurrentProfile() const;

    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }
    // Work not saved: the modified flag, or the changes of a Project Manager open on the
    // project (they join that flag only at its OK).
    bool HasUnsavedWork() const;
    // For a program that ends at once: what this session keeps beside the project while
    // a dialog is open (the Project Manager's backup) goes.
    void RemoveSessionFiles();
    const std::string& GetPathName() const { return m_strPathName; }
    // A printout's job name (the project file's name, or "Quarvis" before it has one),
    // and the PDF file offered for it beside the project: its title, `suffix`, ".pdf";
    // empty for a project never saved.
    std::string GetPrintTitle() const;
    std::string GetPdfPath(const std::string& suffix) const;
    // The path the document is saved under; with addToRecent also the recent-file list.
    void SetPathName(const std::string& path, bool addToRecent = true);
    AppSettings& GetSettings() const { return *m_pSettings; }

    // The site map. The data view's frame opens it on its first activation when the
    // setting "MapVisible" says so; the View > Site Map command hides, shows or creates
    // it; the data view's frame closes it as it goes.
    int CreateSiteMapIfVisible();
    void OnSiteMap();
    bool OnUpdateSiteMap() const { return m_bMapShown != 0; }
    // Closes the frame of the first view other than `keep`, noting in m_bMapVisible
    // whether that was the site map.
    void CloseOtherFrames(const QWidget* keep);
    CMapView* FindMapView() const;
    // The data view, or null.
    virtual CQuarvisView* FindProfileView() const;

    // Window hooks (the frames and views override them).
    virtual int ReloadDataViews(int unused);
    // Redraws the site map; with reinit every view takes the project afresh.
    virtual void RedrawSiteMap(int unused, int reinit);
    // Every view shows the document again (the base redraws the site map).
    virtual void UpdateAllViews();
    // Where the site map's frame goes: the main window's MDI client, or null for a
    // window of its own.
    virtual QMdiArea* GetMdiArea() const;
    // The main window's Window > Tile: the frames side by side.
    virtual void TileWindowsVertically();
    virtual void UpdateFrameTitle();
    virtual void AddToRecentFileList(const std::string& path);
    // Each data view toggles its filters or surface markers and redraws.
    virtual void ToggleViewFilters();
    virtual void ToggleViewSurfaceMarkers();
    // The profile view reloads its traces (migration follows m_bMigration) and redraws.
    virtual void ReloadProfileView();
    // The overwrite warning before Add Project: IDOK to go on.
    virtual int RunFileWarnDialog();
    // The Project Manager on this document: mode 0 a new project at `path`, 1 the open
    // project. IDOK or IDCANCEL; backupPath gets the dialog's backup file, beside the
    // project.
    virtual int RunProjectManager(int mode, const std::string& path, std::string& backupPath);
    // The marker dialog, modal: IDOK or IDCANCEL.
    virtual int RunMarkerDialog(CMrkDlg& dialog);
    // The profile properties dialog, modal: IDOK or IDCANCEL.
    virtual int RunPropertiesDialog(CPropDlg& dialog);
    // The filter list editor over a profile; true when the list was changed.
    virtual bool EditFilters(KRadarProfile& profile);
    // The export dialogs and the coordinate dialog, modal: IDOK or IDCANCEL.
    virtual int RunExportDialog(CExportDlg& dialog);
    virtual int RunMarkExportDialog(CMarkExport& dialog);
    virtual int RunConvertDialog(CConvertDlg& dialog);
    // The coordinate mode of the document's site map: true for UTM. Without a site map
    // the ASCII export writes latitude/longitude, the map's own default.
    virtual bool IsMapUtmMode() const;

    std::unique_ptr<KQuarvisProject> m_pProject;
    int m_nFirstVisibleTrace = 0;
    int m_nFirstVisibleSample = 0;
    int m_nCurMarker = -1;
    int m_nDragProfile = 0;
    int m_nCurSet = 0;
    int m_nCurProfile = 0;
    int m_nFirstVisibleProfile = 0;
    int m_nLastMarkerType = 0;
    std::vector<std::int32_t> m_setOffsets;
    int m_nVisibleTraces = 0;
    std::vector<std::vector<std::int32_t>> m_profileOffsets;
    KMarker* m_pCurMarker = nullptr;
    CMapFrame* m_pMapFrame = nullptr;  // the site map's frame once created; its view clears it
    CProjMngr* m_pProjMngr = nullptr;  // the Project Manager while it is open; it sets and clears this
    int m_bMapShown = 0;
    int m_bMapVisible = 1;
    int m_bProjectOpen = 0;
    int m_bMigration = 0;
    int m_bGpsVerticalProjection = 0;
    int m_bBaselineFromEnd = 0;
    int m_bGpsAlignRight = 0;

    // Whether the current channel's markers may replace the other channel's, for every
    // set (a channel switch) or the current set (a save). Where the other channel has
    // markers of its own the user is asked, once for the open project; markers that
    // are the same, or none, are replaced without a question.
    bool MayCopyMarkersToOtherChannel(bool allSets);

    // The marker list of the main frame's marker bar; null while there is none.
    platform::MessageTarget* m_pMarkerList = nullptr;
    // The main frame: answers UM_IS_MARKER_SELECTED, takes UM_SELECT_MARKER. Null: no
    // marker is selected.
    platform::MessageTarget* m_pMainFrame = nullptr;

private:
    struct MovedProfile {
        KRadarProfile* profile;
        std::string oldBase;
    };
    void FillMarkerList(const CQuarvisDoc* doc);
    // Every profile of every set and channel.
    std::vector<KRadarProfile*> AllProfiles() const;
    // Copies the profiles that lie elsewhere into `folder` through `copies`, after the
    // questions, puts the copies in place and has the profiles use them (`moved`, for
    // RestoreProfiles). `otherFilterList` (when not empty) is the filter list of another
    // project there that the save would replace: it is asked about with the profiles.
    // False, with nothing switched and every file of the folder as it was, when the user
    // or a copy stops it. Keep or Revert of `copies` is the caller's.
    bool MoveProfilesToFolder(const std::string& folder, const std::string& otherFilterList,
                              std::vector<MovedProfile>& moved, KProfileCopies& copies);
    // The box after a profile's copy failed: "Failed to copy profile <name>." and why;
    // true for Retry.
    static bool MayRetryProfileCopy(const std::string& name, const std::string& why);
    static bool RelocateProfile(KRadarProfile& profile, const std::string& base);
    static void RestoreProfiles(const std::vector<MovedProfile>& moved);
    // A new site-map frame for this document, shown.
    void CreateMapFrame();
    // Writes the project; false, after a box, when any of its files could not be written.
    // A file that another program changed since this one read or wrote it, a marker
    // file this one could not read, or another project's filter list, is replaced only
    // when the user says so; `keptChanged` tells whether one was kept.
    bool WriteProject(const std::string* saveAsBase, bool* keptChanged = nullptr);
    // Asks before a write as if the base path were `basePath` replaces a project file
    // this project has neither read nor written; true when there is none, or for Yes.
    bool MayReplaceUnknownProjectFile(const std::string& basePath) const;
    // Asks, for each file a write as if the base path were `basePath` would replace
    // that another program changed, for each marker file it would replace that holds
    // markers this program could not read, for a filter list with entries this program
    // could not read, and (unless `saveAs`: Save As asks with the profiles it copies)
    // for a filter list this project has neither read nor written, whether to replace
    // it; those answered No (with their lines' other channels), for the write to keep.
    std::vector<std::string> ChangedFilesToKeep(const std::string& basePath, bool saveAs = false) const;
    // Navigation back to the first profile of the first set, no current marker.
    void ResetNavigation();
    // The current indexes made valid again for the project as it is now.
    void ClampNavigation();
    // The current set's channels mirrored for a write, after the question about the
    // other channel's own markers.
    void MirrorChannelsForWrite();
    bool IsMarkerSelected(int index) const;
    // The marker list's selection by global marker index; `selected` gets the count.
    std::vector<bool> CollectSelection(int* selected = nullptr) const;
    // What the save dialogs of the exports propose: the project's folder and file title
    // followed by `suffix`.
    std::string ProposeExportPath(const std::string& suffix) const;
    // The save dialog of an export: false for Cancel; a file of the open project is
    // refused and the dialog offered again.
    bool ChooseExportFile(const char* extension, const std::string& proposed, const char* filter,
                          std::string& path) const;
    void ExportDxf(int selected, int total);

    AppSettings* m_pSettings;
    std::string m_strPathName;
    bool m_bModified = false;
    // The answer to the question about the other channel's own markers for the open
    // project: IDYES, IDNO, or 0 while not asked.
    int m_nReplaceOwnMarkers = 0;
};
