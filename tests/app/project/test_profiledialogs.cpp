// The geometry dialogs of baseline projects: "Advanced properties", "General" and
// "WARNING", each run modally the way their callers run them.

#include "app/project/advdlg.h"
#include "app/project/advwarning.h"
#include "app/project/propdlg.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "platform/core/messagebox.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::IDCANCEL;
using platform::IDOK;

// Runs `dialog` modally; `step` acts on it once it is up. A dialog the step leaves open
// is cancelled.
template <typename Dialog>
int RunModal(Dialog& dialog, const std::function<void(Dialog&)>& step)
{
    // Set only once the step has run, so a dialog that never became the active modal widget fails
    // the test instead of passing silently.
    bool stepped = false;
    // DoModal blocks in its own event loop, so a 5 ms timer started before it is how the step gets
    // to run inside that loop.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks that come before the dialog is up and modal return at once and keep polling.
        if (QApplication::activeModalWidget() != &dialog)
            return;
        // Stopped before the step, because the step's waits and simulated input process events,
        // and a tick during them would otherwise run the step a second time.
        timer.stop();
        stepped = true;
        // The dialog is made active so that simulated keys reach its edits and the hasFocus checks
        // in the steps can hold.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        step(dialog);
        // A step that leaves the dialog open, such as after a refused entry, ends with reject, so
        // DoModal returns and the refused cases see IDCANCEL.
        if (dialog.isVisible())
            dialog.reject();
    });
    timer.start();
    // The dialog's result as the tests see it: IDOK after OK, IDCANCEL after Cancel or reject.
    const int result = dialog.DoModal();
    EXPECT_TRUE(stepped) << "the dialog never opened";
    return result;
}

void TypeInto(QLineEdit* edit, const char* text)
{
    // Selecting all and pressing Backspace clears the old text through key events; the text is
    // then typed one key at a time, and an empty text leaves the edit empty.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

std::string Text(const QLabel* label)
{
    return label->text().toStdString();
}

// Only the texts, so a test can compare every box shown with one vector; captions and flags are
// left out.
std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const testsupport::RecordedBox& box : testsupport::Boxes())
        texts.push_back(box.text);
    return texts;
}

// The label whose buddy is `control`.
std::string LabelOf(const QWidget& dialog, const QWidget* control)
{
    // Returns the first label whose buddy is the control, or "(none)" so that a missing label
    // shows as a readable mismatch.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text().toStdString();
    return "(none)";
}

std::vector<std::string> GroupTitles(const QWidget& dialog)
{
    std::vector<std::string> titles;
    // Titles come back in findChildren's order, and the tests compare them in that order.
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        titles.push_back(group->title().toStdString());
    return titles;
}

void Click(QAbstractButton* button)
{
    // A real mouse press and release rather than click(), so a greyed button ignores it; the tests
    // with greyed boxes rely on this.
    QTest::mouseClick(button, Qt::LeftButton);
}

// ---------------------------------------------------------------------------------------
// Advanced properties

struct PropValues {
    // Mirrors the dialog's value members with the same types, so values can be compared before and
    // after a run; the text members are not included.
    double startX, startY, endX, endY;
    float distToStart, angle, distToCrossing;
    int opposite, recalc;
};

PropValues ValuesOf(const CPropDlg& d)
{
    return {d.m_dStartX, d.m_dStartY,         d.m_dEndX,     d.m_dEndY,           d.m_fDistToStart,
            d.m_fAngle,  d.m_fDistToCrossing, d.m_bOpposite, d.m_bRecalcDirections};
}

void ExpectValues(const PropValues& want, const CPropDlg& d)
{
    // Each field is compared exactly, so every expected number must parse to the same double or
    // float that the dialog stores.
    const PropValues got = ValuesOf(d);
    EXPECT_EQ(want.startX, got.startX);
    EXPECT_EQ(want.startY, got.startY);
    EXPECT_EQ(want.endX, got.endX);
    EXPECT_EQ(want.endY, got.endY);
    EXPECT_EQ(want.distToStart, got.distToStart);
    EXPECT_EQ(want.angle, got.angle);
    EXPECT_EQ(want.distToCrossing, got.distToCrossing);
    EXPECT_EQ(want.opposite, got.opposite);
    EXPECT_EQ(want.recalc, got.recalc);
}

