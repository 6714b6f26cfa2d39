// Stored window places: the 44-byte record, and a place taken only when it lies on a
// screen that exists.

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

TEST(WindowPlacement, IsTakenOnlyOnAScreenThatExists)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QMdiArea area;
    area.resize(screen.size());
    area.move(screen.topLeft());
    auto* child = area.addSubWindow(new QWidget);
    child->setGeometry(10, 10, 200, 100);
    area.show();

    struct Case {
        const char* name;
        QRect rect;
        bool taken;
    };
    const Case cases[] = {
        {"inside", QRect(30, 40, 300, 200), true},
        {"hanging over the right edge", QRect(screen.width() - 150, 40, 600, 200), true},
        {"on a screen that has gone", QRect(screen.width() + 400, 40, 300, 200), false},
        {"above every screen", QRect(30, -5000, 300, 200), false},
        {"empty", QRect(30, 40, 0, 0), false},
        {"absurdly large", QRect(0, 0, 500000, 500000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child->setGeometry(10, 10, 200, 100);
        WindowPlacement p;
        p.normalPosition = c.rect;
        EXPECT_EQ(c.taken, p.Apply(*child));
        EXPECT_EQ(c.taken ? c.rect : QRect(10, 10, 200, 100), child->geometry());
    }
    // What Get reads is what Apply puts back.
    child->setGeometry(25, 35, 320, 240);
    const WindowPlacement read = WindowPlacement::Get(*child);
    EXPECT_EQ(WindowPlacement::SW_SHOWNORMAL, read.showCmd);
    child->setGeometry(10, 10, 200, 100);
    WindowPlacement again;
    ASSERT_TRUE(again.FromBytes(read.ToBytes()));
    EXPECT_TRUE(again.Apply(*child));
    EXPECT_EQ(QRect(25, 35, 320, 240), child->geometry());
}

}  // namespace
