// Tools > Options: the sheet, its pages and their checks, and what OK and Cancel do to
// the settings and the open project.

#include "app/options/mypropertysheet.h"
#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"

#include "model/appsettings.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"

#include "../appfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A version 1 project with one baseline and two profiles, written into `dir`.
std::string WriteProject(const std::string& dir)
{
    // Writes a version 1 project with one baseline and two profiles, LINE01 and LINE02. Their
    // headers are the two *.RAD files the GPS-height tests look for.
    return appfixtures::WriteProject(dir, "site", {"LINE01", "LINE02"});
}

// Returns the texts of the message boxes recorded since the last reset, in the order they
// appeared.
std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const testsupport::RecordedBox& box : testsupport::Boxes())
        texts.push_back(box.text);
    return texts;
}

// Replaces the edit's contents with real key presses (select all, Backspace, then typing), so the
// edit and its validators see what a user's typing would give them.
void TypeInto(QLineEdit* edit, const char* text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// Reads buttons by id from 0 up to the first missing id, so a group's ids must run on from 0
// without gaps.
std::vector<std::string> Texts(const QButtonGroup* group)
{
    std::vector<std::string> texts;
    for (int id = 0; group->button(id); ++id)
        texts.push_back(group->button(id)->text().toStdString());
    return texts;
}

// Clicks the button instead of setting its checked state, so the handlers tied to the group's
// clicks run.
void Choose(QButtonGroup* group, int id)
{
    group->button(id)->click();
}

class OptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A data size stored by another test would refuse the 16-bit fixtures.
        {
            platform::Settings store;
            store.Remove(AppSettings::kProfSize);
            ASSERT_TRUE(store.Flush());
        }
        testsupport::ResetBoxes();
        // InitInstance runs the real start-up and creates the main frame. The second reset drops
        // any boxes raised during start-up.
        ASSERT_TRUE(app.InitInstance());
        frame = app.GetMainWnd();
        testsupport::ResetBoxes();
    }

    // Tools > Options; `step` runs on the open sheet, which is cancelled if the step
    // leaves it open.
    void RunOptions(const std::function<void(CMyPropertySheet&)>& step)
    {
        // Fails the test if triggering Options never opened the modal sheet.
        EXPECT_TRUE(appfixtures::RunModal<CMyPropertySheet>([this] { frame->GetAction(ID_OPTIONS)->trigger(); }, step))
            << "the sheet never opened";
    }

    static void Ok(CMyPropertySheet& sheet)
    {
        sheet.Buttons()->button(QDialogButtonBox::Ok)->click();
    }
    static void Cancel(CMyPropertySheet& sheet)
    {
        sheet.Buttons()->button(QDialogButtonBox::Cancel)->click();
    }
    // Changing the tab leaves the current page. A page whose values fail its checks shows a
    // message and stays current (see the refusal test).
    static void ShowPage(CMyPropertySheet& sheet, int index) { sheet.TabWidget()->setCurrentIndex(index); }

    CQuarvisApp app;
    CMainFrame* frame = nullptr;
};

