// The Project Manager driven through its widgets: composing new projects of every kind,
// dragging profiles, the questions of OK, and the backup that Cancel restores from.

#include "app/project/advdlg.h"
#include "platform/core/fileerror.h"
#include "app/project/advwarning.h"
#include "app/project/propdlg.h"
#include "model/profileorder.h"
#include "app/project/proflist.h"
#include "app/project/projmngr.h"
#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/pathhelpers.h"
#include "model/quarvisproject.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/core/tempfiles.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/copyprogressdlg.h"
#include "platform/gui/filedlg.h"

#include "../../model/projectfixtures.h"
#include "../appfixtures.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using projectfixtures::Fix;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

// Profile files in lower case, as the dialog's own tests choose them.
ProfileFiles Plain(int traces = 3, const std::string& coordinates = "", const std::string& markers = "")
{
    ProfileFiles f;
    f.upperCase = false;
    f.traces = traces;
    f.coordinates = coordinates;
    f.markers = markers;
    return f;
}

const std::string kFixes = Fix(1, 52.1, 13.1, 30.0) + Fix(3, 52.2, 13.2, 30.0);

// The backups of the project Site that Project Managers keep in `folder`: files of the
// program's temporary names for "~Site.qvx", with their folder, in name order.
std::vector<std::string> Backups(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (platform::IsTemporaryFileName(name) && name.starts_with(".~Site.qvx.qvtmp-"))
            paths.push_back(GetFolderOfPath(folder + "/x") + name);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The document with its window hooks; every reload checks that the offsets the views
// would read belong to the project as it is.
class ManagerDoc : public CQuarvisDoc {
public:
    explicit ManagerDoc(AppSettings& settings) : CQuarvisDoc(settings) {}

    int ReloadDataViews(int) override
    {
        ++reloads;
        decltype(m_setOffsets) sets;
        decltype(m_profileOffsets) profiles;
        ::ComputeProfileOffsets(*m_pProject, 0, false, false, sets, profiles);
        if (sets != m_setOffsets || profiles != m_profileOffsets || m_nFirstVisibleProfile < 0)
            ++staleReloads;
        return 1;
    }
    int RunPropertiesDialog(CPropDlg& dialog) override
    {
        ++propertyDialogs;
        dialog.m_fDistToStart = 7.0f;
        return IDOK;
    }

    int reloads = 0;
    int staleReloads = 0;
    int propertyDialogs = 0;
};

// The dialog with its inner dialogs answered.
class TestManager : public CProjMngr {
public:
    int RunAdvWarning(CAdvWarning& dialog) override
    {
        warnings.push_back(dialog.m_bShowAgain);
        dialog.m_bShowAgain = 0;
        return IDOK;
    }
    int RunGeneralDialog(CAdvDlg& dialog) override
    {
        general = std::make_unique<CAdvDlg>();
        general->m_bEqualInterval = dialog.m_bEqualInterval;
        general->m_dDistance = dialog.m_dDistance;
        dialog.m_bEqualInterval = 1;
        dialog.m_bRight = 1;
        dialog.m_bLeft = 0;
        dialog.m_bOpposite = 1;
        dialog.m_dDistance = 2.0;
        return IDOK;
    }

    std::vector<int> warnings;
    std::unique_ptr<CAdvDlg> general;  // what the General dialog was given
};

std::vector<std::string> Rows(const QListWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

class ProjMngrTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        platform::SetFileDialogResponder([this](const platform::FileDialogRequest& request) {
            requests.push_back(request);
            platform::FileDialogAnswer answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        });
        src = testsupport::ScratchDir();
        dir = testsupport::ScratchDir();
        for (int i = g_filterList.GetSize() - 1; i >= 0; --i)
            g_filterList.RemoveFilter(i);
    }
    void TearDown() override
    {
        manager.reset();
        platform::SetFileDialogResponder({});
        platform::SetCopyProgressResponder({});
        platform::SetWriteFaultHook({});
    }

    // The dialog as File > New (mode 0) or View > Project Manager (mode 1) opens it.
    TestManager& Open(int mode, const std::string& path)
    {
        manager = std::make_unique<TestManager>();
        manager->m_pDoc = &doc;
        manager->m_strPath = path;
        if (mode == 1) {
            manager->m_nMode = 1;
            manager->m_bTypeLocked = 1;
            manager->m_bPathEditable = 0;
        }
        manager->InitDialog();
        manager->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
        return *manager;
    }

    // "Add" of the profile list, the file dialog answering `paths`.
    void AddProfiles(const std::vector<std::string>& paths)
    {
        answers.push_back(platform::FileDialogAnswer(paths));
        manager->m_btnAddProfiles->click();
    }

    // Drags row `from` with the mouse and drops it at `to` (a point of the list's client area).
    void Drag(int from, QPoint to)
    {
        CProfList* list = manager->m_listProfiles;
        QWidget* viewport = list->viewport();
        const QPoint start = list->visualItemRect(list->item(from)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(0, to.y() > start.y() ? 12 : -12));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
    QPoint RowPoint(int row, int dy = 0) const
    {
        const QRect r = manager->m_listProfiles->visualItemRect(manager->m_listProfiles->item(row));
        return r.center() + QPoint(0, dy);
    }

    KRadarProfileSet& Set(int i) const { return *doc.m_pProject->m_sets[static_cast<std::size_t>(i)]; }
    std::vector<std::string> Names(int set, int row = 0) const
    {
        std::vector<std::string> names;
        const KProfileMatrix& m = Set(set).m_matrix;
        for (int c = 0; c < static_cast<int>(m.m_channels[static_cast<std::size_t>(row)].size()); ++c)
            names.push_back(fs::path(m.GetProfileAt(row, c)->GetDataPath()).stem().string());
        return names;
    }
    KBaseLineProfile& Baseline(int set, int column) const
    {
        return *dynamic_cast<KBaseLineProfile*>(Set(set).m_matrix.GetProfile(column));
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : testsupport::Boxes())
            texts.push_back(b.text);
        return texts;
    }

    AppSettings settings;
    ManagerDoc doc{settings};
    std::unique_ptr<TestManager> manager;
    std::vector<platform::FileDialogRequest> requests;
    std::deque<platform::FileDialogAnswer> answers;
    std::string src;
    std::string dir;
};

// The dialog starts on the filter of its default extension: both kinds while the data width
// is detected from the files (a folder of 16-bit profiles does not look empty), a fixed
// width's own kind otherwise, whatever width the last project had.
TEST_F(ProjMngrTest, AddStartsOnTheFilterOfTheDataWidth)
{
    struct Case {
        int profSize;
        int data32;
        const char* extension;
        const char* firstFilter;
    };
    const Case cases[] = {
        {0, 1, "rd7", "Kavrel (*.rd3 *.rd7)"},
        {0, 0, "rd3", "Kavrel (*.rd3 *.rd7)"},
        {1, 1, "rd3", "Kavrel (*.rd3)"},
        {1, 0, "rd3", "Kavrel (*.rd3)"},
        {2, 1, "rd7", "Kavrel (*.rd7)"},
        {2, 0, "rd7", "Kavrel (*.rd7)"},
    };
    TestManager& m = Open(0, dir + "/Project0");
    m.m_btnAddBaseline->click();
    for (const Case& c : cases) {
        settings.m_nProfSize = c.profSize;
        settings.m_bData32 = c.data32;
        requests.clear();
        AddProfiles({});
        ASSERT_EQ(1u, requests.size());
        const platform::FileDialogRequest& request = requests[0];
        EXPECT_EQ(c.extension, request.defaultExtension) << c.profSize << c.data32;
        EXPECT_EQ(c.firstFilter, platform::NameFilterOfExtension(request.filter, request.defaultExtension).toStdString())
            << c.profSize << c.data32;
    }
}

