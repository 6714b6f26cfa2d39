// The window dressing: the About box's texts, the splash window's life and the MDI
// background picture.

#include "app/shell/aboutdlg.h"
#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"
#include "app/shell/productinfo.h"
#include "app/shell/quarvisapp.h"
#include "app/shell/splashwnd.h"
#include "app/shell/versioninfo.h"
#include "app/shell/wallframe.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Tests the shell's cosmetic parts through their public members: the About dialog's labels built
// from a CVersionInfo string map, the splash window's static switch, timer and single current
// instance, the Help About action of a started CQuarvisApp, and how CWallFrame paints its picture
// on an MDI background. The splash settings are static and shared between tests, so SplashTest's
// TearDown sets the interval back to 4000 and switches the splash off after each one. The
// background helper keeps one MDI area and wall frame alive across calls and only resizes them.
struct AboutCase {
    const char* name;
    std::map<std::string, std::string> strings;
    const char* product;
    const char* copyright;
    const char* build;
};

TEST(AboutDlgTest, ShowsTheVersionStringsAsDesigned)
{
    const std::map<std::string, std::string> full = {
        {"ProductName", "Quarvis 2018"},
        {"FileVersion", "3.1.4"},
        {"LegalCopyright", "Copyright (C) 2018"},
        {"CompanyName", "Norvane"},
    };
    // Each call copies the full map, so every case owns a map that lacks exactly one key.
    auto without = [&](const char* key) {
        auto strings = full;
        strings.erase(key);
        return strings;
    };
    const AboutCase cases[] = {
        {"all strings", full, "Quarvis 2018", "Copyright (C) 2018 Norvane", "build: 3.1.4"},
        // Without the company the designed copyright text stays.
        {"no company", without("CompanyName"), "Quarvis 2018", "Copyright (C) 2018", "build: 3.1.4"},
        {"no copyright", without("LegalCopyright"), "Quarvis 2018", " Norvane", "build: 3.1.4"},
        {"no file version", without("FileVersion"), "Quarvis 2018", "Copyright (C) 2018 Norvane", ""},
        {"no product name", without("ProductName"), "Quarvis", "Copyright (C) 2018 Norvane", "build: 3.1.4"},
    };
    for (const AboutCase& c : cases) {
        const CVersionInfo info(c.strings);
        CAboutDlg dlg(nullptr, &info);
        // The title does not depend on the strings and is the same in every case.
        EXPECT_EQ(dlg.windowTitle().toStdString(), "About Quarvis") << c.name;
        EXPECT_EQ(dlg.m_wndProduct->text().toStdString(), c.product) << c.name;
        EXPECT_EQ(dlg.m_wndCopyright->text().toStdString(), c.copyright) << c.name;
        EXPECT_EQ(dlg.m_wndBuild->text().toStdString(), c.build) << c.name;
    }
}

TEST(AboutDlgTest, OwnVersionStringsComeFromTheBuild)
{
    // A default-constructed CVersionInfo reads the program's own build strings, and all five
    // getters must succeed.
    const CVersionInfo info;
    std::string name, fileVersion, productVersion, copyright, company;
    ASSERT_TRUE(info.GetProductName(name));
    ASSERT_TRUE(info.GetFileVersion(fileVersion));
    ASSERT_TRUE(info.GetProductVersion(productVersion));
    ASSERT_TRUE(info.GetLegalCopyright(copyright));
    ASSERT_TRUE(info.GetCompanyName(company));
    EXPECT_EQ(name, GetProductName());
    EXPECT_EQ(productVersion, GetProductVersion());
    // The file version is expected to equal the product version, not some separate number.
    EXPECT_EQ(fileVersion, GetProductVersion());
    std::string missing = "unchanged";
    // Querying a key that is absent returns false and leaves the output string as it was.
    EXPECT_FALSE(info.Query("Comments", missing));
    EXPECT_EQ(missing, "unchanged");

    // A dialog built without arguments must show the same strings that the default CVersionInfo
    // returned above.
    CAboutDlg dlg;
    EXPECT_EQ(dlg.m_wndProduct->text().toStdString(), name);
    EXPECT_EQ(dlg.m_wndBuild->text().toStdString(), "build: " + fileVersion);
    EXPECT_EQ(dlg.m_wndCopyright->text().toStdString(), copyright + " " + company);
}

TEST(SplashCommandLineTest, EmbeddedAndAutomatedStartsShowNoSplash)
{
    // Either "/" or "-" marks a flag, and both "Embedding" and "automation" turn the splash off.
    // An ordinary file argument leaves it on.
    const std::pair<QStringList, bool> cases[] = {
        {{"Quarvis"}, true},
        {{"Quarvis", "C:/data/site.qvx"}, true},
        {{"Quarvis", "/Embedding"}, false},
        {{"Quarvis", "-automation"}, false},
        {{"Embedding"}, true},  // the program's own name is no flag
    };
    for (const auto& [args, show] : cases)
        EXPECT_EQ(CQuarvisApp::ShowSplashFromCommandLine(args), show) << args.join(' ').toStdString();
}

class SplashTest : public testing::Test {
protected:
    void TearDown() override
    {
        CSplashWnd::SetTimerInterval(4000);
        CSplashWnd::EnableSplashScreen(false);
    }
};