TEST_F(OptionsTest, SheetShowsItsPagesAndChoicesWithGeneralFirst)
{
    EXPECT_TRUE(frame->GetAction(ID_OPTIONS)->isEnabled());
    RunOptions([](CMyPropertySheet& sheet) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Options");
        const QTabWidget* tabs = sheet.TabWidget();
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0).toStdString(), "General");
        EXPECT_EQ(tabs->tabText(1).toStdString(), "GPR Profiles");
        EXPECT_EQ(tabs->tabText(2).toStdString(), "Markers");
        // Tab 0 is m_page2 (General), tab 1 is m_page1 (GPR Profiles) and tab 2 is m_page3
        // (Markers). The sheet opens on General.
        EXPECT_EQ(tabs->currentWidget(), &sheet.m_page2);
        std::vector<std::string> buttons;
        for (const QAbstractButton* b : sheet.Buttons()->buttons())
            buttons.push_back(b->text().toStdString());
        // The sheet has only two buttons, OK and Cancel.
        EXPECT_EQ(buttons.size(), 2u);

        const CMyPropertyPage2& general = sheet.m_page2;
        EXPECT_EQ(Texts(general.m_groupUnits), (std::vector<std::string>{"Meters", "Feet"}));
        EXPECT_EQ(Texts(general.m_groupTitleFlag), (std::vector<std::string>{"Default: Project Name", "User Defined"}));
        EXPECT_EQ(Texts(general.m_groupOrientation),
                  (std::vector<std::string>{"Left handed (X up, Y right)", "Right handed (X right, Y up)"}));
        EXPECT_EQ(Texts(general.m_groupCoordOrder), (std::vector<std::string>{"Easting first", "Northing first"}));
        EXPECT_EQ(general.m_wndCoordGroup->title().toStdString(), "Map coordinate system");

        ShowPage(sheet, 1);
        const CMyPropertyPage1& profiles = sheet.m_page1;
        EXPECT_EQ(Texts(profiles.m_groupVertScale), (std::vector<std::string>{"Time", "Depth"}));
        EXPECT_EQ(Texts(profiles.m_groupProfOrder), (std::vector<std::string>{"Ascending", "Descending"}));
        EXPECT_EQ(Texts(profiles.m_groupProfSize), (std::vector<std::string>{"Autodetect", "16 bits", "32 bits"}));
        // In meters, the default velocity shows "100"; the same value shows "328.08" in feet.
        EXPECT_EQ(profiles.m_labelVelocityUnit->text().toStdString(), "m/\u00b5s");
        EXPECT_EQ(Text(profiles.m_editVelocity), "100");
        EXPECT_EQ(Text(profiles.m_editMaxProfile), "4");
        EXPECT_EQ(profiles.m_groupProfSize->checkedId(), 0);

        ShowPage(sheet, 2);
        // The colour swatches cannot be edited and hold no text. Each shows its type's colour
        // through its disabled Base palette: type 1 is red.
        for (int i = 0; i < CMyPropertyPage3::kTypes; ++i) {
            const QLineEdit* swatch = sheet.m_page3.m_wndColor[static_cast<std::size_t>(i)];
            EXPECT_FALSE(swatch->isEnabled());
            EXPECT_TRUE(swatch->text().isEmpty());
        }
        EXPECT_EQ(sheet.m_page3.m_wndColor[1]->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::red));
    });
}

