// The document's marker commands and the marker dialog, on a small baseline project.

#include "app/markers/mrkdlg.h"
#include "app/project/propdlg.h"
#include "app/export/dxfobject.h"
#include "app/document/quarvisdoc.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"

#include "../../model/projectfixtures.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using projectfixtures::ProfileFiles;

// Answers the selection questions from a set of rows and records the rows selected.
class FrameProbe : public platform::MessageTarget {
public:
    // Answers and records only messages whose lParam is 1; any other message or lParam returns 0
    // and leaves selectedRows alone. A row counts as selected exactly when it is in `selected`.
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (msg == UM_IS_MARKER_SELECTED && lParam == 1)
            return selected.count(static_cast<int>(wParam)) ? 1 : 0;
        if (msg == UM_SELECT_MARKER && lParam == 1)
            selectedRows.push_back(static_cast<int>(wParam));
        return 0;
    }
    // Rows the frame reports as selected. Left empty, every row reads as unselected, which the
    // tests use to edit or delete with nothing selected.
    std::set<int> selected;
    // Rows the document asked to select, in the order asked; tests clear it between commands so
    // each check sees one command's rows.
    std::vector<int> selectedRows;
};

// Records the row argument of each UM_FILL_MARKER_LIST. In these tests an insert or delete sends
// 0, and an edit of row r sends r + 1, so row 1 shows as 2.
class ListProbe : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM) override
    {
        if (msg == UM_FILL_MARKER_LIST)
            fills.push_back(static_cast<int>(wParam));
        return 0;
    }
    std::vector<int> fills;
};

// Puts counters and test-supplied steps in place of the dialogs, view updates and site map
// redraws, so the marker commands run without showing a window.
class MarkerDoc : public CQuarvisDoc {
public:
    explicit MarkerDoc(AppSettings& settings) : CQuarvisDoc(settings) {}
    void UpdateAllViews() override { ++updates; }
    // The dialog as a person would meet it: initialised, then driven by the test.
    int RunMarkerDialog(CMrkDlg& dialog) override
    {
        // InitDialog runs first so the fields hold the marker's values before the step reads or
        // changes them; the document then acts on ModalResult as it would on the real dialog's
        // return.
        dialog.InitDialog();
        ++dialogs;
        if (step)
            step(dialog);
        return dialog.ModalResult();
    }
    int RunPropertiesDialog(CPropDlg& dialog) override
    {
        dialog.InitDialog();
        ++dialogs;
        if (propStep)
            propStep(dialog);
        return dialog.ModalResult();
    }
    // Counted only; the properties test expects exactly one redraw after an accepted change.
    void RedrawSiteMap(int, int) override { ++redraws; }
    std::function<void(CMrkDlg&)> step;
    std::function<void(CPropDlg&)> propStep;
    int redraws = 0;
    int updates = 0;
    // Counts both dialog kinds. Tests expect 0 when a command must refuse before opening one.
    int dialogs = 0;
};

class MarkerOpsTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        // Each test gets a fresh folder, so files written by one test never reach another.
        dir = testsupport::ScratchDir();
        // Profile A (first in the set): markers 0 and 1; profile B: marker 2.
        Write("A", 1.0, "1\t2\t0\tfirst\r\n5\t1\t3\tsecond\r\n");
        // B's marker has type 3, the same as A's second marker, so a type-bound command reaches
        // rows 1 and 2. Rows are numbered across the set, A's markers first.
        Write("B", 5.0, "7\t3\t3\tthird\r\n");
        // One baseline from (0,0) to (10,0) with A and B at distances 1 and 5 and angle 270. The
        // properties tests start from these values.
        const std::string project =
            "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
            "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
            "A\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n"
            "B\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:5.000\r\n";
        const std::string path = testsupport::WriteFile(dir + "/Site.qvx", project);
        // The probes are attached only after the open, and the modified flag and fills are
        // cleared, so each test sees only what its own commands do.
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        doc.m_pMainFrame = &frame;
        doc.m_pMarkerList = &list;
        doc.SetModifiedFlag(false);
        list.fills.clear();
    }
    void TearDown() override
    {
        // The probes are members declared after doc, so they are destroyed before it. Clearing the
        // pointers keeps the document from holding pointers to destroyed objects.
        doc.m_pMainFrame = nullptr;
        doc.m_pMarkerList = nullptr;
    }
    void Write(const std::string& name, double, const std::string& markers)
    {
        ProfileFiles f;
        f.traces = 500;
        // 500 traces and 40 samples make the valid ranges 0..499 and 0..39. The range test rejects
        // 500 and 40.
        f.samples = 40;
        f.markers = markers;
        projectfixtures::WriteProfile(dir, name, f);
        // A sampling frequency of 10 (1 / (steps x calibration)).
        const std::string rad = dir + "/" + name + ".RAD";
        // The frequency lines are appended to the header that WriteProfile wrote, so its other
        // keys stay as they were.
        testsupport::WriteFile(rad, testsupport::ReadFile(rad) + "FREQUENCY STEPS:1\r\nSYSTEM CALIBRATION:0.1\r\n");
    }
    // Column 0 is profile A and column 1 is profile B, in the order the project file lists them.
    KRadarProfile& Profile(int column) { return *doc.GetCurrentSet()->m_matrix.GetProfile(column); }
    std::vector<std::string> Comments()
    {
        std::vector<std::string> out;
        // Stops at the first null, so the list holds every marker of the set up to the index past
        // its end.
        for (int i = 0; KMarker* m = doc.GetMarkerAt(i); ++i)
            out.push_back(m->m_strComment);
        return out;
    }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> out;
        for (const auto& b : testsupport::Boxes())
            out.push_back(b.text + "|" + b.caption);
        return out;
    }

    AppSettings settings;
    MarkerDoc doc{settings};
    FrameProbe frame;
    ListProbe list;
    std::string dir;
};

TEST_F(MarkerOpsTest, InsertMirrorsReversedTracesAndBecomesCurrent)
{
    ASSERT_EQ("first", Profile(0).m_markerList.m_markers[0].m_strComment);
    // With 500 traces, a profile that is not forward mirrors trace 10 to 500 - 1 - 10 = 489.
    const bool forward = doc.IsProfileForward(&Profile(1)) != 0;
    doc.InsertMarker(5, 1, 10, 7);
    const KMarker& added = Profile(1).m_markerList.m_markers.back();
    EXPECT_EQ(forward ? 10 : 489, added.m_nTrace);
    EXPECT_EQ(7, added.m_nSample);
    EXPECT_EQ(5, added.m_nType);
    EXPECT_EQ(1, added.m_bVisible);
    EXPECT_EQ(&added, doc.m_pCurMarker);
    // A's two markers and B's one come first, so the new marker at the end of B is index 3.
    EXPECT_EQ(3, doc.m_nCurMarker);
    EXPECT_EQ(5, doc.m_nLastMarkerType);
    EXPECT_EQ(std::vector<int>{0}, list.fills);
    EXPECT_EQ(1, doc.updates);
    EXPECT_TRUE(doc.IsModified());

    // Flip the direction and insert again: the other branch of the mirror.
    doc.m_bBaselineFromEnd = !doc.m_bBaselineFromEnd;
    const bool forwardNow = doc.IsProfileForward(&Profile(1)) != 0;
    doc.InsertMarker(1, 1, 10, 7);
    EXPECT_EQ(forwardNow ? 10 : 489, Profile(1).m_markerList.m_markers.back().m_nTrace);
}

