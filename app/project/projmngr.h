#pragma once

#include "platform/core/messagetarget.h"
#include "platform/gui/datadlg.h"

#include <QPoint>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAdvDlg;
class CAdvWarning;
class CFilterList;
class CProfList;
class CQuarvisDoc;
class KMarkerList;
class KQuarvisProject;
class KRadarProfileSet;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "Project Manager": composes a new project or changes the open one (name and folder,
// kind, baselines, profiles and their order). Every button changes the document's
// project at once. On the open project (mode 1) the dialog first writes a backup of the
// project file beside it, under a temporary name of its own (".~" + name + ".qvx.qvtmp-"
// and what tempfiles.h adds), from which Cancel restores the project; OK copies profiles
// that lie outside the project folder into it, on request.
class CProjMngr : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kProfileListId = 1031;

    explicit CProjMngr(QWidget* parent = nullptr);
    ~CProjMngr() override;

    // Runs the dialog on `doc` as File > New (mode 0, a new project at `path`) or View >
    // Project Manager (mode 1, the open project) do; IDOK or IDCANCEL. `backupPath` gets
    // the dialog's backup file, beside the project (empty in mode 0).
    static int Run(CQuarvisDoc& doc, QWidget* parent, int mode, const std::string& path, std::string& backupPath);

    CQuarvisDoc* m_pDoc = nullptr;
    int m_nMode = 0;           // 0 a new project, 1 the open project
    int m_bPathEditable = 1;   // the project's name and folder may be changed
    int m_bModified = 0;       // the dialog changed the project
    int m_nDragSource = -1;    // profile row where a drag began
    int m_nSavedCurSet = -1;
    int m_nSavedFirstProfile = -1;
    std::string m_strBackupPath;  // the backup project file (mode 1)
    std::uint8_t m_bOrientationEnabled = 1;
    std::uint8_t m_bTypeLocked = 0;  // the kind and Dualspan cannot be changed
    QPushButton* m_btnGeneral = nullptr;
    QPushButton* m_btnAddBaseline = nullptr;
    QPushButton* m_btnDeleteBaseline = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnFolder = nullptr;
    QPushButton* m_btnAdvanced = nullptr;
    QPushButton* m_btnDeleteProfile = nullptr;
    QPushButton* m_btnAddProfiles = nullptr;
    CProfList* m_listProfiles = nullptr;
    QListWidget* m_listBaselines = nullptr;
    QRadioButton* m_radioBaseline = nullptr;
    QRadioButton* m_radioGPS = nullptr;
    QCheckBox* m_checkDualspan = nullptr;
    std::string m_strPath;  // the project's base path: folder and name, no extension
    QLineEdit* m_editPath = nullptr;
    QPushButton* m_btnCancel = nullptr;

    // Whether this dialog wrote the backup file (only such a backup is ever deleted).
    bool BackupWritten() const { return m_bBackupWritten; }
    // Deletes the backup file, and only one this dialog wrote.
    void DeleteBackup();
    // The backup could not be written: the dialog must not edit the open project.
    bool BackupFailed() const { return m_bBackupFailed; }

    // Handlers of the buttons, lists and messages.
    void OnAddBaseline();
    void OnDeleteBaseline();
    void OnAddProfiles();
    void OnDeleteProfile();
    void OnAdvanced();
    void OnBrowseFolder();
    void OnGeneral();
    void OnProjectType();
    void OnDualspan();
    void OnSelChangeBaseline();
    void OnSelChangeProfile();
    void OnDblClkProfile();
    // The Delete key in the profile list deletes the profile: -2 when handled, else -1.
    int OnVKeyToItem(int key, int index);
    platform::LRESULT OnProfileBeginDrag(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT OnDrop(platform::WPARAM wParam, platform::LPARAM lParam);

    // The current set's profiles one unit apart along a baseline on the x axis (baseline
    // projects only).
    void ArrangeProfilesEqually();
    // The project's version from the kind and Dualspan controls.
    void ReadProjectType();
    void UpdateButtons();

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The modal dialogs the buttons open; tests answer them.
    virtual int RunAdvWarning(CAdvWarning& dialog);
    virtual int RunGeneralDialog(CAdvDlg& dialog);

private:
    // What the project held in memory that its backup file does not: restored by Cancel.
    struct ProfileState;
    struct Snapshot;

    KQuarvisProject& Project() const;
    KRadarProfileSet* SetAt(int index) const;
    // The set the profile buttons work on: the selected baseline, or the GPS set.
    int ProfileSetIndex() const;
    bool IsBaselineChecked() const;
    bool IsDualspanChecked() const;
    int Box(const std::string& text, const char* caption, unsigned flags);
    // Lists the set's profiles (current channel) by file title, without the channel
    // suffix when cutSuffix.
    void FillProfileList(int setIndex, bool cutSuffix);
    void FillBaselineList();
    // Offsets first, then the data views (and the site map): views never see stale offsets.
    void RefreshViews(bool siteMap);
    // The document's current marker may have gone with a profile.
    void ForgetCurrentMarker();
    // The data view's status pane names no profile that may be gone.
    void ForgetCursorProfile();
    bool WriteBackup();
    void TakeSnapshot();
    bool RestoreFromBackup();
    // The dialog has ended (or goes): the document no longer counts it as open.
    void Leave();
    // The profiles of set 0 as the other kind; false (after the message) when one fails,
    // with the set unchanged.
    bool ConvertProfiles(bool toBaseline);
    // After a drop in a baseline set the columns take the set's distances in their new
    // order, so sorting by distance keeps the order the user made.
    void KeepOrderByDistance(KRadarProfileSet& set);
    // Asks about the profiles that lie outside the project folder and copies them into it
    // (or drops them from the project), before OK gives the project its new path; false
    // when the user cancels or a copy fails, and the dialog is to stay open.
    bool BringProfilesIntoFolder(const std::string& folder);

    bool m_bBackupWritten = false;
    bool m_bBackupFailed = false;
    std::unique_ptr<Snapshot> m_snapshot;
};