TEST_F(OptionsTest, OkStoresEveryPageAndFeetShowOnTheProfilesPage)
{
    // Type 7 is set before opening, so the test can check that names the user did not touch
    // survive OK.
    app.m_settings.m_strMarkerTypes[7] = "kept";
    RunOptions([](CMyPropertySheet& sheet) {
        CMyPropertyPage2& general = sheet.m_page2;
        // The title edit is enabled only while "User Defined" is chosen.
        EXPECT_FALSE(general.m_wndTitle->isEnabled());
        Choose(general.m_groupTitleFlag, 1);
        EXPECT_TRUE(general.m_wndTitle->isEnabled());
        TypeInto(general.m_wndTitle, "North field");
        Choose(general.m_groupUnits, 1);
        Choose(general.m_groupOrientation, 0);
        Choose(general.m_groupCoordOrder, 1);

        ShowPage(sheet, 1);
        CMyPropertyPage1& profiles = sheet.m_page1;
        // The unit chosen on General already applies when the Profiles page is shown: the velocity
        // label and value are in feet.
        EXPECT_EQ(profiles.m_labelVelocityUnit->text().toStdString(), "ft/\u00b5s");
        EXPECT_EQ(Text(profiles.m_editVelocity), "328.08");
        TypeInto(profiles.m_editMaxProfile, "7");
        TypeInto(profiles.m_editZeroLevel, "12");
        TypeInto(profiles.m_editVelocity, "164.04");
        Choose(profiles.m_groupVertScale, 1);
        Choose(profiles.m_groupProfOrder, 1);

        ShowPage(sheet, 2);
        TypeInto(sheet.m_page3.m_editTypeName[0], "Pipe");
        TypeInto(sheet.m_page3.m_editTypeName[6], "Cable");
        // Return in a page's edit is the sheet's OK.
        QTest::keyClick(sheet.m_page3.m_editTypeName[6], Qt::Key_Return);
        EXPECT_FALSE(sheet.isVisible());
    });
    const AppSettings& s = app.m_settings;
    EXPECT_EQ(s.m_nMaxProfile, 7);
    EXPECT_EQ(s.m_nZeroLevel, 12);
    // The velocity typed in feet is converted back: 164.04 gives 50.0, the same factor as 100 to
    // 328.08.
    EXPECT_DOUBLE_EQ(s.m_dVelocity, 50.0);  // 164.04 ft/us
    EXPECT_EQ(s.m_nVertScale, 1);
    EXPECT_EQ(s.m_nProfOrder, 1);
    EXPECT_EQ(s.m_nUnits, 1);
    EXPECT_EQ(s.m_nTitleFlag, 1);
    EXPECT_EQ(s.m_strTitleText, "North field");
    EXPECT_EQ(s.m_nOrientation, 0);
    EXPECT_EQ(s.m_nCoordOrder, 1);
    EXPECT_EQ(s.m_strMarkerTypes[0], "Pipe");
    EXPECT_EQ(s.m_strMarkerTypes[6], "Cable");
    EXPECT_EQ(s.m_strMarkerTypes[7], "kept");
    // Valid values stored through OK raise no message box.
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// The title and the type names are bytes of the Windows code page as the settings hold
// them: left alone while other fields change, they are stored back byte for byte.
TEST_F(OptionsTest, TitleAndTypeNameBytesSurviveAnEditOfOtherFields)
{
    // These strings hold non-ASCII code-page bytes. The sheet shows them as the Unicode text
    // checked below, and stores them back as the same bytes.
    app.m_settings.m_strTitleText = "Gel\xE4nde \x80";
    app.m_settings.m_strMarkerTypes[0] = "R\xF6hre";
    app.m_settings.m_strMarkerTypes[1] = "Kabel";
    RunOptions([](CMyPropertySheet& sheet) {
        EXPECT_EQ(sheet.m_page2.m_wndTitle->text(), QString::fromUtf16(u"Gel\u00E4nde \u20AC"));
        ShowPage(sheet, 1);
        TypeInto(sheet.m_page1.m_editZeroLevel, "9");
        ShowPage(sheet, 2);
        EXPECT_EQ(sheet.m_page3.m_editTypeName[0]->text(), QString::fromUtf16(u"R\u00F6hre"));
        // A name edited in the sheet is also stored in code-page bytes, not in UTF-8.
        sheet.m_page3.m_editTypeName[1]->setText(QString::fromUtf16(u"K\u00E4bel"));
        Ok(sheet);
    });
    EXPECT_EQ(app.m_settings.m_nZeroLevel, 9);
    EXPECT_EQ(app.m_settings.m_strTitleText, "Gel\xE4nde \x80");
    EXPECT_EQ(app.m_settings.m_strMarkerTypes[0], "R\xF6hre");
    EXPECT_EQ(app.m_settings.m_strMarkerTypes[1], "K\xE4" "bel");
    // Saved at exit and read back at the next start, byte for byte.
    app.ExitInstance();
    AppSettings next;
    next.LoadSettings(platform::Settings());
    EXPECT_EQ(next.m_strTitleText, "Gel\xE4nde \x80");
    EXPECT_EQ(next.m_strMarkerTypes[0], "R\xF6hre");
    EXPECT_EQ(next.m_strMarkerTypes[1], "K\xE4" "bel");
}

TEST_F(OptionsTest, CancelChangesNothingNotEvenTheUnitLeftOnGeneral)
{
    const AppSettings before = app.m_settings;
    RunOptions([](CMyPropertySheet& sheet) {
        // Switching to feet on General changes the velocity text on the Profiles page, but Cancel
        // must undo the unit change as well.
        Choose(sheet.m_page2.m_groupUnits, 1);
        ShowPage(sheet, 1);
        EXPECT_EQ(Text(sheet.m_page1.m_editVelocity), "328.08");
        TypeInto(sheet.m_page1.m_editMaxProfile, "9");
        ShowPage(sheet, 2);
        TypeInto(sheet.m_page3.m_editTypeName[0], "Pipe");
        // Escape in a page's edit is the sheet's Cancel.
        QTest::keyClick(sheet.m_page3.m_editTypeName[0], Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(app.m_settings.m_nUnits, before.m_nUnits);
    EXPECT_EQ(app.m_settings.m_nMaxProfile, before.m_nMaxProfile);
    EXPECT_EQ(app.m_settings.m_dVelocity, before.m_dVelocity);
    EXPECT_EQ(app.m_settings.m_strMarkerTypes[0], before.m_strMarkerTypes[0]);
}

TEST_F(OptionsTest, ProfilesPageRefusesWrongValuesAndKeepsThePage)
{
    // Each case types a maximum profile count and a velocity, then tries to leave the Profiles
    // page. A refused case must show its message, keep the page, and refuse OK with the same
    // message.
    struct Case {
        int units;
        const char* maxProfile;
        const char* velocity;
        const char* message;  // null: accepted
    };
    const char* const kProfiles = "Wrong maximum number of profiles! \nCorrect value is 1 - 10";
    // The velocity must be above 0 and no more than 300 in meters. In feet the limit moves: 984.25
    // passes, 984.26 is refused, and the message shows 984.3. The profile count must be 1 to 10,
    // and text that is not a number gets its own message.
    const Case cases[] = {
        {0, "4", "0", "Wrong velocity! Correct value is <= 300.0"},
        {0, "4", "-5", "Wrong velocity! Correct value is <= 300.0"},
        {0, "4", "300.01", "Wrong velocity! Correct value is <= 300.0"},
        {0, "4", "300", nullptr},
        {1, "4", "984.25", nullptr},
        {1, "4", "984.26", "Wrong velocity! Correct value is <= 984.3"},
        {0, "0", "100", kProfiles},
        {0, "11", "100", kProfiles},
        {0, "10", "100", nullptr},
        {0, "x", "100", "Enter an integer."},
        {0, "4", "fast", "Enter a number."},
    };
    for (const Case& c : cases) {
        app.m_settings.m_nUnits = c.units;
        RunOptions([&](CMyPropertySheet& sheet) {
            ShowPage(sheet, 1);
            CMyPropertyPage1& profiles = sheet.m_page1;
            TypeInto(profiles.m_editMaxProfile, c.maxProfile);
            TypeInto(profiles.m_editVelocity, c.velocity);
            // Clears the boxes raised while typing, so only those from the page check are
            // compared.
            testsupport::ResetBoxes();
            ShowPage(sheet, 2);
            if (c.message) {
                EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.message})) << c.velocity;
                EXPECT_EQ(sheet.TabWidget()->currentWidget(), &profiles) << c.velocity;
                testsupport::ResetBoxes();
                Ok(sheet);
                EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.message})) << c.velocity;
                EXPECT_TRUE(sheet.isVisible());
                // Only the range messages, which start with 'W', have their "ERROR" caption
                // checked.
                if (c.message[0] == 'W' && !testsupport::Boxes().empty()) {
                    EXPECT_EQ(testsupport::Boxes()[0].caption, "ERROR");
                }
            } else {
                EXPECT_TRUE(BoxTexts().empty()) << c.velocity;
                EXPECT_EQ(sheet.TabWidget()->currentWidget(), &sheet.m_page3) << c.velocity;
            }
        });
    }
    // Nothing refused reached the settings.
    EXPECT_EQ(app.m_settings.m_dVelocity, AppSettings().m_dVelocity);
    EXPECT_EQ(app.m_settings.m_nMaxProfile, 4);
}

