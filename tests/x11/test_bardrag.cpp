// The floating bars dragged by their titles with the mouse of a real X server, as a user
// drags them: press on the title, several moves, release. Run by withxserver.sh under a
// window manager and without one; skipped on any other platform.

#include "app/dataview/remotesliderdialogbar.h"
#include "app/markers/markercontrol.h"
#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"

#include "../app/appfixtures.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

bool Xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool MouseTo(QPoint p)
{
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--"), QString::number(p.x()), QString::number(p.y())});
}

// Where the X server has the bar's window, as the user sees it.
QPoint XPlace(const QWidget& bar)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(bar.winId())});
    if (!xdotool.waitForFinished(5000))
        return {};
    const QString text = QString::fromLocal8Bit(xdotool.readAllStandardOutput());
    const qsizetype at = text.indexOf(QStringLiteral("Position:"));
    if (at < 0)
        return {};
    const QStringList xy = text.mid(at + 9).section(QLatin1Char(' '), 1, 1).split(QLatin1Char(','));
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
}

bool Near(QPoint a, QPoint b)
{
    return (a - b).manhattanLength() <= 2;
}

// Press at `from` and eight moves a hand would make to `to`; the program sees each event
// as it comes.
void PressAndMove(QPoint from, QPoint to)
{
    ASSERT_TRUE(MouseTo(from));
    QTest::qWait(150);
    ASSERT_TRUE(Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTest::qWait(200);
    for (int i = 1; i <= 8; ++i) {
        ASSERT_TRUE(MouseTo(from + (to - from) * i / 8));
        QTest::qWait(80);
    }
    QTest::qWait(200);
}

void Release()
{
    ASSERT_TRUE(Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTest::qWait(500);
}

// The whole drag, released at `to`.
void Drag(QPoint from, QPoint to)
{
    PressAndMove(from, to);
    Release();
}

// A point on the bar's title, in screen coordinates.
QPoint OnTitle(const platform::FloatingBar& bar)
{
    return XPlace(bar) + QPoint(40, 6);
}

class BarDragTest : public appfixtures::ProgramTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server (tests/x11/withxserver.sh)";
        appfixtures::ProgramTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QTest::qWait(300);
    }

    void ShowBars()
    {
        if (!frame->GetMarkerBar()->isVisible())
            frame->GetAction(ID_VIEW_MARKER_LIST)->trigger();
        frame->OnShowSliderBar(100, CRemoteSliderDialogBar::kVelocity);
        for (platform::FloatingBar* bar : Bars())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(bar)) << bar->objectName().toStdString();
        QTest::qWait(500);
    }

    std::vector<platform::FloatingBar*> Bars() const
    {
        return {frame->GetMarkerBar(), frame->GetSliderBar()};
    }

    // Drags `bar` by its title by `by` and expects it to stand there, floating, the same
    // window as before.
    void DragBy(platform::FloatingBar& bar, QPoint by)
    {
        const std::string name = bar.objectName().toStdString();
        const QPoint before = XPlace(bar);
        const WId window = bar.winId();
        Drag(OnTitle(bar), OnTitle(bar) + by);
        // The X server and a busy machine take their time to tell where the window went.
        (void)QTest::qWaitFor([&] { return Near(XPlace(bar), before + by); }, 5000);
        EXPECT_TRUE(bar.isVisible()) << name;
        EXPECT_TRUE(bar.isFloating()) << name;
        EXPECT_EQ(bar.winId(), window) << name << ": a new window";
        const QPoint after = XPlace(bar);
        EXPECT_TRUE(Near(after, before + by))
            << name << " from " << before.x() << "," << before.y() << " stands at " << after.x() << ","
            << after.y();
        // The place the bar keeps of itself, which it stores.
        (void)QTest::qWaitFor([&] { return Near(bar.frameGeometry().topLeft(), after); }, 5000);
        EXPECT_TRUE(Near(bar.frameGeometry().topLeft(), after)) << name;
    }
};