TEST_F(MarkerOpsTest, InsertOutsideTheSetChangesNothing)
{
    // Row -1 and rows from 2 up lie outside the two profiles, so no marker is added and nothing is
    // sent to the list.
    for (int row : {-1, 2, 100}) {
        doc.InsertMarker(1, row, 0, 0);
        EXPECT_EQ(3, static_cast<int>(Comments().size())) << row;
    }
    // A set index the project does not have: the insert is dropped and the project stays
    // unmodified.
    doc.m_nCurSet = 5;
    doc.InsertMarker(1, 0, 0, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(list.fills.empty());
}

TEST_F(MarkerOpsTest, EditOneMarkerTakesEveryValue)
{
    doc.m_nCurMarker = 1;
    // The current marker alone is selected, so the dialog edits one marker with every field
    // enabled.
    frame.selected = {1};
    doc.step = [](CMrkDlg& d) {
        EXPECT_EQ("Edit Marker", d.windowTitle().toStdString());
        EXPECT_EQ("5", d.m_wndTrace->text().toStdString());
        EXPECT_EQ("second", d.m_wndComment->toPlainText().toStdString());
        EXPECT_EQ(3, d.m_wndType->currentIndex());
        EXPECT_EQ(14, d.m_wndType->count());
        EXPECT_EQ("Type 1", d.m_wndType->itemText(0).toStdString());
        EXPECT_TRUE(d.m_wndTrace->isEnabled());
        EXPECT_EQ("A.RD3", d.m_wndProfile->text().toStdString());
        // 499 and 39 are the largest trace and sample this 500 x 40 profile accepts.
        d.m_wndTrace->setText("499");
        d.m_wndSample->setText("39");
        d.m_wndType->setCurrentIndex(6);
        d.m_wndComment->setPlainText("edited");
        d.accept();
    };
    doc.EditMarker();
    const KMarker& m = Profile(0).m_markerList.m_markers[1];
    EXPECT_EQ(499, m.m_nTrace);
    EXPECT_EQ(39, m.m_nSample);
    EXPECT_EQ(6, m.m_nType);
    EXPECT_EQ("edited", m.m_strComment);
    EXPECT_EQ(&m, doc.m_pCurMarker);
    EXPECT_EQ(std::vector<int>{2}, list.fills);  // row 1 rewritten
    EXPECT_TRUE(doc.IsModified());
}

// A comment in the Windows code page, left alone while the trace changes, is saved with
// the bytes it came with; a typed one is stored in the code page.
TEST_F(MarkerOpsTest, CommentBytesSurviveAnEditOfOtherFields)
{
    // Rewrites A's markers with bytes outside ASCII and reopens the project so the document reads
    // them from the file.
    Write("A", 1.0, "1\t2\t0\tR\xF6hre \x80\x81\r\n5\t1\t3\tsecond\r\n");
    ASSERT_EQ(1, doc.OnOpenDocument(doc.GetPathName()));
    doc.m_nCurMarker = 0;
    doc.step = [](CMrkDlg& d) {
        EXPECT_EQ(d.m_wndComment->toPlainText(), QString::fromUtf16(u"R\u00F6hre \u20AC\u0081"));
        // Only the trace changes. The comment field is left as shown, so the save must write back
        // the original bytes, 0x81 included.
        d.m_wndTrace->setText("4");
        d.accept();
    };
    doc.EditMarker();
    ASSERT_EQ(1, doc.OnSaveDocument(doc.GetPathName()));
    const std::string mrk = testsupport::ReadFile(dir + "/A.MRK");
    EXPECT_NE(mrk.find("4\t2\t0\tR\xF6hre \x80\x81\r\n"), std::string::npos) << mrk;

    doc.m_nCurMarker = 1;
    doc.step = [](CMrkDlg& d) {
        // A typed comment is encoded on save, so the ä is stored as the single byte 0xE4.
        d.m_wndComment->setPlainText(QString::fromUtf16(u"Gel\u00E4nde"));
        d.accept();
    };
    doc.EditMarker();
    ASSERT_EQ(1, doc.OnSaveDocument(doc.GetPathName()));
    EXPECT_NE(testsupport::ReadFile(dir + "/A.MRK").find("\tGel\xE4nde\r\n"), std::string::npos);
}

TEST_F(MarkerOpsTest, EditUnselectedCurrentMarkerRefreshesItsRow)
{
    // Marker 2 is current but the frame reports nothing selected. The edit still applies to it and
    // rewrites its row.
    doc.m_nCurMarker = 2;
    doc.step = [](CMrkDlg& d) {
        d.m_wndComment->setPlainText("x");
        d.accept();
    };
    doc.EditMarker();
    EXPECT_EQ("x", Profile(1).m_markerList.m_markers[0].m_strComment);
    EXPECT_EQ(std::vector<int>{3}, list.fills);  // row 2 rewritten
    EXPECT_EQ(1, doc.updates);
}

TEST_F(MarkerOpsTest, EditSeveralChangesOnlyComments)
{
    doc.m_nCurMarker = 0;
    // Every marker is selected, so the dialog turns into a comment-only edit: trace, sample and
    // type are disabled and keep their values.
    frame.selected = {0, 1, 2};
    doc.step = [](CMrkDlg& d) {
        EXPECT_FALSE(d.m_wndTrace->isEnabled());
        EXPECT_FALSE(d.m_wndSample->isEnabled());
        EXPECT_FALSE(d.m_wndType->isEnabled());
        d.m_wndComment->setPlainText("common");
        d.accept();
    };
    doc.EditMarker();
    EXPECT_EQ((std::vector<std::string>{"common", "common", "common"}), Comments());
    EXPECT_EQ(7, Profile(1).m_markerList.m_markers[0].m_nTrace);
    EXPECT_EQ(3, Profile(1).m_markerList.m_markers[0].m_nType);
    EXPECT_EQ(2, doc.m_nCurMarker);  // the last selected one
    EXPECT_EQ((std::vector<int>{1, 2, 3}), list.fills);  // every edited row rewritten
}

TEST_F(MarkerOpsTest, EditDialogRefusesOutOfRangeAndCancelKeeps)
{
    struct Case {
        const char* trace;
        const char* sample;
        const char* text;
    };
    // Each case lies one step past an edge: -1 and -4 below zero, and 500 and 40 equal to the
    // trace and sample counts.
    const Case cases[] = {
        {"-1", "3", "Trace or sample number is negative!"},
        {"2", "-4", "Trace or sample number is negative!"},
        {"500", "3", "Trace or sample number is greater than maximum value!"},
        {"2", "40", "Trace or sample number is greater than maximum value!"},
    };
    doc.m_nCurMarker = 0;
    for (const Case& c : cases) {
        testsupport::ResetBoxes();
        // Captures c by reference. The step runs inside EditMarker during the same iteration, so c
        // is still valid. The refused accept leaves ModalResult other than IDOK.
        doc.step = [&](CMrkDlg& d) {
            d.m_wndTrace->setText(c.trace);
            d.m_wndSample->setText(c.sample);
            d.accept();
            EXPECT_NE(platform::IDOK, d.ModalResult());
        };
        doc.EditMarker();
        EXPECT_EQ(std::vector<std::string>{std::string(c.text) + "|ERROR"}, BoxTexts()) << c.trace << " " << c.sample;
        EXPECT_EQ(1, Profile(0).m_markerList.m_markers[0].m_nTrace);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(MarkerOpsTest, EditWithoutCurrentMarkerDoesNothing)
{
    // -1 means no current marker; 3 and 99 are past the three markers. None may open the dialog.
    for (int current : {-1, 3, 99}) {
        doc.m_nCurMarker = current;
        doc.EditMarker();
    }
    EXPECT_EQ(0, doc.dialogs);
}

TEST_F(MarkerOpsTest, PositionTextGivesDepthInFeet)
{
    settings.m_nUnits = 1;
    settings.m_nZeroLevel = 20;
    settings.m_dVelocity = 0.1;
    doc.m_nCurMarker = 0;
    // Sample 100 less zero level 20 leaves 80; 80 x 0.1 x 0.5 / 10 = 0.4 m, which is 1.312 ft and
    // is shown as 1.31.
    Profile(0).m_markerList.m_markers[0].m_nSample = 100;
    ASSERT_DOUBLE_EQ(10.0, Profile(0).m_header.GetSamplingFrequency());
    std::string shown;
    doc.step = [&](CMrkDlg& d) { shown = d.m_wndPosition->text().toStdString(); };
    doc.EditMarker();
    // (80 x 0.1 x 0.5 / 10) / 0.3048 feet.
    EXPECT_NE(std::string::npos, shown.find("Z:1.31      ft")) << shown;
    EXPECT_EQ(0u, shown.find("X:")) << shown;
}

TEST_F(MarkerOpsTest, DeleteAsksAndRemovesSelected)
{
    doc.m_nCurMarker = 0;
    frame.selected = {0, 2};
    // Two markers are selected, so the question is the plural one. No leaves all three markers.
    testsupport::QueueAnswer(platform::IDNO);
    doc.DeleteMarkers();
    EXPECT_EQ(3u, Comments().size());
    EXPECT_EQ(std::vector<std::string>{"Do you want to delete the selected markers?|Warning"}, BoxTexts());

    testsupport::ResetBoxes();
    testsupport::QueueAnswer(platform::IDYES);
    // Yes removes rows 0 and 2 and clears the current marker; "second" moves to row 0.
    doc.DeleteMarkers();
    EXPECT_EQ(std::vector<std::string>{"second"}, Comments());
    EXPECT_EQ(-1, doc.m_nCurMarker);
    EXPECT_EQ(nullptr, doc.m_pCurMarker);
    EXPECT_EQ(std::vector<int>{0}, list.fills);
    EXPECT_TRUE(doc.IsModified());

    testsupport::ResetBoxes();
    doc.m_nCurMarker = 0;
    // A single selected marker gets the singular question.
    frame.selected = {0};
    testsupport::QueueAnswer(platform::IDYES);
    doc.DeleteMarkers();
    EXPECT_EQ(std::vector<std::string>{"Do you want to delete the marker?|Warning"}, BoxTexts());
    EXPECT_TRUE(Comments().empty());
}

TEST_F(MarkerOpsTest, DeleteWithNothingSelectedClearsCurrentWithoutQuestion)
{
    // Nothing is selected, so no question is asked. Only the current marker is cleared and all
    // three markers stay.
    doc.m_nCurMarker = 1;
    doc.DeleteMarkers();
    EXPECT_EQ(-1, doc.m_nCurMarker);
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(3u, Comments().size());
}

TEST_F(MarkerOpsTest, ShowSelectAndTypes)
{
    doc.m_nCurMarker = 1;  // type 3
    frame.selected = {0};
    // Mode 0 hides only the selected row 0. Mode 1 hides the current marker's type, 3, which
    // covers rows 1 and 2. Mode 2 with 1 shows all.
    doc.ShowMarkers(0, 0);
    EXPECT_EQ(0, doc.GetMarkerAt(0)->m_bVisible);
    EXPECT_EQ(1, doc.GetMarkerAt(1)->m_bVisible);
    doc.ShowMarkers(1, 0);
    EXPECT_EQ(0, doc.GetMarkerAt(1)->m_bVisible);
    EXPECT_EQ(0, doc.GetMarkerAt(2)->m_bVisible);
    doc.ShowMarkers(2, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, doc.GetMarkerAt(i)->m_bVisible);

    EXPECT_EQ(3, doc.SelectAllMarkers());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), frame.selectedRows);
    frame.selectedRows.clear();
    // Selects rows of the current marker's type 3, which are rows 1 and 2, never row 0 of type 0.
    doc.SelectMarkersByType(0);
    EXPECT_EQ((std::vector<int>{1, 2}), frame.selectedRows);

    EXPECT_TRUE(doc.HasMarkersOfType(3));
    EXPECT_FALSE(doc.HasMarkersOfType(4));

    // Without a current marker the type-bound commands leave everything alone.
    doc.m_nCurMarker = -1;
    frame.selectedRows.clear();
    doc.SelectMarkersByType(0);
    doc.ShowMarkers(1, 0);
    EXPECT_TRUE(frame.selectedRows.empty());
    EXPECT_EQ(1, doc.GetMarkerAt(1)->m_bVisible);
}

KBaseLineProfile& Baseline(KRadarProfile& p)
{
    // A reference dynamic_cast throws std::bad_cast when the profile is not a baseline profile, so
    // a wrong profile type fails the test.
    return dynamic_cast<KBaseLineProfile&>(p);
}

TEST_F(MarkerOpsTest, ProfilePropertiesMoveFollowingProfilesAndRecalculateDirections)
{
    // The stored state starts at 3. After the dialog it must keep those bits and gain 8.
    platform::Settings().WriteInt(AppSettings::kAdvState, 3);
    settings.m_nUnits = 1;
    doc.m_nFirstVisibleProfile = 0;
    KRadarProfile* a = &Profile(0);
    KRadarProfile* b = &Profile(1);
    doc.propStep = [](CPropDlg& d) {
        EXPECT_EQ("PROFILE: A.RD3", d.m_labelProfile->text().toStdString());
        EXPECT_EQ("Samples: 40", d.m_labelSamples->text().toStdString());
        EXPECT_EQ("Traces: 500", d.m_labelTraces->text().toStdString());
        EXPECT_EQ("ft", d.m_labelUnits[0]->text().toStdString());
        // 1 m is 3.281 ft, so the dialog shows A's distance of 1 in feet. 6.562 ft comes back as
        // about 2 m.
        EXPECT_FLOAT_EQ(3.281f, d.m_fDistToStart);  // 1 m shown in feet, 3 decimals
        EXPECT_FALSE(d.m_btnOpposite->isChecked());
        d.m_editDistToStart->setText("6.562");  // 2.0000976 m
        d.m_checkRecalcDirections->setChecked(true);
        d.m_btnOpposite->setEnabled(true);
        d.m_btnOpposite->setChecked(true);
        d.accept();
    };
    // Answers the follow-on question. Yes moves B by the same +1 m as A, from 5 to 6.
    testsupport::QueueAnswer(platform::IDYES);
    ASSERT_EQ(platform::IDOK, doc.EditProfileProperties());
    EXPECT_EQ(std::vector<std::string>{"Distance to baseline start point was changed. \nDo you want to change it for "
                                       "all following profiles?|Question"},
              BoxTexts());
    EXPECT_NEAR(2.0, Baseline(*a).m_dDist2Base, 1e-3);
    EXPECT_NEAR(6.0, Baseline(*b).m_dDist2Base, 1e-3);
    EXPECT_NEAR(10.0, Baseline(*b).m_end.x, 1e-3);
    // An angle of 270 turned to the opposite direction gives 270 - 180 = 90.
    EXPECT_DOUBLE_EQ(90.0, Baseline(*b).m_dAngle);  // a0 = 270, opposite
    EXPECT_DOUBLE_EQ(500 * b->m_header.GetTraceInterval() - Baseline(*a).m_dLength, Baseline(*b).m_dLength);
    EXPECT_EQ(3 | 8, platform::Settings().GetInt(AppSettings::kAdvState, 0));
    EXPECT_EQ(1, doc.redraws);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MarkerOpsTest, ProfilePropertiesCancelAndBadRowsChangeNothing)
{
    doc.propStep = [](CPropDlg& d) {
        d.m_editDistToStart->setText("9");
        d.reject();
    };
    // A rejected dialog keeps A at 1. The rows that follow are outside the two profiles and open
    // no dialog, so only this one call counts.
    EXPECT_EQ(platform::IDCANCEL, doc.EditProfileProperties());
    EXPECT_DOUBLE_EQ(1.0, Baseline(Profile(0)).m_dDist2Base);
    for (int row : {-1, 2}) {
        doc.m_nFirstVisibleProfile = row;
        EXPECT_EQ(platform::IDCANCEL, doc.EditProfileProperties());
    }
    EXPECT_EQ(1, doc.dialogs);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

}  // namespace
