// Stored window places: the 44-byte record, and a place fitted into the room the window
// has now.

#include "platform/gui/windowplacement.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <gtest/gtest.h>

#include <string>

namespace {

using platform::WindowPlacement;

TEST(WindowPlacement, RoundTripsThe44ByteRecord)
{
    WindowPlacement p;
    p.showCmd = WindowPlacement::SW_SHOWMAXIMIZED;
    p.normalPosition = QRect(-8, 30, 640, 480);
    const std::string bytes = p.ToBytes();
    ASSERT_EQ(44u, bytes.size());
    EXPECT_EQ(std::string("\x2C\0\0\0", 4), bytes.substr(0, 4));
    // Right and bottom are stored one past the last pixel, as Windows keeps them.
    EXPECT_EQ(std::string("\xF8\xFF\xFF\xFF\x1E\0\0\0\x78\x02\0\0\xFE\x01\0\0", 16), bytes.substr(28));
    WindowPlacement back;
    ASSERT_TRUE(back.FromBytes(bytes));
    EXPECT_EQ(p.showCmd, back.showCmd);
    EXPECT_EQ(p.normalPosition, back.normalPosition);
}

TEST(WindowPlacement, RefusesBlocksThatAreNoPlacement)
{
    WindowPlacement p;
    p.normalPosition = QRect(1, 2, 3, 4);
    EXPECT_FALSE(p.FromBytes(std::string(43, '\0')));
    EXPECT_FALSE(p.FromBytes(std::string(45, '\0')));
    std::string wrongLength = WindowPlacement{}.ToBytes();
    wrongLength[0] = 40;
    EXPECT_FALSE(p.FromBytes(wrongLength));
    EXPECT_EQ(QRect(1, 2, 3, 4), p.normalPosition);
}

// A place is brought inside its room whole, its size kept where it fits.
TEST(WindowPlacement, FitsIntoTheRoomKeepingTheSizeThatFits)
{
    const QRect small(0, 0, 1024, 640);
    const QRect offset(100, 50, 800, 600);
    struct Case {
        const char* name;
        QRect rect;
        QRect area;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside", QRect(30, 40, 300, 200), small, QRect(30, 40, 300, 200)},
        {"hanging over the right and bottom", QRect(900, 500, 600, 400), small, QRect(424, 240, 600, 400)},
        {"left of and above the area", QRect(-200, -30, 300, 200), small, QRect(0, 0, 300, 200)},
        {"wider and taller than the area", QRect(40, 30, 1500, 900), small, QRect(0, 0, 1024, 640)},
        {"wider only", QRect(200, 100, 1500, 300), small, QRect(0, 100, 1024, 300)},
        {"far out on a screen that has gone", QRect(30000, 30, 500, 350), small, QRect(524, 30, 500, 350)},
        {"an area not at the origin", QRect(0, 0, 300, 200), offset, QRect(100, 50, 300, 200)},
        {"exactly the area", offset, offset, offset},
        {"no area to go by", QRect(900, 500, 600, 400), QRect(), QRect(900, 500, 600, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::FitInto(c.rect, c.area), c.fitted) << c.name;
}

// Restored into an MDI area smaller than the place: fitted; read back untouched it gives
// the place it was asked for, moved or resized by the user the place it has.
TEST(WindowPlacement, IsAppliedFittedAndReadBackAsWantedUntilTheUserMovesIt)
{
    QMdiArea area;
    area.resize(640, 480);
    auto* child = area.addSubWindow(new QWidget);
    area.show();
    const QRect room = area.viewport()->rect();
    ASSERT_FALSE(room.isEmpty());

    WindowPlacement wanted;
    wanted.normalPosition = QRect(500, 100, 900, 300);
    ASSERT_TRUE(wanted.Apply(*child));
    EXPECT_EQ(child->geometry(), WindowPlacement::FitInto(wanted.normalPosition, room));
    EXPECT_TRUE(room.contains(child->geometry()));
    EXPECT_EQ(WindowPlacement::Get(*child).normalPosition, wanted.normalPosition);

    child->setGeometry(25, 35, 320, 240);
    EXPECT_EQ(WindowPlacement::Get(*child).normalPosition, QRect(25, 35, 320, 240));
    child->setGeometry(10, 10, 200, 100);
    WindowPlacement again;
    ASSERT_TRUE(again.FromBytes(WindowPlacement::Get(*child).ToBytes()));
    EXPECT_TRUE(again.Apply(*child));
    EXPECT_EQ(QRect(10, 10, 200, 100), child->geometry());

    // No sane place: the window stays.
    for (const QRect& r : {QRect(30, 40, 0, 0), QRect(0, 0, 500000, 500000), QRect(30, -500000, 300, 200)}) {
        WindowPlacement refused;
        refused.normalPosition = r;
        EXPECT_FALSE(refused.Apply(*child));
        EXPECT_EQ(QRect(10, 10, 200, 100), child->geometry());
    }
}

// A top-level window goes into the available area of its screen, or of the nearest one.
TEST(WindowPlacement, ATopLevelWindowIsFittedIntoAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    for (const QRect& r : {QRect(screen.right() + 4000, 20, 300, 200), QRect(screen.left() - 100, screen.top() + 10,
                                                                             screen.width() + 300, 150)}) {
        WindowPlacement p;
        p.normalPosition = r;
        EXPECT_EQ(WindowPlacement::RoomFor(window, r), screen);
        ASSERT_TRUE(p.Apply(window));
        EXPECT_EQ(window.geometry(), WindowPlacement::FitInto(r, screen));
        EXPECT_TRUE(screen.contains(window.geometry()));
    }
}

}  // namespace