TEST_F(ProjMngrTest, NewBaselineProjectFromOutsideFilesKeepsTheDraggedOrderOnDisk)
{
    for (const char* name : {"A", "B", "C"})
        WriteProfile(src, name, Plain(3, "", name == std::string("A") ? "2\t1\t3\tfirst\r\n" : ""));
    const std::string folder = dir + "/survey";
    doc.m_pProject->m_strBasePath = folder + "/Project0";
    TestManager& m = Open(0, folder + "/Project0");

    EXPECT_TRUE(m.m_radioBaseline->isChecked());
    EXPECT_FALSE(m.m_checkDualspan->isChecked());
    EXPECT_FALSE(m.m_btnOK->isEnabled());  // no baseline yet
    EXPECT_FALSE(m.m_btnAddProfiles->isEnabled());
    m.m_btnAddBaseline->click();
    EXPECT_EQ(std::vector<std::string>{"Baseline 1"}, Rows(m.m_listBaselines));
    EXPECT_TRUE(m.m_btnOK->isEnabled());

    // Chosen in any order, added sorted; each one unit further along the baseline.
    AddProfiles({src + "/C.rd3", src + "/A.rd3", src + "/B.rd3"});
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("rd7", requests[0].defaultExtension);
    EXPECT_EQ("Kavrel (*.rd3;*.rd7)|*.rd3;*.rd7|Kavrel (*.rd3)|*.rd3|Kavrel (*.rd7)|*.rd7|All files (*.*)|*.*||",
              requests[0].filter);
    EXPECT_EQ(platform::OFN_ALLOWMULTISELECT | platform::OFN_FILEMUSTEXIST, requests[0].flags);
    EXPECT_EQ(folder + "/", requests[0].initialFolder);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Rows(m.m_listProfiles));
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(k, Baseline(0, k).m_dDist2Base);
        EXPECT_DOUBLE_EQ(270.0, Baseline(0, k).m_dAngle);
        EXPECT_DOUBLE_EQ(2.0, Baseline(0, k).m_end.x);
    }
    EXPECT_EQ(2, m.m_listProfiles->currentRow());

    // A onto C: A goes before C; list and project agree.
    Drag(0, RowPoint(2));
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Rows(m.m_listProfiles));
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Names(0));
    EXPECT_EQ(1, doc.m_nFirstVisibleProfile);
    EXPECT_EQ(0, doc.staleReloads);

    testsupport::QueueAnswer(IDYES);  // create the folder
    testsupport::QueueAnswer(IDYES);  // copy the profiles
    m.m_btnOK->click();
    EXPECT_EQ(IDOK, m.ModalResult());
    EXPECT_EQ((std::vector<std::string>{"Project path does not exist. Do you want to create path?",
                                        "3 of 3 profile(s) are in different location then project folder.\nDo you "
                                        "want to copy them to the project folder?"}),
              BoxTexts());
    EXPECT_EQ(folder + "/Project0.qvx", doc.GetPathName());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(folder + "/", fs::path(Set(0).m_matrix.GetProfile(k)->GetDataPath()).parent_path().string() + "/");
    EXPECT_EQ(1u, Set(0).m_matrix.GetProfile(1)->m_markerList.m_markers.size());

    // Saved and opened again: the order the user made, every file in the project folder.
    ASSERT_EQ(1, doc.OnSaveDocument(doc.GetPathName()));
    for (const char* file : {"A.rad", "A.rd3", "A.mrk", "B.rad", "B.rd3", "C.rd3", "Project0.qvx"})
        EXPECT_TRUE(fs::exists(folder + "/" + file)) << file;
    EXPECT_TRUE(fs::exists(src + "/A.rd3"));
    ManagerDoc reopened(settings);
    ASSERT_EQ(1, reopened.OnOpenDocument(folder + "/Project0.qvx"));
    const KProfileMatrix& again = reopened.m_pProject->m_sets[0]->m_matrix;
    ASSERT_EQ(3, again.GetCount());
    std::vector<std::string> order;
    for (int k = 0; k < 3; ++k) {
        order.push_back(fs::path(again.GetProfile(k)->GetDataPath()).filename().string());
        EXPECT_EQ(folder, fs::path(again.GetProfile(k)->GetDataPath()).parent_path().string());
    }
    EXPECT_EQ((std::vector<std::string>{"B.rd3", "A.rd3", "C.rd3"}), order);
}

TEST_F(ProjMngrTest, DropsMoveTheColumnAndTheListIsRefilledFromTheSet)
{
    for (const char* name : {"P0", "P1", "P2", "P3"})
        WriteProfile(src, name, Plain(3, kFixes));
    TestManager& m = Open(0, dir + "/Project0");
    m.m_radioGPS->click();
    EXPECT_EQ(2, doc.m_pProject->m_nVersion);
    AddProfiles({src + "/P0.rd3", src + "/P1.rd3", src + "/P2.rd3", src + "/P3.rd3"});
    ASSERT_EQ(4, m.m_listProfiles->count());
    EXPECT_TRUE(m.m_btnOK->isEnabled());

    struct Case {
        const char* name;
        int from;
        int row;
        int dy;  // from the row's centre; below it the drop still names that row
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"row 0 onto row 3", 0, 3, 0, {"P1", "P2", "P0", "P3"}},
        {"row 3 onto row 0", 3, 0, 0, {"P3", "P1", "P2", "P0"}},
        {"lower half of row 0", 2, 0, 4, {"P2", "P3", "P1", "P0"}},
        {"below the last row", 0, 3, 30, {"P3", "P1", "P0", "P2"}},
    };
    for (const Case& c : cases) {
        Drag(c.from, RowPoint(c.row, c.dy));
        EXPECT_EQ(c.order, Names(0)) << c.name;
        EXPECT_EQ(c.order, Rows(m.m_listProfiles)) << c.name;
    }
    EXPECT_EQ(0, doc.staleReloads);
    EXPECT_EQ(1, m.m_bModified);
}