TEST_F(OptionsTest, SpinStepsWithinOneToTen)
{
    RunOptions([](CMyPropertySheet& sheet) {
        ShowPage(sheet, 1);
        CMyPropertyPage1& profiles = sheet.m_page1;
        EXPECT_TRUE(profiles.m_spinUp->isVisible());
        // One step up from the default 4 gives 5. The Up key at 10, and the down button at 1,
        // leave the value where it is.
        profiles.m_spinUp->click();
        EXPECT_EQ(Text(profiles.m_editMaxProfile), "5");
        TypeInto(profiles.m_editMaxProfile, "10");
        QTest::keyClick(profiles.m_editMaxProfile, Qt::Key_Up);
        EXPECT_EQ(Text(profiles.m_editMaxProfile), "10");
        TypeInto(profiles.m_editMaxProfile, "2");
        QTest::keyClick(profiles.m_editMaxProfile, Qt::Key_Down);
        profiles.m_spinDown->click();
        EXPECT_EQ(Text(profiles.m_editMaxProfile), "1");
        TypeInto(profiles.m_editMaxProfile, "25");
        // Starting from 25, which is out of range, one step down gives 9; the step lands back
        // inside 1 to 10.
        profiles.m_spinDown->click();
        EXPECT_EQ(Text(profiles.m_editMaxProfile), "9");
    });
}