TEST_F(SplashTest, ShowsCentredAndGoesAfterItsTimer)
{
    // The short interval lets the timer close the splash well within the 2000 ms wait below.
    CSplashWnd::SetTimerInterval(50);
    CSplashWnd::EnableSplashScreen(true);
    QWidget owner;
    CSplashWnd::ShowSplashScreen(&owner);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(629, 372));
    // The splash is centred on the owner's screen, not on the owner widget.
    EXPECT_EQ(splash->geometry().center(), owner.screen()->geometry().center());

    // A second request while one is up makes no second window.
    CSplashWnd::ShowSplashScreen(&owner);
    EXPECT_EQ(CSplashWnd::Current(), splash);

    // The QPointer turns null only when the splash is deleted, so the wait checks destruction and
    // not just hiding.
    QPointer<CSplashWnd> watch(splash);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 2000));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, DisabledSplashIsNotShown)
{
    CSplashWnd::EnableSplashScreen(false);
    QWidget owner;
    CSplashWnd::ShowSplashScreen(&owner);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, FirstKeyOrClickHidesItAndIsSwallowed)
{
    CSplashWnd::EnableSplashScreen(true);
    // The same check runs once with a key and once with a mouse click, each time with a new owner
    // and button.
    for (const bool byKey : {true, false}) {
        QWidget owner;
        auto* button = new QPushButton(QStringLiteral("Press"), &owner);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        CSplashWnd::ShowSplashScreen(&owner);
        ASSERT_NE(CSplashWnd::Current(), nullptr);

        button->setFocus();
        if (byKey)
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(CSplashWnd::Current(), nullptr) << byKey;
        // The press that hides the splash is not delivered to the button, so the count stays at
        // zero.
        EXPECT_EQ(clicks, 0) << byKey;

        // Gone, the next one reaches the button.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 1) << byKey;
    }
}

TEST_F(SplashTest, HelpAboutIsEnabledAndOpensTheBox)
{
    CSplashWnd::EnableSplashScreen(true);
    CQuarvisApp app;
    ASSERT_TRUE(app.InitInstance());
    // The program's start shows the splash over the main window.
    EXPECT_NE(CSplashWnd::Current(), nullptr);
    CMainFrame* frame = app.GetMainWnd();
    // The splash would swallow the first click, as the test above shows, so it is hidden before
    // the dialog's OK button is clicked.
    if (CSplashWnd* splash = CSplashWnd::Current())
        splash->HideSplashScreen();

    QAction* about = frame->GetAction(ID_APP_ABOUT);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isEnabled());

    std::string title, build;
    bool closed = false;
    // The About box is modal, so trigger() blocks in its event loop. This zero timer fires inside
    // that loop, reads the dialog and clicks OK so trigger() can return. If no CAboutDlg is
    // active, closed stays false.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        title = dlg->windowTitle().toStdString();
        build = dlg->m_wndBuild->text().toStdString();
        QTest::mouseClick(dlg->m_btnOK, Qt::LeftButton);
        closed = true;
    });
    about->trigger();
    EXPECT_TRUE(closed);
    EXPECT_EQ(title, "About Quarvis");
    EXPECT_EQ(build, std::string("build: ") + GetProductVersion());
    app.ExitInstance();
}

// The grey and the picture's pixels where the background paints them.
QImage PaintedBackground(const QSize& size, const QPixmap** picture)
{
    // Both objects are static, so every call paints with the same wall frame and the returned
    // pixmap pointer stays valid after the call.
    static QMdiArea area;
    static CWallFrame* wall = new CWallFrame(&area);
    area.resize(size);
    area.viewport()->resize(size);
    *picture = &wall->Bitmap();
    QImage image(size, QImage::Format_RGB32);
    // Red fill first: any pixel the background leaves unpainted shows up as red instead of passing
    // by accident.
    image.fill(Qt::red);
    QPainter dc(&image);
    wall->PaintBackground(dc, QRect(QPoint(0, 0), size));
    return image;
}

TEST(WallFrameTest, PictureSitsCentredOnGreyAndIsCutOnSmallClients)
{
    const QPixmap* picture = nullptr;
    const QImage large = PaintedBackground(QSize(1200, 600), &picture);
    ASSERT_FALSE(picture->isNull());
    EXPECT_EQ(picture->size(), QSize(964, 348));
    const QImage source = picture->toImage().convertToFormat(QImage::Format_RGB32);
    // With a 1200x600 client the picture starts at x0 = 118 and y0 = 126.
    const int x0 = (1200 - 964) / 2;
    const int y0 = (600 - 348) / 2;
    EXPECT_EQ(large.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    // Column 117 lies just left of the picture, so it must still be the grey margin.
    EXPECT_EQ(large.pixel(x0 - 1, 300), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(large.pixel(x0, y0), source.pixel(0, 0));
    EXPECT_EQ(large.pixel(x0 + 963, y0 + 347), source.pixel(963, 347));
    EXPECT_EQ(large.pixel(x0 + 500, y0 + 200), source.pixel(500, 200));

    // 401 wide: the offset is (401 - 964) / 2 = -281, cut toward zero.
    const QImage small = PaintedBackground(QSize(401, 101), &picture);
    const int sx = (401 - 964) / 2;
    // (101 - 348) / 2 = -247 / 2 = -123, so small (0,0) maps to source (281,123) and small
    // (400,100) maps to source (681,223).
    const int sy = (101 - 348) / 2;
    EXPECT_EQ(small.pixel(0, 0), source.pixel(-sx, -sy));
    EXPECT_EQ(small.pixel(400, 100), source.pixel(400 - sx, 100 - sy));
}

}  // namespace