TEST_F(ProjMngrTest, DualspanPairsAreTakenFromTheChannelSuffix)
{
    for (const char* name : {"LINE01_1", "LINE01_2", "LINE02_1", "LINE02_2", "A_1B", "LINE_1_2", "SOLO_1"})
        WriteProfile(src, name, Plain());
    TestManager& m = Open(0, dir + "/Project0");
    m.m_checkDualspan->click();  // an empty project: no question
    EXPECT_TRUE(m.m_checkDualspan->isChecked());
    EXPECT_EQ(3, doc.m_pProject->m_nVersion);
    EXPECT_EQ(2, doc.m_pProject->m_nChannels);
    m.m_btnAddBaseline->click();

    // A name without a channel suffix, or with its partner missing, adds nothing at all.
    struct Refused {
        std::vector<std::string> files;
        std::string message;
    };
    const Refused refused[] = {
        {{src + "/LINE01_1.rd3", src + "/A_1B.rd3"}, "Dualspan is selected. A_1B is not a valid profile."},
        {{src + "/LINE_1_2.rd3"}, "Dualspan is selected. corrensondent profile channel LINE_1_1 was not found."},
        {{src + "/SOLO_1.rd3"}, "Dualspan is selected. corrensondent profile channel SOLO_2 was not found."},
    };
    for (const Refused& r : refused) {
        testsupport::ResetBoxes();
        AddProfiles(r.files);
        EXPECT_EQ(std::vector<std::string>{r.message}, BoxTexts());
        EXPECT_EQ(0, Set(0).m_matrix.GetCount());
    }

    // One channel chosen finds its partner; both channels chosen give one column.
    testsupport::ResetBoxes();
    AddProfiles({src + "/LINE02_2.rd3", src + "/LINE01_1.rd3", src + "/LINE02_1.rd3"});
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ((std::vector<std::string>{"LINE01", "LINE02"}), Rows(m.m_listProfiles));
    EXPECT_EQ((std::vector<std::string>{"LINE01_1", "LINE02_1"}), Names(0, 0));
    EXPECT_EQ((std::vector<std::string>{"LINE01_2", "LINE02_2"}), Names(0, 1));

    // The same pair again, and the same name from elsewhere, are refused alike.
    const std::string other = testsupport::ScratchDir();
    WriteProfile(other, "LINE01_1", Plain());
    WriteProfile(other, "LINE01_2", Plain());
    for (const std::string& chosen : {src + "/LINE01_2.rd3", other + "/LINE01_1.rd3"}) {
        SCOPED_TRACE(chosen);
        testsupport::ResetBoxes();
        AddProfiles({chosen});
        EXPECT_EQ(std::vector<std::string>{"profile LINE01 already exist. Can't be added"}, BoxTexts());
        EXPECT_EQ(2, Set(0).m_matrix.GetCount());
    }

    testsupport::QueueAnswer(IDYES);
    m.m_btnOK->click();
    ASSERT_EQ(IDOK, m.ModalResult());
    ASSERT_EQ(1, doc.OnSaveDocument(doc.GetPathName()));
    KQuarvisProject reread(settings);
    ASSERT_TRUE(reread.Read(dir + "/Project0.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(3, reread.m_nVersion);
    ASSERT_EQ(2, reread.m_sets[0]->m_matrix.GetChannelCount());
    EXPECT_EQ(2, reread.m_sets[0]->m_matrix.GetCount());
    EXPECT_EQ(dir + "/LINE02_2.rd3", reread.m_sets[0]->m_matrix.GetProfileAt(1, 1)->GetDataPath());
}

TEST_F(ProjMngrTest, AKindSwitchWithAFailingProfileLeavesTheProjectAsItWas)
{
    WriteProfile(src, "A", Plain(3, kFixes));
    WriteProfile(src, "B", Plain(3));  // no coordinates
    WriteProfile(src, "C", Plain(3, kFixes));
    TestManager& m = Open(0, dir + "/Project0");
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/A.rd3", src + "/B.rd3", src + "/C.rd3"});
    std::vector<const KRadarProfile*> before;
    for (int k = 0; k < 3; ++k)
        before.push_back(Set(0).m_matrix.GetProfile(k));

    testsupport::QueueAnswer(IDYES);  // baselines exist: continue
    m.m_radioGPS->click();
    EXPECT_EQ((std::vector<std::string>{
                  "You already have one or more baselines in this project! Do you want to continue?",
                  "3 Can not find file with coordinates for " + src + "/B.rd3"}),
              BoxTexts());
    EXPECT_TRUE(m.m_radioBaseline->isChecked());
    EXPECT_FALSE(m.m_radioGPS->isChecked());
    EXPECT_EQ(1, doc.m_pProject->m_nVersion);
    ASSERT_EQ(3, Set(0).m_matrix.GetCount());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(before[static_cast<std::size_t>(k)], Set(0).m_matrix.GetProfile(k)) << k;
        EXPECT_EQ("BaseLineProfile", Set(0).m_matrix.GetProfile(k)->GetTypeName());
    }
    EXPECT_EQ(std::vector<std::string>{"Baseline 1"}, Rows(m.m_listBaselines));

    // With the coordinates there, three baselines become the one GPS set.
    testsupport::WriteFile(src + "/B.cor", kFixes);
    m.m_btnAddBaseline->click();
    m.m_btnAddBaseline->click();
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(IDYES);
    m.m_radioGPS->click();
    EXPECT_EQ(1u, BoxTexts().size());
    EXPECT_EQ(2, doc.m_pProject->m_nVersion);
    ASSERT_EQ(1u, doc.m_pProject->m_sets.size());
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(0));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ("GPSProfile", Set(0).m_matrix.GetProfile(k)->GetTypeName());
    EXPECT_EQ((std::vector<std::string>{"A.rd3", "B.rd3", "C.rd3"}), Rows(m.m_listProfiles));
    EXPECT_EQ(0, m.m_listBaselines->count());
    EXPECT_FALSE(m.m_btnAddBaseline->isEnabled());

    // And back: baseline profiles again, listed under "Baseline 1".
    m.m_radioBaseline->click();
    EXPECT_EQ(1, doc.m_pProject->m_nVersion);
    EXPECT_EQ("BaseLineProfile", Set(0).m_matrix.GetProfile(2)->GetTypeName());
    EXPECT_EQ(std::vector<std::string>{"Baseline 1"}, Rows(m.m_listBaselines));
    EXPECT_EQ(0, doc.staleReloads);
}