// A dialog filled the way the document fills it.
void Fill(CPropDlg& d)
{
    // Values with short binary fractions, so the edits can be expected to show exactly "10.5",
    // "-2.25", "12.125" and so on.
    d.m_dStartX = 10.5;
    d.m_dStartY = -2.25;
    d.m_dEndX = 110.5;
    d.m_dEndY = 47.75;
    d.m_fDistToStart = 12.125f;
    d.m_fAngle = 90.0f;
    d.m_fDistToCrossing = 3.5f;
    d.m_strProfile = "PROFILE: line07.rd3";
    d.m_strSamples = "Samples: 512";
    d.m_strTraces = "Traces: 1200";
}

class PropDlgTest : public testing::Test {
protected:
    // Clears the recorded boxes, so Boxes() in each test counts only what that test showed.
    void SetUp() override { testsupport::ResetBoxes(); }
};

TEST_F(PropDlgTest, ShowsWhatTheCallerGaveAndOkReturnsTheEditedValues)
{
    CPropDlg dialog;
    Fill(dialog);
    // Set before DoModal; recalculation keeps its default, which the step sees as unchecked with
    // the opposite box greyed.
    dialog.m_bOpposite = 1;
    const int result = RunModal<CPropDlg>(dialog, [](CPropDlg& d) {
        EXPECT_EQ("Advanced properties", d.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Start Point", "End Point"}), GroupTitles(d));
        EXPECT_EQ("OK", d.m_okButton->text().toStdString());
        EXPECT_TRUE(d.m_okButton->isDefault());
        EXPECT_EQ("Cancel", d.m_cancelButton->text().toStdString());
        EXPECT_EQ("X:", LabelOf(d, d.m_editStartX));
        EXPECT_EQ("Y:", LabelOf(d, d.m_editStartY));
        EXPECT_EQ("X:", LabelOf(d, d.m_editEndX));
        EXPECT_EQ("Y:", LabelOf(d, d.m_editEndY));
        EXPECT_EQ("Distance to baseline start point:", LabelOf(d, d.m_editDistToStart));
        EXPECT_EQ("Angle between profile and baseline:", LabelOf(d, d.m_editAngle));
        EXPECT_EQ("Distance to baseline crossing:", LabelOf(d, d.m_editDistToCrossing));
        EXPECT_EQ("Recalculate directions for profiles", d.m_checkRecalcDirections->text().toStdString());
        EXPECT_EQ("Every second profile has opposite direction", d.m_btnOpposite->text().toStdString());

        EXPECT_EQ("10.5", Text(d.m_editStartX));
        EXPECT_EQ("-2.25", Text(d.m_editStartY));
        EXPECT_EQ("110.5", Text(d.m_editEndX));
        EXPECT_EQ("47.75", Text(d.m_editEndY));
        EXPECT_EQ("12.125", Text(d.m_editDistToStart));
        EXPECT_EQ("90", Text(d.m_editAngle));
        EXPECT_EQ("3.5", Text(d.m_editDistToCrossing));
        EXPECT_EQ("PROFILE: line07.rd3", Text(d.m_labelProfile));
        EXPECT_EQ("Samples: 512", Text(d.m_labelSamples));
        EXPECT_EQ("Traces: 1200", Text(d.m_labelTraces));
        EXPECT_TRUE(d.m_btnOpposite->isChecked());
        EXPECT_FALSE(d.m_btnOpposite->isEnabled());
        EXPECT_FALSE(d.m_checkRecalcDirections->isChecked());

        TypeInto(d.m_editStartX, "-20.125");
        TypeInto(d.m_editStartY, "3");
        // Just below the coordinate limit, so it is accepted.
        TypeInto(d.m_editEndX, "999999999.9");
        // Surrounding spaces and an exponent are accepted: " 4.5e2 " is stored as 450.0.
        TypeInto(d.m_editEndY, " 4.5e2 ");
        TypeInto(d.m_editDistToStart, "-7.5");
        TypeInto(d.m_editAngle, "45.25");
        // The distance to the crossing has no limit, so 1e12 is accepted and stored as the float
        // 1e12f.
        TypeInto(d.m_editDistToCrossing, "1e12");
        Click(d.m_okButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(testsupport::Boxes().empty());
    // The last two fields show the opposite box kept the caller's 1 and recalculation stayed 0.
    ExpectValues({-20.125, 3.0, 999999999.9, 450.0, -7.5f, 45.25f, 1e12f, 1, 0}, dialog);
    // OK writes back only the numbers; the profile text is unchanged.
    EXPECT_EQ("PROFILE: line07.rd3", dialog.m_strProfile);
}

TEST_F(PropDlgTest, CancelLeavesTheValuesAsGiven)
{
    CPropDlg dialog;
    Fill(dialog);
    const PropValues given = ValuesOf(dialog);
    const int result = RunModal<CPropDlg>(dialog, [](CPropDlg& d) {
        // Every kind of change is made here, edits and both boxes, to show that Cancel drops all
        // of them.
        TypeInto(d.m_editStartX, "1");
        TypeInto(d.m_editAngle, "33");
        Click(d.m_checkRecalcDirections);
        Click(d.m_btnOpposite);
        Click(d.m_cancelButton);
    });
    EXPECT_EQ(IDCANCEL, result);
    ExpectValues(given, dialog);
}

// Each coordinate must stay below 1,000,000,000 in absolute value; the profile values
// have no limit.
TEST_F(PropDlgTest, CoordinatesFromOneThousandMillionOnAreRefused)
{
    // A pointer to a member, so one loop can aim at a different edit of each new dialog.
    struct Case {
        QLineEdit* CPropDlg::*edit;
        const char* text;
        bool refused;
    };
    // The limit is strict on both signs: 999999999.99 passes, while 1e9 and -1000000000 are
    // refused; the two profile distances accept ±3e9.
    const Case cases[] = {
        {&CPropDlg::m_editStartX, "999999999.99", false},
        {&CPropDlg::m_editStartX, "-1000000000", true},
        {&CPropDlg::m_editStartY, "1e9", true},
        {&CPropDlg::m_editEndX, "-999999999", false},
        {&CPropDlg::m_editEndX, "1000000000.5", true},
        {&CPropDlg::m_editEndY, "-2e15", true},
        {&CPropDlg::m_editDistToStart, "3e9", false},
        {&CPropDlg::m_editDistToCrossing, "-3e9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::ResetBoxes();
        CPropDlg dialog;
        Fill(dialog);
        const PropValues given = ValuesOf(dialog);
        const int result = RunModal<CPropDlg>(dialog, [&](CPropDlg& d) {
            QLineEdit* edit = d.*c.edit;
            // The angle is changed first, so an accepted case shows that OK stored the typed
            // values (30).
            TypeInto(d.m_editAngle, "30");
            TypeInto(edit, c.text);
            Click(d.m_okButton);
            // An accepted entry has closed the dialog, so there is nothing left to check inside
            // it.
            if (!c.refused)
                return;
            // Exactly one box; after the step, RunModal rejects the dialog that stayed open.
            ASSERT_EQ(1u, testsupport::Boxes().size());
            const testsupport::RecordedBox& box = testsupport::Boxes().front();
            EXPECT_EQ("Coordinates value has to be less than 1,000,000,000!", box.text);
            EXPECT_EQ("ERROR", box.caption);
            EXPECT_EQ(platform::MB_OK | platform::MB_ICONERROR, box.flags);
            EXPECT_TRUE(d.isVisible());
            // The entry stays for the user to mend, the values stay as given.
            EXPECT_EQ(c.text, Text(edit));
            EXPECT_TRUE(edit->hasFocus());
            // Even the valid angle typed before was not stored, so a refused OK writes back
            // nothing.
            ExpectValues(given, d);
        });
        if (c.refused) {
            EXPECT_EQ(IDCANCEL, result);
            ExpectValues(given, dialog);
        } else {
            EXPECT_EQ(IDOK, result);
            EXPECT_TRUE(testsupport::Boxes().empty());
            // The angle typed in the step shows that OK stored the entries.
            EXPECT_EQ(30.0f, dialog.m_fAngle);
        }
    }
}

TEST_F(PropDlgTest, TextThatIsNotANumberIsRefusedOnceAndTheDialogStays)
{
    struct Case {
        QLineEdit* CPropDlg::*edit;
        const char* text;
    };
    // A decimal comma, an empty entry, letters, and 1e99 (which is beyond the float range of this
    // field) all get the same "Enter a number." box.
    const Case cases[] = {
        {&CPropDlg::m_editStartY, "12,5"},
        {&CPropDlg::m_editEndX, ""},
        {&CPropDlg::m_editAngle, "abc"},
        {&CPropDlg::m_editDistToCrossing, "1e99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::ResetBoxes();
        CPropDlg dialog;
        Fill(dialog);
        const PropValues given = ValuesOf(dialog);
        const int result = RunModal<CPropDlg>(dialog, [&](CPropDlg& d) {
            // A valid start X is typed first; the values still equal the given ones afterwards,
            // which shows nothing was stored.
            TypeInto(d.m_editStartX, "77");
            TypeInto(d.*c.edit, c.text);
            Click(d.m_okButton);
            // Only one box per refusal, with nothing shown for the other fields.
            EXPECT_EQ((std::vector<std::string>{"Enter a number."}), BoxTexts());
            EXPECT_TRUE(d.isVisible());
            // Focus goes back to the bad entry so the user can mend it.
            EXPECT_TRUE((d.*c.edit)->hasFocus());
        });
        EXPECT_EQ(IDCANCEL, result);
        ExpectValues(given, dialog);
    }
}

TEST_F(PropDlgTest, RecalculateDirectionsEnablesTheOppositeBox)
{
    // Run from both starting states, so the flip at the end is checked in each direction.
    for (const int opposite : {0, 1}) {
        SCOPED_TRACE(opposite);
        CPropDlg dialog;
        Fill(dialog);
        dialog.m_bOpposite = opposite;
        const int result = RunModal<CPropDlg>(dialog, [&](CPropDlg& d) {
            // Greyed while recalculation is off, yet it shows the caller's state.
            EXPECT_FALSE(d.m_btnOpposite->isEnabled());
            EXPECT_EQ(opposite != 0, d.m_btnOpposite->isChecked());
            // Checking recalculation enables the opposite box, the click then flips it, and
            // unchecking recalculation greys it again.
            Click(d.m_checkRecalcDirections);
            EXPECT_TRUE(d.m_btnOpposite->isEnabled());
            Click(d.m_btnOpposite);
            Click(d.m_checkRecalcDirections);
            EXPECT_FALSE(d.m_btnOpposite->isEnabled());
            Click(d.m_okButton);
        });
        EXPECT_EQ(IDOK, result);
        // Its state goes back even while it is greyed.
        EXPECT_EQ(1 - opposite, dialog.m_bOpposite);
        // Recalculation was clicked twice, so it is back to 0.
        EXPECT_EQ(0, dialog.m_bRecalcDirections);
    }
}

// The caller shows lengths in the display unit and labels them; the angle has no unit.
TEST_F(PropDlgTest, LengthsInMetresOrFeet)
{
    // units 0 is shown as "m" and 1 as "ft"; each case gives the texts expected for the same
    // profile and the typed distance in metres.
    struct Case {
        int units;
        const char* unit;
        const char* shownStartX;
        const char* shownDist;
        const char* typedDist;
        double metres;
    };
    // From the table: 30.48 m is shown as "100" in feet and 6.096 m as "20"; a typed 30 ft and a
    // typed 9.144 m both come back as 9.144 m.
    const Case cases[] = {
        {0, "m", "30.48", "6.096", "9.144", 9.144},
        {1, "ft", "100", "20", "30", 9.144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        AppSettings settings;
        settings.m_nUnits = c.units;
        KBaseLineProfile profile(settings);
        profile.m_start = point3D(30.48, 0.0, 0.0);
        profile.m_end = point3D(60.96, 3.048, 0.0);
        profile.m_dDist2Base = 6.096;
        profile.m_dAngle = 75.0;

        CPropDlg dialog;
        // Values go into the dialog already converted to the display unit, as the caller does.
        dialog.m_dStartX = RoundTo(settings.ToDisplayUnits(profile.m_start.x), 1000);
        dialog.m_dStartY = RoundTo(settings.ToDisplayUnits(profile.m_start.y), 1000);
        dialog.m_dEndX = RoundTo(settings.ToDisplayUnits(profile.m_end.x), 1000);
        dialog.m_dEndY = RoundTo(settings.ToDisplayUnits(profile.m_end.y), 1000);
        dialog.m_fDistToStart = static_cast<float>(RoundTo(settings.ToDisplayUnits(profile.m_dDist2Base), 1000));
        dialog.m_fAngle = static_cast<float>(profile.m_dAngle);
        // Every unit label gets the same unit name from the settings.
        for (std::string& unit : dialog.m_strUnits)
            unit = settings.GetUnitName();
        const int result = RunModal<CPropDlg>(dialog, [&](CPropDlg& d) {
            for (const QLabel* label : d.m_labelUnits)
                EXPECT_EQ(c.unit, Text(label));
            EXPECT_EQ(c.shownStartX, Text(d.m_editStartX));
            EXPECT_EQ(c.shownDist, Text(d.m_editDistToStart));
            // The angle is passed through without conversion, so it shows "75" in both units.
            EXPECT_EQ("75", Text(d.m_editAngle));
            TypeInto(d.m_editDistToStart, c.typedDist);
            Click(d.m_okButton);
        });
        ASSERT_EQ(IDOK, result);
        // A tolerance, because the distance comes back as a float and is converted to metres by
        // the settings.
        EXPECT_NEAR(c.metres, settings.ToMetres(dialog.m_fDistToStart), 1e-5);
        EXPECT_EQ(75.0f, dialog.m_fAngle);
    }
}

// ---------------------------------------------------------------------------------------
// General

struct AdvValues {
    // Mirrors the integer flags and the distance; the orientation switch and the unit text are not
    // included.
    int equal, right, left, opposite;
    double distance;
};

AdvValues ValuesOf(const CAdvDlg& d)
{
    return {d.m_bEqualInterval, d.m_bRight, d.m_bLeft, d.m_bOpposite, d.m_dDistance};
}

void ExpectValues(const AdvValues& want, const CAdvDlg& d)
{
    const AdvValues got = ValuesOf(d);
    EXPECT_EQ(want.equal, got.equal);
    EXPECT_EQ(want.right, got.right);
    EXPECT_EQ(want.left, got.left);
    EXPECT_EQ(want.opposite, got.opposite);
    EXPECT_EQ(want.distance, got.distance);
}

class AdvDlgTest : public testing::Test {
protected:
    void SetUp() override { testsupport::ResetBoxes(); }
};

TEST_F(AdvDlgTest, DefaultsAndTextsAndOkReturnsTheEditedValues)
{
    // Defaults from a dialog the caller did not fill: equal interval and right checked, left and
    // opposite unchecked, distance 1 and unit "m".
    CAdvDlg dialog;
    const int result = RunModal<CAdvDlg>(dialog, [](CAdvDlg& d) {
        EXPECT_EQ("General", d.windowTitle().toStdString());
        // The heading is a plain label found by its text, since the only group box has an empty
        // title.
        bool titled = false;
        for (const QLabel* label : d.findChildren<QLabel*>())
            titled |= label->text() == QStringLiteral("Orientate the measured profiles");
        EXPECT_TRUE(titled);
        EXPECT_EQ((std::vector<std::string>{""}), GroupTitles(d));
        EXPECT_EQ("Set equal interval for all profiles", d.m_checkEqualInterval->text().toStdString());
        EXPECT_EQ("Profiles measured to the right of baseline start", d.m_btnRight->text().toStdString());
        EXPECT_EQ("Profiles measured to the left of baseline start", d.m_btnLeft->text().toStdString());
        EXPECT_EQ("Every second profile has opposite direction", d.m_btnOpposite->text().toStdString());
        EXPECT_TRUE(d.m_okButton->isDefault());
        EXPECT_EQ("Cancel", d.m_cancelButton->text().toStdString());
        EXPECT_EQ("1", Text(d.m_editDistance));
        EXPECT_EQ("m", Text(d.m_labelUnit));
        EXPECT_TRUE(d.m_checkEqualInterval->isChecked());
        EXPECT_TRUE(d.m_btnRight->isChecked());
        EXPECT_FALSE(d.m_btnLeft->isChecked());
        EXPECT_FALSE(d.m_btnOpposite->isChecked());

        Click(d.m_checkEqualInterval);
        Click(d.m_btnOpposite);
        TypeInto(d.m_editDistance, "2.75");
        Click(d.m_okButton);
    });
    EXPECT_EQ(IDOK, result);
    // Equal interval and opposite flipped from their defaults, right kept, and the typed 2.75
    // stored.
    ExpectValues({0, 1, 0, 1, 2.75}, dialog);
}

TEST_F(AdvDlgTest, RightAndLeftBehaveAsAPair)
{
    CAdvDlg dialog;
    const int result = RunModal<CAdvDlg>(dialog, [](CAdvDlg& d) {
        // Clicking the checked box keeps it checked.
        Click(d.m_btnRight);
        EXPECT_TRUE(d.m_btnRight->isChecked());
        EXPECT_FALSE(d.m_btnLeft->isChecked());
        Click(d.m_btnLeft);
        EXPECT_FALSE(d.m_btnRight->isChecked());
        EXPECT_TRUE(d.m_btnLeft->isChecked());
        Click(d.m_btnLeft);
        EXPECT_FALSE(d.m_btnRight->isChecked());
        EXPECT_TRUE(d.m_btnLeft->isChecked());
        // A click does not undo what else was changed.
        Click(d.m_checkEqualInterval);
        TypeInto(d.m_editDistance, "0.5");
        Click(d.m_btnRight);
        EXPECT_FALSE(d.m_checkEqualInterval->isChecked());
        EXPECT_EQ("0.5", Text(d.m_editDistance));
        EXPECT_TRUE(d.m_btnRight->isChecked());
        EXPECT_FALSE(d.m_btnLeft->isChecked());
        Click(d.m_okButton);
    });
    EXPECT_EQ(IDOK, result);
    // The pair ends on right, and opposite was never touched, so it keeps its default 0.
    ExpectValues({0, 1, 0, 0, 0.5}, dialog);
}

TEST_F(AdvDlgTest, AClickWithABadDistanceKeepsTheEntryAndStillPairs)
{
    CAdvDlg dialog;
    const int result = RunModal<CAdvDlg>(dialog, [](CAdvDlg& d) {
        Click(d.m_checkEqualInterval);
        TypeInto(d.m_editDistance, "x1");
        // The side click validates the distance first: one box appears, yet the pair still
        // switches and the bad entry stays.
        Click(d.m_btnLeft);
        EXPECT_EQ((std::vector<std::string>{"Enter a number."}), BoxTexts());
        EXPECT_EQ("x1", Text(d.m_editDistance));
        EXPECT_FALSE(d.m_checkEqualInterval->isChecked());
        EXPECT_FALSE(d.m_btnRight->isChecked());
        EXPECT_TRUE(d.m_btnLeft->isChecked());
        // Once the entry is mended, OK is accepted with the side chosen under the bad entry.
        TypeInto(d.m_editDistance, "4");
        Click(d.m_okButton);
    });
    EXPECT_EQ(IDOK, result);
    ExpectValues({0, 0, 1, 0, 4.0}, dialog);
}

TEST_F(AdvDlgTest, DistanceIsNotLimited)
{
    // Zero, negative and huge values are all accepted with no box; stod gives the same double the
    // dialog is expected to store.
    for (const char* text : {"0", "-3.5", "1e300"}) {
        SCOPED_TRACE(text);
        CAdvDlg dialog;
        const int result = RunModal<CAdvDlg>(dialog, [&](CAdvDlg& d) {
            TypeInto(d.m_editDistance, text);
            Click(d.m_okButton);
        });
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(std::stod(text), dialog.m_dDistance);
        EXPECT_TRUE(testsupport::Boxes().empty());
    }
}

TEST_F(AdvDlgTest, WithoutOrientationTheSideBoxesAreGreyedButReturned)
{
    CAdvDlg dialog;
    // With orientation off, right, left and opposite are greyed, while equal interval and the
    // distance stay editable.
    dialog.m_bOrientationEnabled = 0;
    dialog.m_bRight = 0;
    dialog.m_bLeft = 1;
    dialog.m_bOpposite = 1;
    dialog.m_bEqualInterval = 0;
    dialog.m_strUnit = "ft";
    dialog.m_dDistance = 3.25;
    const int result = RunModal<CAdvDlg>(dialog, [](CAdvDlg& d) {
        EXPECT_FALSE(d.m_btnRight->isEnabled());
        EXPECT_FALSE(d.m_btnLeft->isEnabled());
        EXPECT_FALSE(d.m_btnOpposite->isEnabled());
        EXPECT_TRUE(d.m_checkEqualInterval->isEnabled());
        EXPECT_TRUE(d.m_editDistance->isEnabled());
        EXPECT_EQ("ft", Text(d.m_labelUnit));
        EXPECT_EQ("3.25", Text(d.m_editDistance));
        // The click on greyed Right does nothing, so left stays 1; equal interval flips from 0 to
        // 1.
        Click(d.m_btnRight);
        Click(d.m_checkEqualInterval);
        Click(d.m_okButton);
    });
    EXPECT_EQ(IDOK, result);
    ExpectValues({1, 0, 1, 1, 3.25}, dialog);
}

TEST_F(AdvDlgTest, CancelLeavesTheValuesAsGiven)
{
    CAdvDlg dialog;
    // Only the distance differs from the defaults, so Cancel must bring back the defaults and 2.0.
    dialog.m_dDistance = 2.0;
    const AdvValues given = ValuesOf(dialog);
    const int result = RunModal<CAdvDlg>(dialog, [](CAdvDlg& d) {
        Click(d.m_btnLeft);
        Click(d.m_btnOpposite);
        TypeInto(d.m_editDistance, "9");
        Click(d.m_cancelButton);
    });
    EXPECT_EQ(IDCANCEL, result);
    ExpectValues(given, dialog);
}

// ---------------------------------------------------------------------------------------
// WARNING

TEST(AdvWarningTest, OkReturnsTheBoxAndCancelKeepsTheCallersValue)
{
    // given is the caller's show-again value, clickBox toggles the box, ok picks the button;
    // result and showAgain are what is expected afterwards.
    struct Case {
        int given;
        bool clickBox;
        bool ok;
        int result;
        int showAgain;
    };
    // OK returns the box as it stands (1 toggled gives 0, 0 toggled gives 1); Cancel returns the
    // caller's value whether or not the box was clicked.
    const Case cases[] = {
        {1, false, true, IDOK, 1},
        {1, true, true, IDOK, 0},
        {0, true, true, IDOK, 1},
        {1, true, false, IDCANCEL, 1},
        {0, true, false, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        // The trace joins the three inputs, for example "110" for given 1, clicked, OK.
        SCOPED_TRACE(testing::Message() << c.given << c.clickBox << c.ok);
        CAdvWarning dialog;
        dialog.m_bShowAgain = c.given;
        const int result = RunModal<CAdvWarning>(dialog, [&](CAdvWarning& d) {
            EXPECT_EQ(c.given != 0, d.m_checkShowAgain->isChecked());
            if (c.clickBox)
                Click(d.m_checkShowAgain);
            Click(c.ok ? d.m_okButton : d.m_cancelButton);
        });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.showAgain, dialog.m_bShowAgain);
    }
}

TEST(AdvWarningTest, Texts)
{
    CAdvWarning dialog;
    // The default before the dialog is run is 1, so the warning shows unless the caller says
    // otherwise.
    EXPECT_EQ(1, dialog.m_bShowAgain);
    EXPECT_EQ("WARNING", dialog.windowTitle().toStdString());
    EXPECT_EQ("Please note that any change of the geometry data will affect your interpretation!",
              Text(dialog.m_labelText));
    EXPECT_EQ("Show this message every time you open this dialog?", dialog.m_checkShowAgain->text().toStdString());
    EXPECT_EQ("OK", dialog.m_okButton->text().toStdString());
    EXPECT_TRUE(dialog.m_okButton->isDefault());
    EXPECT_EQ("Cancel", dialog.m_cancelButton->text().toStdString());
    // Converted to an image so its size and single pixels can be read.
    const QImage picture = CAdvWarning::WarningPicture().toImage();
    EXPECT_EQ(QSize(38, 39), picture.size());
    // Yellow inside the triangle, black in the exclamation mark.
    EXPECT_EQ(qRgb(0xFF, 0xD8, 0x00), picture.pixel(12, 30));
    EXPECT_EQ(qRgb(0, 0, 0), picture.pixel(19, 18));
}

}  // namespace