TEST_F(OptionsTest, OkWithAProjectWritesAChangedGpsHeightToEveryHeaderAndOnlyThen)
{
    const std::string dir = testsupport::ScratchDir();
    ASSERT_NE(app.OpenDocumentFile(WriteProject(dir)), nullptr);
    RunOptions([](CMyPropertySheet& sheet) {
        EXPECT_TRUE(sheet.m_page2.m_wndLeftHanded->isEnabled());
        ShowPage(sheet, 1);
        EXPECT_EQ(Text(sheet.m_page1.m_editGpsHeight), "0");
        // The antenna height and the profile order change in one OK.
        TypeInto(sheet.m_page1.m_editGpsHeight, "1.5");
        Choose(sheet.m_page1.m_groupProfOrder, 1);
        Ok(sheet);
    });
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.m_settings.m_nProfOrder, 1);
    int headers = 0;
    for (const QString& name : QDir(QString::fromStdString(dir)).entryList({QStringLiteral("*.RAD")})) {
        ++headers;
        const std::string text = testsupport::ReadFile(dir + "/" + name.toStdString());
        // The height is written into every profile header with three decimals, so 1.5 becomes
        // "QV_GPS_HEIGHT:1.500".
        EXPECT_NE(text.find("QV_GPS_HEIGHT:1.500"), std::string::npos) << text;
    }
    EXPECT_EQ(headers, 2);
    // Sorted descending by distance to the baseline.
    const KRadarProfileSet& set = *app.GetActiveDocument()->m_pProject->m_sets[0];
    // The descending order takes effect on the open profile set as soon as OK is pressed.
    EXPECT_TRUE(set.m_bDescending);

    // An OK that leaves the height alone touches no header.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const char* name : {"/LINE01.RAD", "/LINE02.RAD"})
        std::filesystem::last_write_time(dir + name, old);
    RunOptions([](CMyPropertySheet& sheet) {
        ShowPage(sheet, 1);
        Choose(sheet.m_page1.m_groupProfOrder, 0);
        Ok(sheet);
    });
    for (const char* name : {"/LINE01.RAD", "/LINE02.RAD"})
        EXPECT_EQ(std::filesystem::last_write_time(dir + name), old) << name;
    EXPECT_TRUE(testsupport::Boxes().empty());

    // A header that cannot be written is named; the others are written.
    std::filesystem::remove(dir + "/LINE02.RAD");
    std::filesystem::create_directory(dir + "/LINE02.RAD");
    RunOptions([](CMyPropertySheet& sheet) {
        ShowPage(sheet, 1);
        TypeInto(sheet.m_page1.m_editGpsHeight, "2.5");
        Ok(sheet);
    });
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "The antenna height could not be written to:\n" + dir + "/LINE02.RAD");
    EXPECT_NE(testsupport::ReadFile(dir + "/LINE01.RAD").find("QV_GPS_HEIGHT:2.500"), std::string::npos);
}