TEST_F(ProjMngrTest, CancelOnTheOpenProjectLeavesFilesAndMemoryAsBefore)
{
    WriteProfile(dir, "L1", Plain(3, "", "1\t1\t2\tkept\r\n"));
    WriteProfile(dir, "L2", Plain());
    WriteProfile(dir, "L3", Plain());
    WriteProfile(src, "X", Plain());
    const std::string project = testsupport::WriteFile(
        dir + "/Site.qvx",
        "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\nSTOP_X:2.000\r\n"
        "STOP_Y:0.000\r\nNUMBER_OF_PROFILES:3\r\nL1\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:0.000\r\n"
        "L2\r\nX_LENGTH:0.500\r\nX_ANGLE:90.000\r\nX_DIST2BASE:1.000\r\nL3\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\n"
        "X_DIST2BASE:2.000\r\n");
    ASSERT_EQ(1, doc.OnOpenDocument(project));
    // Unsaved work: a new marker and a filter list that is not on disk.
    KMarker marker;
    marker.m_nTrace = 2;
    marker.m_nSample = 3;
    marker.m_strComment = "unsaved";
    Set(0).m_matrix.GetProfile(1)->m_markerList.Add(marker);
    doc.SetModifiedFlag(true);
    doc.m_nFirstVisibleProfile = 1;
    ASSERT_TRUE(g_filterList.Load(testsupport::WriteFile(src + "/list.fdf", "FILTER:1\r\nSTART:3\r\nEND:9\r\n").c_str()));
    const int filters = g_filterList.GetSize();
    ASSERT_EQ(1, filters);
    const std::string memory = projectfixtures::Describe(*doc.m_pProject);
    const auto files = testsupport::ReadFolder(dir);

    TestManager& m = Open(1, doc.m_pProject->GetPathName());
    // Opening writes the backup and nothing else.
    auto opened = testsupport::ReadFolder(dir);
    ASSERT_EQ(std::vector<std::string>{m.m_strBackupPath}, Backups(dir));
    const std::string backup = fs::path(m.m_strBackupPath).filename().string();
    EXPECT_EQ(0u, opened[backup].find("VERSION:1\r\nNUMBER_OF_BASELINES:1\r\n"));
    opened.erase(backup);
    EXPECT_EQ(files, opened);
    EXPECT_TRUE(m.BackupWritten());
    EXPECT_FALSE(m.m_radioBaseline->isEnabled());
    EXPECT_FALSE(m.m_editPath->isEnabled());
    EXPECT_EQ(1, m.m_listProfiles->currentRow());

    // Edits of every kind, then Cancel. L2 is drawn reversed, so the drag changes the offsets.
    m.m_listProfiles->setCurrentRow(2);
    m.m_btnDeleteProfile->click();
    const QRect last = m.m_listProfiles->visualItemRect(m.m_listProfiles->item(1));
    Drag(0, QPoint(last.center().x(), last.bottom() + 8));
    EXPECT_EQ((std::vector<std::string>{"L2", "L1"}), Names(0));
    EXPECT_EQ((decltype(doc.m_setOffsets){0, -2}), doc.m_profileOffsets[0]);
    m.m_btnGeneral->click();
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/X.rd3"});
    m.m_listBaselines->setCurrentRow(0);
    m.m_btnDeleteBaseline->click();
    ASSERT_EQ(1u, doc.m_pProject->m_sets.size());
    EXPECT_EQ(0, doc.staleReloads);
    m.m_btnCancel->click();

    EXPECT_EQ(IDCANCEL, m.ModalResult());
    EXPECT_EQ(files, testsupport::ReadFolder(dir));
    EXPECT_EQ(memory, projectfixtures::Describe(*doc.m_pProject));
    EXPECT_EQ(filters, g_filterList.GetSize());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(project, doc.GetPathName());
    EXPECT_EQ(dir + "/Site", doc.m_pProject->GetPathName());
    EXPECT_EQ(1, doc.m_nFirstVisibleProfile);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

// A backup that another program spoilt or removed while the dialog was open cannot
// restore the project: the user is told so, truly (a spoilt file is kept, a removed one
// is gone), and the project stays whole as the dialog left it.
TEST_F(ProjMngrTest, ABackupThatCannotBeReadIsToldTrulyAndTheProjectStaysWhole)
{
    WriteProfile(dir, "L1", Plain());
    WriteProfile(dir, "L2", Plain());
    const std::string project = testsupport::WriteFile(
        dir + "/Site.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                           "START_Y: 0.000\r\nSTOP_X:1.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
                           "L1\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:0.000\r\nL2\r\n"
                           "X_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n");
    struct Case {
        const char* name;
        bool spoilt;  // else removed
        const char* told;
    };
    for (const Case& c : {Case{"spoilt", true, "\nThe backup file is kept; the project stays as the Project "
                                               "Manager left it."},
                          Case{"removed", false, "\nThe backup file is gone; the project stays as the Project "
                                                 "Manager left it."}}) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        ASSERT_EQ(1, doc.OnOpenDocument(project));
        TestManager& m = Open(1, doc.m_pProject->GetPathName());
        const std::string backup = m.m_strBackupPath;
        m.m_btnDeleteProfile->click();
        if (c.spoilt)
            testsupport::WriteFile(backup, "VERSION:9\r\n");
        else
            fs::remove(backup);
        m.m_btnCancel->click();

        EXPECT_EQ(IDCANCEL, m.ModalResult());
        EXPECT_EQ(std::vector<std::string>{"The project could not be restored from its backup file\n" + backup + c.told},
                  BoxTexts());
        EXPECT_EQ(c.spoilt, fs::exists(backup));
        ASSERT_EQ(1u, doc.m_pProject->m_sets.size());
        EXPECT_EQ(std::vector<std::string>{"L2"}, Names(0));
        EXPECT_EQ(dir + "/Site", doc.m_pProject->GetPathName());
        EXPECT_TRUE(doc.IsModified());
        fs::remove(backup);
    }
}

// The three lines L1, L2, L3 of one baseline in `folder`, the project file Site.qvx.
std::string WriteThreeLines(const std::string& folder)
{
    for (const char* name : {"L1", "L2", "L3"})
        WriteProfile(folder, name, Plain(3, "", "1\t1\t2\tm\r\n"));
    return testsupport::WriteFile(
        folder + "/Site.qvx",
        "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\nSTOP_X:10.000\r\n"
        "STOP_Y:0.000\r\nNUMBER_OF_PROFILES:3\r\nL1\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:0.000\r\n"
        "L2\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:1.000\r\nL3\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\n"
        "X_DIST2BASE:2.000\r\n");
}

// Files of the names a backup had (the user's own, one whose name differs only in case,
// a link) are never written, read or removed: the dialog keeps its backup under a
// temporary name of its own beside the project, and Cancel and OK remove only that.
TEST_F(ProjMngrTest, AFileOfTheBackupsNameIsLeftAsItWas)
{
    const std::string project = WriteThreeLines(dir);
    struct Case {
        const char* name;
        const char* file;
        bool link;
    };
    for (const Case& c : {Case{"the user's own", "~Site.qvx", false}, Case{"another case", "~SITE.QVX", false},
                          Case{"a link to nowhere", "~Site.qvx", true}}) {
        SCOPED_TRACE(c.name);
        const std::string theirs = dir + "/" + c.file;
        if (c.link)
            fs::create_symlink(dir + "/nowhere.qvx", theirs);
        else
            testsupport::WriteFile(theirs, "the user's own file");
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(ok ? "OK" : "Cancel");
            testsupport::ResetBoxes();
            ASSERT_EQ(1, doc.OnOpenDocument(project));
            const std::string before = projectfixtures::Describe(*doc.m_pProject);
            TestManager& m = Open(1, doc.m_pProject->GetPathName());
            ASSERT_TRUE(m.BackupWritten());
            EXPECT_EQ(std::vector<std::string>{m.m_strBackupPath}, Backups(dir));
            EXPECT_EQ(0u, testsupport::ReadFile(m.m_strBackupPath).find("VERSION:1\r\n"));
            m.m_btnDeleteProfile->click();
            (ok ? m.m_btnOK : m.m_btnCancel)->click();
            EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
            EXPECT_EQ(ok ? 2 : 3, Set(0).m_matrix.GetCount());
            if (!ok)
                EXPECT_EQ(before, projectfixtures::Describe(*doc.m_pProject));
            EXPECT_TRUE(Backups(dir).empty());
            if (c.link) {
                EXPECT_TRUE(fs::is_symlink(theirs));
                EXPECT_FALSE(fs::exists(dir + "/nowhere.qvx"));
            } else {
                EXPECT_EQ("the user's own file", testsupport::ReadFile(theirs));
            }
        }
        fs::remove(theirs);
    }
}