// Each bar moves with the mouse and stays where it is dropped, twice over; after the
// program has ended it opens there again, over the toolbar row too.
TEST_F(BarDragTest, ABarStaysWhereItIsDroppedAndOpensThereNextTime)
{
    ShowBars();
    const QRect screen = frame->screen()->availableGeometry();
    const QToolBar* toolbar = frame->findChild<QToolBar*>(QStringLiteral("toolbar128"));
    ASSERT_NE(toolbar, nullptr);
    const QPoint toolbarRow(screen.right() - 420, toolbar->mapToGlobal(QPoint(0, 0)).y());
    std::vector<QPoint> dropped;
    // The marker list into the lower left, the slider bar first into the lower right, then
    // onto the right part of the toolbar row, over the main window's bands.
    DragBy(*frame->GetMarkerBar(), screen.topLeft() + QPoint(screen.width() / 8, screen.height() / 3) -
                                       XPlace(*frame->GetMarkerBar()));
    DragBy(*frame->GetMarkerBar(), QPoint(-60, 40));
    DragBy(*frame->GetSliderBar(), screen.topLeft() + QPoint(screen.width() * 2 / 3, screen.height() * 2 / 3) -
                                       XPlace(*frame->GetSliderBar()));
    DragBy(*frame->GetSliderBar(), toolbarRow - XPlace(*frame->GetSliderBar()));
    for (platform::FloatingBar* bar : Bars())
        dropped.push_back(XPlace(*bar));

    frame->close();
    QTest::qWait(200);
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(300);
    ShowBars();
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        platform::FloatingBar* bar = Bars()[i];
        (void)QTest::qWaitFor([&] { return Near(XPlace(*bar), dropped[i]); }, 5000);
        const QPoint at = XPlace(*bar);
        EXPECT_TRUE(Near(at, dropped[i]))
            << bar->objectName().toStdString() << " opens at " << at.x() << "," << at.y() << ", not "
            << dropped[i].x() << "," << dropped[i].y();
    }
}

// A drag whose release the bar never sees ends all the same: when a modal window blocks
// the bar, and when the next move comes without the button. The bar stays where it was
// left, lets the mouse go and does not follow it any more.
TEST_F(BarDragTest, ADragWithoutItsReleaseEndsAndLetsTheMouseGo)
{
    ShowBars();
    struct SwallowRelease : QObject {
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::MouseButtonRelease; }
    };
    const QRect screen = frame->screen()->availableGeometry();
    for (const bool modal : {true, false}) {
        const std::string name = modal ? "a modal window" : "a lost release";
        platform::FloatingBar& bar = *frame->GetMarkerBar();
        const QPoint start = XPlace(bar);
        const QPoint by = screen.center() - QPoint(200, 100) - start;
        SwallowRelease swallow;
        QDialog dialog(frame);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.resize(200, 100);
        dialog.move(screen.topLeft() + QPoint(20, screen.height() - 200));
        PressAndMove(OnTitle(bar), OnTitle(bar) + by);
        if (modal) {
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << name;
        } else {
            bar.installEventFilter(&swallow);
        }
        Release();
        dialog.hide();
        bar.removeEventFilter(&swallow);
        const QPoint left = XPlace(bar);
        EXPECT_TRUE(Near(left, start + by)) << name << ": at " << left.x() << "," << left.y();
        ASSERT_TRUE(MouseTo(OnTitle(bar) + QPoint(90, 70)));
        QTest::qWait(200);
        ASSERT_TRUE(MouseTo(OnTitle(bar) + QPoint(120, 90)));
        QTest::qWait(500);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << name;
        EXPECT_TRUE(Near(XPlace(bar), left)) << name << ": follows the mouse to " << XPlace(bar).x() << ","
                                             << XPlace(bar).y();
    }
}

// A move by the window manager (Alt and a drag in openbox) is the user's, the first after
// a show too: the bar stays where it is put.
TEST_F(BarDragTest, AMoveByTheWindowManagerStays)
{
    if (qEnvironmentVariable("QUARVIS_TEST_WM") != QStringLiteral("openbox"))
        GTEST_SKIP() << "needs openbox";
    ShowBars();
    platform::FloatingBar& bar = *frame->GetSliderBar();
    const QPoint before = XPlace(bar);
    const QPoint by(-150, 120);
    const QPoint body = before + QPoint(bar.width() / 2, bar.height() - 10);
    ASSERT_TRUE(Xdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
    Drag(body, body + by);
    ASSERT_TRUE(Xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}));
    QTest::qWait(1000);
    const QPoint after = XPlace(bar);
    EXPECT_TRUE(Near(after, before + by)) << "from " << before.x() << "," << before.y() << " stands at " << after.x()
                                          << "," << after.y();
    (void)QTest::qWaitFor([&] { return Near(bar.frameGeometry().topLeft(), after); }, 5000);
    EXPECT_TRUE(Near(bar.frameGeometry().topLeft(), after));
}

}  // namespace