// A header that another program changed since the project was opened is not replaced
// unasked when OK writes the antenna height: No keeps that header (and that profile's
// height) as it is; the others are written.
TEST_F(OptionsTest, GpsHeightAsksBeforeReplacingAHeaderAnotherProgramChanged)
{
    const std::string dir = testsupport::ScratchDir();
    ASSERT_NE(app.OpenDocumentFile(WriteProject(dir)), nullptr);
    const std::string changed = dir + "/LINE02.RAD";
    // Changes LINE02's header on disk after the project is open, so its contents no longer match
    // what was read.
    const std::string theirs = testsupport::ReadFile(changed) + "OPERATOR:someone else\r\n";
    testsupport::WriteFile(changed, theirs);
    auto setHeight = [this](const char* height) {
        RunOptions([height](CMyPropertySheet& sheet) {
            ShowPage(sheet, 1);
            TypeInto(sheet.m_page1.m_editGpsHeight, height);
            Ok(sheet);
        });
    };

    // No keeps the changed header as it is, while LINE01 still gets the new height.
    testsupport::QueueAnswer(platform::IDNO);
    setHeight("1.5");
    EXPECT_EQ(std::vector<std::string>{changed + " was changed by another program since it was opened. Replace it?"},
              BoxTexts());
    // The question uses the application's name as its caption.
    EXPECT_EQ(platform::Settings::kApplication, testsupport::Boxes()[0].caption);
    EXPECT_EQ(theirs, testsupport::ReadFile(changed));
    EXPECT_NE(testsupport::ReadFile(dir + "/LINE01.RAD").find("QV_GPS_HEIGHT:1.500"), std::string::npos);

    // Yes replaces it with this program's header.
    testsupport::ResetBoxes();
    // Yes writes this program's header over the file, so the other program's added line is gone.
    testsupport::QueueAnswer(platform::IDYES);
    setHeight("2.5");
    EXPECT_EQ(1u, BoxTexts().size());
    const std::string text = testsupport::ReadFile(changed);
    EXPECT_NE(text.find("QV_GPS_HEIGHT:2.500"), std::string::npos) << text;
    EXPECT_EQ(text.find("someone else"), std::string::npos) << text;
}

TEST_F(OptionsTest, ChangedDataSizeClosesTheProjectAndStoresTheSettings)
{
    const std::string dir = testsupport::ScratchDir();
    ASSERT_NE(app.OpenDocumentFile(WriteProject(dir)), nullptr);
    RunOptions([](CMyPropertySheet& sheet) {
        ShowPage(sheet, 1);
        // Choosing 16 bits (id 1) with a project open warns that the project will close, closes
        // it, and stores the new size at once.
        Choose(sheet.m_page1.m_groupProfSize, 1);
        Ok(sheet);
    });
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "File format was changed. Opened project will be closed!");
    EXPECT_EQ(testsupport::Boxes()[0].caption, "Warning");
    EXPECT_EQ(app.m_settings.m_nProfSize, 1);
    EXPECT_EQ(app.m_settings.m_bData32, 0);
    EXPECT_EQ(platform::Settings().GetInt(AppSettings::kProfSize, -1), 1);

    // Without a project only the settings change.
    testsupport::ResetBoxes();
    RunOptions([](CMyPropertySheet& sheet) {
        ShowPage(sheet, 1);
        // Id 2 (32 bits) sets m_bData32. With no project open, no box appears.
        Choose(sheet.m_page1.m_groupProfSize, 2);
        Ok(sheet);
    });
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(app.m_settings.m_bData32, 1);
    EXPECT_EQ(platform::Settings().GetInt(AppSettings::kProfSize, -1), 2);
}

TEST_F(OptionsTest, VersionTwoProjectLocksTheMapCoordinateSystem)
{
    const std::string dir = testsupport::ScratchDir();
    ASSERT_NE(app.OpenDocumentFile(WriteProject(dir)), nullptr);
    // Marks the open project as version 2. The map coordinate group and its handedness choices are
    // then disabled, while the coordinate order stays enabled.
    app.GetActiveDocument()->m_pProject->m_nVersion = 2;
    RunOptions([](CMyPropertySheet& sheet) {
        EXPECT_FALSE(sheet.m_page2.m_wndCoordGroup->isEnabled());
        EXPECT_FALSE(sheet.m_page2.m_wndLeftHanded->isEnabled());
        EXPECT_FALSE(sheet.m_page2.m_wndRightHanded->isEnabled());
        EXPECT_TRUE(sheet.m_page2.m_wndEastingFirst->isEnabled());
        Cancel(sheet);
        EXPECT_FALSE(sheet.isVisible());
    });
}

}  // namespace