// A project folder where no file can be made (here: gone, as with a removed stick)
// leaves the Project Manager no backup: it says so and does not change the project.
TEST_F(ProjMngrTest, ABackupThatCannotBeWrittenKeepsTheProjectAsItIs)
{
    const std::string project = WriteThreeLines(dir);
    ASSERT_EQ(1, doc.OnOpenDocument(project));
    const std::string before = projectfixtures::Describe(*doc.m_pProject);
    fs::rename(dir, dir + "-gone");
    std::string backupPath;
    testsupport::ResetBoxes();
    EXPECT_EQ(IDCANCEL, CProjMngr::Run(doc, nullptr, 1, doc.m_pProject->GetPathName(), backupPath));
    fs::rename(dir + "-gone", dir);
    EXPECT_EQ(std::vector<std::string>{"The Project Manager cannot change the project: its backup\n" + dir +
                                       "/\ncould not be written.\ncannot create a file in " + dir +
                                       "/: No such file or directory"},
              BoxTexts());
    EXPECT_EQ(before, projectfixtures::Describe(*doc.m_pProject));
    EXPECT_TRUE(Backups(dir).empty());
    EXPECT_EQ(nullptr, doc.m_pProjMngr);
}

// The other program of the test below; skipped when this test program runs as itself.
// Its Project Manager keeps a backup of its own (a temporary file of its process) beside
// the first program's and the user's file: Cancel restores its own state. Then it deletes
// L1 for good and saves, and ends while its manager is open once more, as a program that
// is killed would, leaving that backup.
TEST_F(ProjMngrTest, TheOtherProgramsManager)
{
    const char* project = std::getenv(appfixtures::kOtherProgramProject);
    if (!project || !*project)
        GTEST_SKIP() << "run as another program by EachSessionRestoresItsOwnState";
    const std::string folder = GetFolderOfPath(project);
    ASSERT_EQ(1, doc.OnOpenDocument(project));
    const std::string opened = projectfixtures::Describe(*doc.m_pProject);
    for (int session = 0; session < 3; ++session) {
        TestManager& m = Open(1, doc.m_pProject->GetPathName());
        ASSERT_TRUE(m.BackupWritten());
        const std::string backup = m.m_strBackupPath;
        EXPECT_EQ(folder + ".~Site.qvx.qvtmp-" + std::to_string(::getpid()) + "-",
                  backup.substr(0, backup.find('-', backup.find(".qvtmp-") + 7) + 1));
        EXPECT_EQ(2u, Backups(GetFolderOfPath(project)).size()) << "the first program's and this one's";
        if (session == 2)
            break;  // ends with the dialog open
        m.m_listProfiles->setCurrentRow(0);
        m.m_btnDeleteProfile->click();
        (session == 0 ? m.m_btnCancel : m.m_btnOK)->click();
        EXPECT_FALSE(fs::exists(backup));
        if (session == 0)
            EXPECT_EQ(opened, projectfixtures::Describe(*doc.m_pProject));
    }
    EXPECT_EQ((std::vector<std::string>{"L2", "L3"}), Names(0));
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    // Saved in the manager's absence: the project file now names L2 and L3.
    EXPECT_EQ(1, doc.OnSaveDocument(doc.GetPathName()));
}

// Two programs (two processes that share no lock) have one project open, and their
// Project Managers are open at the same time, beside a file of the user's that has the
// name backups once had. Each keeps a backup of its own: Cancel in one restores that
// one's own state without a word, and removes its own backup; the user's file stays as
// it was. The backup the other program left when it ended with its manager open is
// reclaimed when this one next reads a project there (Cancel reads its backup): that
// program is gone. The other program saved the project meanwhile: the next Save here
// asks before replacing that project file.
TEST_F(ProjMngrTest, EachSessionRestoresItsOwnState)
{
    const std::string project = WriteThreeLines(dir);
    const std::string users = testsupport::WriteFile(dir + "/~Site.qvx", "the user's own file");
    ASSERT_EQ(1, doc.OnOpenDocument(project));
    // L3 deleted here and kept, not yet saved.
    TestManager& first = Open(1, doc.m_pProject->GetPathName());
    first.m_listProfiles->setCurrentRow(2);
    first.m_btnDeleteProfile->click();
    first.m_btnOK->click();
    ASSERT_EQ(IDOK, first.ModalResult());
    const std::string mine = projectfixtures::Describe(*doc.m_pProject);

    TestManager& m = Open(1, doc.m_pProject->GetPathName());
    const std::string own = m.m_strBackupPath;
    ASSERT_EQ(std::vector<std::string>{own}, Backups(dir));
    const std::string backup = testsupport::ReadFile(own);
    ASSERT_TRUE(appfixtures::RunAsAnotherProgram("ProjMngrTest.TheOtherProgramsManager", project));
    EXPECT_EQ(backup, testsupport::ReadFile(own));
    std::vector<std::string> left = Backups(dir);
    std::erase(left, own);
    ASSERT_EQ(1u, left.size()) << "the other program's";
    EXPECT_NE(backup, testsupport::ReadFile(left.front()));

    m.m_listProfiles->setCurrentRow(0);
    m.m_btnDeleteProfile->click();
    m.m_btnCancel->click();
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(mine, projectfixtures::Describe(*doc.m_pProject));
    EXPECT_EQ((std::vector<std::string>{"L1", "L2"}), Names(0));
    EXPECT_TRUE(Backups(dir).empty());
    EXPECT_EQ("the user's own file", testsupport::ReadFile(users));

    const std::string saved = testsupport::ReadFile(project);
    testsupport::QueueAnswer(IDNO);
    EXPECT_EQ(0, doc.OnSaveDocument(project));
    EXPECT_EQ(std::vector<std::string>{project + " was changed by another program since it was opened. Replace it?"},
              BoxTexts());
    EXPECT_EQ(saved, testsupport::ReadFile(project));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ProjMngrTest, OnlyABackupTheDialogWroteIsDeleted)
{
    // A stray ".qvx" in the current folder is no backup of a new project.
    const fs::path saved = fs::current_path();
    fs::current_path(dir);
    testsupport::WriteFile(dir + "/.qvx", "someone's file");
    WriteProfile(src, "G", Plain(3, kFixes));
    TestManager& m = Open(0, dir + "/Project0");
    m.m_radioGPS->click();
    AddProfiles({src + "/G.rd3"});
    testsupport::QueueAnswer(IDYES);
    m.m_btnOK->click();
    fs::current_path(saved);
    EXPECT_EQ(IDOK, m.ModalResult());
    EXPECT_FALSE(m.BackupWritten());
    EXPECT_EQ("someone's file", testsupport::ReadFile(dir + "/.qvx"));
    EXPECT_TRUE(m.m_strBackupPath.empty());
}

TEST_F(ProjMngrTest, DeletingKeepsTheFirstShownProfileValidAndTheOffsetsCurrent)
{
    for (const char* name : {"A", "B", "C"})
        WriteProfile(src, name, Plain(8));
    TestManager& m = Open(0, dir + "/Project0");
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/A.rd3", src + "/B.rd3"});
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/C.rd3"});
    ASSERT_EQ(2u, doc.m_pProject->m_sets.size());
    ASSERT_EQ(1, Set(1).m_matrix.GetCount());

    // The last profile of a set: nothing left to show, but never row -1.
    m.m_btnDeleteProfile->click();
    EXPECT_EQ(0, m.m_listProfiles->count());
    EXPECT_EQ(0, doc.m_nFirstVisibleProfile);
    EXPECT_FALSE(m.m_btnDeleteProfile->isEnabled());
    // Through the Delete key as well.
    m.m_listBaselines->setCurrentRow(0);
    ASSERT_EQ(2, m.m_listProfiles->count());
    m.m_listProfiles->setCurrentRow(1);
    QTest::keyClick(m.m_listProfiles, Qt::Key_Delete);
    EXPECT_EQ(std::vector<std::string>{"A"}, Names(0));
    m.m_btnDeleteProfile->click();
    EXPECT_EQ(0, doc.m_nFirstVisibleProfile);

    m.m_btnDeleteBaseline->click();
    m.m_btnDeleteBaseline->click();
    EXPECT_TRUE(doc.m_pProject->m_sets.empty());
    EXPECT_EQ(0, doc.m_nFirstVisibleProfile);
    EXPECT_FALSE(m.m_btnOK->isEnabled());
    EXPECT_GT(doc.reloads, 0);
    EXPECT_EQ(0, doc.staleReloads);
}

TEST_F(ProjMngrTest, OkCopiesOnRequestAndLeavesOutWhatTheUserRefuses)
{
    for (const char* name : {"A", "B", "C"})
        WriteProfile(src, name, Plain());
    struct Case {
        const char* name;
        std::vector<int> answers;
        std::vector<std::string> kept;
        bool closed;
        int bTraces;  // traces of the B in the project folder afterwards
    };
    const Case cases[] = {
        {"no copies: the outside profiles leave", {IDNO}, {}, true, 5},
        {"copy, but keep the B that is there", {IDYES, IDNO}, {"A", "C"}, true, 5},
        {"copy over B", {IDYES, IDYES}, {"A", "B", "C"}, true, 3},
        {"cancel at the overwrite question", {IDYES, IDCANCEL}, {"A", "B", "C"}, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = testsupport::ScratchDir();
        WriteProfile(folder, "B", Plain(5));  // a B of another survey in the project folder
        doc.m_pProject = std::make_unique<KQuarvisProject>(settings);
        testsupport::ResetBoxes();
        TestManager& m = Open(0, folder + "/Project0");
        m.m_btnAddBaseline->click();
        AddProfiles({src + "/A.rd3", src + "/B.rd3", src + "/C.rd3"});
        for (int answer : c.answers)
            testsupport::QueueAnswer(answer);
        m.m_btnOK->click();
        EXPECT_EQ(c.closed, !m.isVisible());
        if (c.closed)
            EXPECT_EQ(IDOK, m.ModalResult());
        EXPECT_EQ(c.kept, Names(0));
        if (!c.closed)
            EXPECT_EQ(c.kept, Rows(m.m_listProfiles));
        if (c.answers.size() > 1)
            EXPECT_EQ("Profile B exist in target folder. Do you want to overwrite it?", BoxTexts().at(1));
        EXPECT_EQ(static_cast<std::size_t>(c.bTraces) * 4 * 2, testsupport::ReadFile(folder + "/B.rd3").size());
    }
}

// A copy that fails says why, as the system gave it: the disk is full. The files it
// added go again (no header is left without its samples), so OK with room again copies
// without asking to overwrite a profile that is not there.
TEST_F(ProjMngrTest, ACopyThatFailsNamesTheReasonAndLeavesNothingBehind)
{
    WriteProfile(src, "A", Plain(3, "", "1\t2\t3\tm\r\n"));
    const std::string folder = testsupport::ScratchDir();
    doc.m_pProject = std::make_unique<KQuarvisProject>(settings);
    testsupport::ResetBoxes();
    TestManager& m = Open(0, folder + "/Project0");
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/A.rd3"});
    const std::string full = folder + "/A.rd3";
    // The copies are written beside the folder's files first: the file is known by its name.
    platform::SetWriteFaultHook(
        [](const std::string& path, std::uint64_t) { return path.ends_with("/A.rd3") ? ENOSPC : 0; });
    testsupport::QueueAnswer(IDYES);     // copy them
    testsupport::QueueAnswer(IDCANCEL);  // the copy failed: stop
    m.m_btnOK->click();
    platform::SetWriteFaultHook({});
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ("Failed to copy profile A.\ncannot write " + full + ": No space left on device", BoxTexts().at(1));
    EXPECT_TRUE(fs::is_empty(folder));

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(IDYES);
    m.m_btnOK->click();
    EXPECT_EQ(std::vector<std::string>{BoxTexts().at(0)}, BoxTexts());
    EXPECT_EQ(IDOK, m.ModalResult());
    for (const char* file : {"/A.rad", "/A.mrk", "/A.rd3"})
        EXPECT_EQ(testsupport::ReadFile(src + file), testsupport::ReadFile(folder + file)) << file;
}

// A B of another survey lies in the project folder and the user lets OK overwrite it;
// then the disk fills amid B's samples and the user stops. Every file of the folder is
// as it was, B's header and markers too, and the profiles still refer to their files.
TEST_F(ProjMngrTest, ACopyThatFailsLeavesTheProfileItWouldOverwrite)
{
    for (const char* name : {"A", "B"})
        WriteProfile(src, name, Plain(3, "", "1\t2\t3\tm\r\n"));
    const std::string folder = testsupport::ScratchDir();
    WriteProfile(folder, "B", Plain(5, "", "9\t9\t9\tanother survey\r\n"));
    const auto before = testsupport::ReadFolder(folder);
    doc.m_pProject = std::make_unique<KQuarvisProject>(settings);
    testsupport::ResetBoxes();
    TestManager& m = Open(0, folder + "/Project0");
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/A.rd3", src + "/B.rd3"});
    platform::SetWriteFaultHook(
        [](const std::string& path, std::uint64_t) { return path.ends_with("/B.rd3") ? ENOSPC : 0; });
    testsupport::QueueAnswer(IDYES);     // copy them
    testsupport::QueueAnswer(IDYES);     // overwrite B
    testsupport::QueueAnswer(IDCANCEL);  // the copy failed: stop
    m.m_btnOK->click();
    platform::SetWriteFaultHook({});
    EXPECT_TRUE(m.isVisible());
    ASSERT_EQ(3u, BoxTexts().size());
    EXPECT_EQ("Failed to copy profile B.\ncannot write " + folder + "/B.rd3: No space left on device", BoxTexts()[2]);
    EXPECT_EQ(before, testsupport::ReadFolder(folder));
    for (int column = 0; column < 2; ++column)
        EXPECT_TRUE(IsSameFolder(src, GetFolderOfPath(Set(0).m_matrix.GetProfile(column)->GetDataPath())));
}

// A marker file this program cannot read goes into the project folder byte for byte
// with its profile, and saving the new project keeps it so, without a question.
TEST_F(ProjMngrTest, OkCopiesMarkersItCannotReadAsTheyAre)
{
    WriteProfile(src, "A", Plain());
    const std::string newer = "HEADER VERSION:102\r\n1\t2\t3\tfrom a newer program\r\n";
    testsupport::WriteFile(src + "/A.mrk", newer);
    const std::string folder = testsupport::ScratchDir();
    doc.m_pProject = std::make_unique<KQuarvisProject>(settings);
    TestManager& m = Open(0, folder + "/Project0");
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/A.rd3"});
    testsupport::ResetBoxes();
    testsupport::QueueAnswer(IDYES);  // copy them
    m.m_btnOK->click();
    EXPECT_EQ(IDOK, m.ModalResult());
    EXPECT_EQ(newer, testsupport::ReadFile(folder + "/A.mrk"));
    testsupport::ResetBoxes();
    EXPECT_EQ(1, doc.OnSaveDocument(folder + "/Project0.qvx"));
    EXPECT_TRUE(testsupport::Boxes().empty()) << BoxTexts().at(0);
    EXPECT_EQ(newer, testsupport::ReadFile(folder + "/A.mrk"));
    EXPECT_EQ(newer, testsupport::ReadFile(src + "/A.mrk"));
}

// Cancel in the progress dialog, whenever pressed, takes back this OK's copies: every
// file of the folder is as it was (also one the copies replaced), the profiles copied
// before refer to their old files, the dialog stays open, and no box follows. Every
// piece up to the Cancel is reported.
TEST_F(ProjMngrTest, CancelWhileCopyingTakesBackEveryCopy)
{
    ProfileFiles big = Plain(static_cast<int>(platform::kCopyPieceBytes / 8) + 10, "", "1\t2\t3\tm\r\n");
    for (const char* name : {"A", "B"})
        WriteProfile(src, name, big);
    // Three files a profile; A's samples in two pieces, and B's.
    for (const int stop : {1, 3, 4, 5, 8}) {
        SCOPED_TRACE(platform::Format("Cancel at piece %d", stop));
        const std::string folder = testsupport::ScratchDir();
        testsupport::WriteFile(folder + "/B.mrk", "another survey's markers");  // the user lets it be replaced
        doc.m_pProject = std::make_unique<KQuarvisProject>(settings);
        testsupport::ResetBoxes();
        TestManager& m = Open(0, folder + "/Project0");
        m.m_btnAddBaseline->click();
        AddProfiles({src + "/A.rd3", src + "/B.rd3"});
        int pieces = 0;
        platform::SetCopyProgressResponder([&](const platform::CopyProgress&) { return ++pieces != stop; });
        testsupport::QueueAnswer(IDYES);
        m.m_btnOK->click();
        EXPECT_EQ(stop, pieces);
        EXPECT_TRUE(m.isVisible());
        EXPECT_EQ(1u, testsupport::Boxes().size());
        // Only B's markers of the other survey are there, as they were.
        EXPECT_EQ((std::map<std::string, std::string>{{"B.mrk", "another survey's markers"}}),
                  testsupport::ReadFolder(folder));
        EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names(0));
        for (int column = 0; column < 2; ++column) {
            const KRadarProfile& profile = *Set(0).m_matrix.GetProfile(column);
            EXPECT_TRUE(IsSameFolder(src, GetFolderOfPath(profile.GetDataPath())));
            EXPECT_TRUE(profile.IsLoaded());
            EXPECT_EQ(1u, profile.m_markerList.m_markers.size());
        }
    }
}

TEST_F(ProjMngrTest, AddedProfilesStandOneUnitApartFromTheFirst)
{
    for (const char* name : {"A", "B", "C", "D"})
        WriteProfile(src, name, Plain());
    TestManager& m = Open(0, dir + "/Project0");
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/A.rd3"});
    EXPECT_DOUBLE_EQ(1.0, Baseline(0, 0).m_end.x);  // one profile: a baseline of length 1
    Baseline(0, 0).m_dDist2Base = 2.5;
    AddProfiles({src + "/C.rd3", src + "/B.rd3"});
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(2.5 + k, Baseline(0, k).m_dDist2Base) << k;
        EXPECT_DOUBLE_EQ(0.0, Baseline(0, k).m_dLength);
        EXPECT_DOUBLE_EQ(270.0, Baseline(0, k).m_dAngle);
        EXPECT_DOUBLE_EQ(0.0, Baseline(0, k).m_start.x);
        EXPECT_DOUBLE_EQ(2.0, Baseline(0, k).m_end.x);
    }

    // "General": right of the baseline, every second one reversed, 2 units apart.
    {
        platform::Settings store;
        store.WriteInt(AppSettings::kAdvState, 3);
        store.WriteString(AppSettings::kAdvDist, "1,5");
        store.Flush();
    }
    m.m_btnGeneral->click();
    ASSERT_NE(nullptr, m.general);
    EXPECT_DOUBLE_EQ(1.0, m.general->m_dDistance);  // read as the C library reads it
    EXPECT_DOUBLE_EQ(4.5, Baseline(0, 1).m_dDist2Base);
    EXPECT_DOUBLE_EQ(6.5, Baseline(0, 2).m_dDist2Base);
    EXPECT_DOUBLE_EQ(90.0, Baseline(0, 1).m_dAngle);
    EXPECT_DOUBLE_EQ(1.5, Baseline(0, 1).m_dLength);  // 3 traces of 0.5
    EXPECT_DOUBLE_EQ(270.0, Baseline(0, 2).m_dAngle);
    EXPECT_DOUBLE_EQ(4.0, Baseline(0, 0).m_end.x);
    const platform::Settings store;
    EXPECT_EQ(11, store.GetInt(AppSettings::kAdvState, 0));
    EXPECT_EQ(" 2.0", store.GetString(AppSettings::kAdvDist, ""));

    // "Advanced": the warning while it is wanted, then the document's properties.
    {
        platform::Settings writable;
        writable.WriteInt(AppSettings::kAdvWarnFlag, 1);
        writable.Flush();
    }
    m.m_listProfiles->setCurrentRow(1);
    m.m_btnAdvanced->click();
    m.m_btnAdvanced->click();
    EXPECT_EQ(std::vector<int>{1}, m.warnings);
    EXPECT_EQ(0, platform::Settings().GetInt(AppSettings::kAdvWarnFlag, 1));
    EXPECT_EQ(2, doc.propertyDialogs);
    EXPECT_EQ(3, m.m_listProfiles->count());
}

// Profiles > Add that adds nothing (every file chosen is refused) changes no
// geometry: the baseline keeps its end and every profile its angle, length and distance,
// so no marker moves; the project is not marked modified.
TEST_F(ProjMngrTest, AnAddThatAddsNothingChangesNoGeometry)
{
    const std::string project = WriteThreeLines(dir);
    WriteProfile(src, "L1", Plain());
    WriteProfile(src, "l2", Plain());
    struct Case {
        const char* name;
        std::vector<std::string> chosen;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"the same file", {dir + "/L1.rd3"}, {"profile L1 already exist. Can't be added"}},
        {"the same name from another folder", {src + "/L1.rd3"}, {"profile L1 already exist. Can't be added"}},
        {"a name of another case", {src + "/l2.rd3"}, {"profile L2 already exist. Can't be added"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, doc.OnOpenDocument(project));
        const std::string before = projectfixtures::Describe(*doc.m_pProject);
        ASSERT_NE(std::string::npos, before.find("end 10.000 0.000 0.000 length 0.000 angle 90.000"));
        testsupport::ResetBoxes();
        TestManager& m = Open(1, doc.m_pProject->GetPathName());
        AddProfiles(c.chosen);
        EXPECT_EQ(c.told, BoxTexts());
        EXPECT_EQ(before, projectfixtures::Describe(*doc.m_pProject));
        EXPECT_EQ(0, m.m_bModified);
        m.m_btnOK->click();
        EXPECT_EQ(IDOK, m.ModalResult());
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(0, doc.staleReloads);
    }
}

// A project names each profile once: the Project Manager does not add a profile another
// baseline holds, whether it is chosen as the same file, under a name of another case,
// or through links to its files; the refusal names it as the project does (as chosen
// when only its files are held). A new profile is added.
TEST_F(ProjMngrTest, AProfileAnotherBaselineHoldsIsNotAddedAgain)
{
    WriteProfile(src, "A", Plain());
    WriteProfile(src, "B", Plain());
    const std::string other = testsupport::ScratchDir();
    WriteProfile(other, "a", Plain(5));
    for (const char* ext : {".rad", ".rd3"})
        fs::create_symlink(src + "/A" + ext, other + "/ALIAS" + ext);
    TestManager& m = Open(0, dir + "/Project0");
    m.m_btnAddBaseline->click();
    AddProfiles({src + "/A.rd3"});
    m.m_btnAddBaseline->click();
    const std::string first = projectfixtures::Describe(*doc.m_pProject);
    struct Case {
        const char* name;
        std::string chosen;
        std::string told;
    };
    const Case cases[] = {
        {"the same file", src + "/A.rd3", "profile A already exist. Can't be added"},
        {"a name of another case", other + "/a.rd3", "profile A already exist. Can't be added"},
        {"links to its files", other + "/ALIAS.rd3", "profile ALIAS already exist. Can't be added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        AddProfiles({c.chosen});
        EXPECT_EQ(std::vector<std::string>{c.told}, BoxTexts());
        EXPECT_EQ(first, projectfixtures::Describe(*doc.m_pProject));
        EXPECT_EQ(0, m.m_listProfiles->count());
    }
    testsupport::ResetBoxes();
    AddProfiles({src + "/B.rd3"});
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(std::vector<std::string>{"A"}, Names(0));
    EXPECT_EQ(std::vector<std::string>{"B"}, Names(1));

    // Two of one name chosen together (this disk may hold both): the first is taken,
    // the second refused as the project now holds the first.
    WriteProfile(src, "C", Plain());
    WriteProfile(src, "c", Plain());
    testsupport::ResetBoxes();
    AddProfiles({src + "/c.rd3", src + "/C.rd3"});
    EXPECT_EQ(std::vector<std::string>{"profile C already exist. Can't be added"}, BoxTexts());
    EXPECT_EQ((std::vector<std::string>{"B", "C"}), Names(1));
}

TEST_F(ProjMngrTest, TheDialogShowsTheProjectsKindAndChoosesFolders)
{
    struct Case {
        int version;
        bool gps;
        bool pairs;
    };
    for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, true}, Case{4, true, true}}) {
        doc.m_pProject = std::make_unique<KQuarvisProject>(settings);
        doc.m_pProject->m_nVersion = c.version;
        TestManager& m = Open(0, dir + "/Project0");
        EXPECT_EQ(c.gps, m.m_radioGPS->isChecked()) << c.version;
        EXPECT_EQ(!c.gps, m.m_radioBaseline->isChecked()) << c.version;
        EXPECT_EQ(c.pairs, m.m_checkDualspan->isChecked()) << c.version;
        EXPECT_EQ(c.pairs ? 2 : 1, doc.m_pProject->m_nChannels) << c.version;
        EXPECT_EQ(!c.gps, m.m_btnAddBaseline->isEnabled()) << c.version;
        EXPECT_EQ(!c.gps, m.m_listBaselines->isEnabled()) << c.version;
        EXPECT_EQ(c.gps, m.m_btnAddProfiles->isEnabled()) << c.version;
        EXPECT_EQ(c.gps, m.m_btnOK->isEnabled()) << c.version;  // a baseline project needs a baseline
    }
    // A file's larger channel count stays.
    doc.m_pProject = std::make_unique<KQuarvisProject>(settings);
    doc.m_pProject->m_nVersion = 4;
    doc.m_pProject->m_nChannels = 3;
    Open(0, dir + "/Project0");
    EXPECT_EQ(3, doc.m_pProject->m_nChannels);

    // Dualspan on an empty GPS project: version 4 without a question; off again: 2.
    TestManager& m = *manager;
    m.m_checkDualspan->click();
    EXPECT_FALSE(m.m_checkDualspan->isChecked());
    EXPECT_EQ(2, doc.m_pProject->m_nVersion);
    m.m_checkDualspan->click();
    EXPECT_EQ(4, doc.m_pProject->m_nVersion);
    EXPECT_EQ(2, doc.m_pProject->m_nChannels);
    EXPECT_TRUE(BoxTexts().empty());

    // The folder button names the next free project of the chosen folder.
    testsupport::WriteFile(src + "/Project0.qvx", "");
    testsupport::WriteFile(src + "/Project4.qvx", "");
    answers.push_back(std::optional<std::string>(src));
    m.m_btnFolder->click();
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(requests[0].folder);
    EXPECT_EQ("Choose directory", requests[0].title);
    EXPECT_EQ(dir + "/", requests[0].fileName);
    EXPECT_EQ(src + "/Project5", m.m_editPath->text().toStdString());

    // An empty name is refused.
    m.m_editPath->clear();
    m.m_btnOK->click();
    EXPECT_EQ(std::vector<std::string>{"You have to set Project Name!"}, BoxTexts());
    EXPECT_TRUE(m.isVisible());
}

}  // namespace
