// The trace preview (scaling, the rendered picture) and the trace selector.

#include "filtermanager.h"
#include "platform/core/messagetarget.h"
#include "testsupport.h"
#include "traceselector.h"
#include "tracewindow.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Expected results of conversions that saturate instead of overflowing.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Sets the sample width for one test and puts it back.
class SampleWidth {
public:
    // g_is32bit is the global sample width the window's scaling reads. The destructor restores it
    // even when an ASSERT leaves the test early.
    explicit SampleWidth(bool is32bit) : m_saved(g_is32bit) { g_is32bit = is32bit ? 1 : 0; }
    ~SampleWidth() { g_is32bit = m_saved; }

private:
    int m_saved;
};

// A window 200 x 100 pixels wide drawing `samples`.
void Prepare(CTraceWindow& window, const std::vector<float>& samples)
{
    // m_rect is the drawing area all the scaling divides by; setting it directly needs no shown
    // widget.
    window.m_rect = QRect(0, 0, 200, 100);
    window.SetTrace(samples.data(), static_cast<int>(samples.size()));
}

// In 16-bit mode, 0 lies in middle column 100 and the range spans columns 0 to 199. -16384 lands
// on 49 rather than on 50, the mirror of 150, so the conversion is not symmetric about the middle.
// Values beyond int range saturate, and NaN maps to the middle column.
TEST(TraceWindowScaling, ValuesToColumns)
{
    struct Case {
        bool is32bit;
        double value;
        int x;
    };
    const Case cases[] = {
        {false, 0, 100},
        {false, 32767, 199},
        {false, -32768, 0},
        {false, 16384, 150},
        {false, -16384, 49},
        {false, 65535, 300},
        {false, 2147483648.0, 6553800},
        {false, 1e30, kIntMax},  // saturated, never an overflow
        {false, -1e30, kIntMin},
        {false, NAN, 100},
        {true, 0, 100},
        {true, 2147483647.0, 199},
        {true, -2147483648.0, 0},
        {true, 32767, 100},  // within one pixel of the middle
        {true, -32768, 99},
        {true, 2147483648.0, 200},
        {true, 1e30, kIntMax},
    };
    CTraceWindow window;
    std::vector<float> samples(10, 0.0f);
    Prepare(window, samples);
    for (const Case& c : cases) {
        SampleWidth width(c.is32bit);
        EXPECT_EQ(c.x, window.ValueToX(c.value)) << c.value << (c.is32bit ? " 32-bit" : " 16-bit");
    }
}

// The 16-bit cases fit (x − 100) · 32767 / 100 truncated: 150 gives 16383.5, so 16383; 199 gives
// 32439.33, so 32439. At 32 bits, column 300 lies twice full scale from the middle and saturates.
TEST(TraceWindowScaling, ColumnsBackToValuesSaturate)
{
    struct Case {
        bool is32bit;
        int x;
        int value;
    };
    const Case cases[] = {
        {false, 100, 0},
        {false, 200, 32767},
        {false, 0, -32767},
        {false, 150, 16383},
        {false, 199, 32439},
        {false, kIntMax, kIntMax},  // a drag far outside the window
        {false, kIntMin, kIntMin},
        {true, 100, 0},
        {true, 200, 2147483647},
        {true, 0, -2147483647},
        {true, 300, kIntMax},
        {true, -200, kIntMin},
    };
    CTraceWindow window;
    std::vector<float> samples(10, 0.0f);
    Prepare(window, samples);
    for (const Case& c : cases) {
        SampleWidth width(c.is32bit);
        EXPECT_EQ(c.value, window.XToValue(c.x)) << c.x << (c.is32bit ? " 32-bit" : " 16-bit");
    }
}

// 512 samples on 100 rows fit index · 100 / 512, truncated toward zero: 6 gives 1.17, so row 1; -6
// gives row -1; kIntMax gives 419430399.8, so 419430399. The reverse fits y · 512 / 100: 99 gives
// 506.88, so 506.
TEST(TraceWindowScaling, SamplesToRowsAndBack)
{
    CTraceWindow window;
    std::vector<float> samples(512, 0.0f);
    Prepare(window, samples);
    struct Case {
        int index;
        int y;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{6, 1}, Case{511, 99}, Case{512, 100}, Case{-6, -1},
                          Case{kIntMax, 419430399}}) {
        EXPECT_EQ(c.y, window.SampleToY(c.index)) << c.index;
    }
    for (const Case& c : {Case{0, 0}, Case{5, 1}, Case{506, 99}, Case{-25, -5}, Case{kIntMax, kIntMax},
                          Case{kIntMin, kIntMin}}) {
        EXPECT_EQ(c.index, window.YToSample(c.y)) << c.y;
    }
    // A single sample on 100000 rows takes kIntMax far past int range, so it must saturate.
    window.m_rect = QRect(0, 0, 200, 100000);
    window.SetTrace(samples.data(), 1);
    EXPECT_EQ(kIntMax, window.SampleToY(kIntMax));
    // No drawing area or no samples: nothing to scale, nothing divided by zero.
    window.m_rect = QRect();
    EXPECT_EQ(0, window.XToValue(10));
    EXPECT_EQ(0, window.YToSample(10));
    window.SetTrace(samples.data(), 0);
    EXPECT_EQ(0, window.SampleToY(10));
}

// Pixels outside the image count as not trace, so a column such as 200 can be checked without an
// out-of-range read.
bool IsTrace(const QImage& image, int x, int y, QRgb trace)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) == trace;
}

// Checks the picture of `samples` point by point: each sample's pixel is the trace
// colour, and on its row the line stays between the columns of its neighbours.
void ExpectTracePicture(const std::vector<float>& samples, const std::vector<int>& columns, bool is32bit)
{
    SampleWidth width(is32bit);
    CTraceWindow window;
    Prepare(window, samples);
    // Renders offscreen at the size of m_rect.
    const QImage image = window.Render(QSize(200, 100));
    const QRgb trace = window.palette().color(QPalette::WindowText).rgb();
    const QRgb background = window.palette().color(QPalette::Base).rgb();
    // The check only means something if trace and background colours differ.
    ASSERT_NE(trace, background);
    const int n = static_cast<int>(samples.size());
    for (int i = 0; i < n; ++i) {
        const int y = window.SampleToY(i);
        // Each sample is truncated before conversion, as the expected column lists assume.
        EXPECT_EQ(columns[static_cast<std::size_t>(i)], window.ValueToX(std::trunc(samples[static_cast<std::size_t>(i)])))
            << "sample " << i;
        EXPECT_TRUE(IsTrace(image, columns[static_cast<std::size_t>(i)], y, trace)) << "sample " << i;
        int lo = columns[static_cast<std::size_t>(i)];
        int hi = lo;
        // The lines to the previous and next samples can cross this row, so their columns widen
        // the span that may hold trace pixels.
        for (int j : {i - 1, i + 1}) {
            if (j >= 0 && j < n) {
                lo = std::min(lo, columns[static_cast<std::size_t>(j)]);
                hi = std::max(hi, columns[static_cast<std::size_t>(j)]);
            }
        }
        // Every pixel of the row outside that span must be background.
        for (int x = 0; x < image.width(); ++x) {
            if (x < lo || x > hi) {
                EXPECT_EQ(background, image.pixel(x, y)) << "row of sample " << i << ", x " << x;
            }
        }
    }
}

TEST(TraceWindowPicture, SixteenBitTraceLiesWhereTheScaleSays)
{
    // 10 samples on 100 rows: sample i on row 10 i.
    const std::vector<float> samples = {0, 32767, -32768, 16384, -16384, 0.9f, -0.9f, 100, -100, 0};
    // 0.9 and -0.9 both truncate to 0 and sit in column 100, while -100 falls one column left, to
    // 99.
    const std::vector<int> columns = {100, 199, 0, 150, 49, 100, 100, 100, 99, 100};
    ExpectTracePicture(samples, columns, false);
}

TEST(TraceWindowPicture, ThirtyTwoBitTraceLiesWhereTheScaleSays)
{
    const std::vector<float> samples = {0, 2147483647.0f, -2147483648.0f, 1073741824.0f, -1073741824.0f,
                                        32767, -32768, 0, 536870912.0f, 0};
    // 2147483647 is 2^31 as a float, a pixel past the right edge: clipped there.
    const std::vector<int> columns = {100, 200, 0, 150, 49, 100, 99, 100, 125, 100};
    SampleWidth width(true);
    CTraceWindow window;
    Prepare(window, samples);
    const QImage image = window.Render(QSize(200, 100));
    const QRgb trace = window.palette().color(QPalette::WindowText).rgb();
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        EXPECT_EQ(columns[k], window.ValueToX(std::trunc(samples[k]))) << "sample " << i;
        // Column 200 lies outside a 200-pixel image, so the pixel check uses 199, where the
        // clipped trace ends. Only the sample pixels are checked here, not whole rows.
        EXPECT_TRUE(IsTrace(image, std::min(columns[k], 199), window.SampleToY(i), trace)) << "sample " << i;
    }
}

TEST(TraceWindowPicture, AFarOffPeakIsClippedAtTheEdge)
{
    // A filter result far beyond the full scale (16-bit view of a 2^31 peak and more).
    const std::vector<float> samples = {0, 2147483648.0f, 3.0e38f, -3.0e38f, 0};
    SampleWidth width(false);
    CTraceWindow window;
    Prepare(window, samples);
    // m_rect is shrunk to 50 rows after Prepare, so the 5 samples fall every 10 rows.
    window.m_rect = QRect(0, 0, 200, 50);
    const QImage image = window.Render(QSize(200, 50));
    const QRgb trace = window.palette().color(QPalette::WindowText).rgb();
    const QRgb background = window.palette().color(QPalette::Base).rgb();
    // Samples on rows 0, 10, 20, 30, 40. The lines to the far-off points are nearly
    // horizontal: they leave on row 0, cross the window on row 25 and come back on row 40.
    for (int x = 100; x < 200; ++x)
        EXPECT_TRUE(IsTrace(image, x, 0, trace)) << x;
    for (int x = 0; x < 200; ++x)
        EXPECT_TRUE(IsTrace(image, x, 25, trace)) << x;
    for (int x = 0; x <= 100; ++x)
        EXPECT_TRUE(IsTrace(image, x, 40, trace)) << x;
    // These rows lie where the steep parts of the lines are beyond the window, so they stay fully
    // background.
    for (int y : {5, 10, 15, 20, 30, 35, 45}) {
        for (int x = 0; x < 200; ++x)
            EXPECT_EQ(background, image.pixel(x, y)) << x << "," << y;
    }
}

TEST(TraceWindowPicture, NothingIsPaintedBeforeTheFirstRedraw)
{
    QWidget parent;
    parent.resize(240, 160);
    CTraceWindow window(&parent);
    window.setGeometry(10, 10, 220, 140);
    std::vector<float> samples(100, 0.0f);
    window.SetTrace(samples.data(), 100);
    parent.show();
    // Until Redraw runs there is no back buffer, so the shown widget lacks the trace.
    EXPECT_EQ(nullptr, window.BackBuffer());
    const QRgb trace = window.palette().color(QPalette::WindowText).rgb();
    const QPoint middle = window.contentsRect().center();
    QImage shown = window.grab().toImage();
    // Left edge plus half the drawing width is the column where a zero sample is drawn.
    EXPECT_NE(trace, shown.pixel(window.contentsRect().left() + window.m_rect.width() / 2, middle.y()));

    window.Redraw();
    ASSERT_NE(nullptr, window.BackBuffer());
    // Redraw sizes the back buffer to the contents rectangle.
    EXPECT_EQ(window.contentsRect().size(), window.BackBuffer()->size());
    shown = window.grab().toImage();
    // The zero trace runs down the middle column of the drawing area.
    EXPECT_EQ(trace, shown.pixel(window.contentsRect().left() + window.m_rect.width() / 2, middle.y()));
}

// One message a dialog received; the LPARAM is not kept.
struct Received {
    std::uint32_t msg;
    platform::WPARAM wParam;
};

// A settings dialog stand-in that records the messages of its controls.
class RecordingDialog : public QDialog, public platform::MessageTarget {
public:
    // Records each message and returns 0.
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM) override
    {
        received.push_back({msg, wParam});
        return 0;
    }
    std::vector<Received> received;
};

TEST(TraceWindowPlacement, CreateOverFillsThePlaceholderInsideItsEdgesAndTalksToTheDialog)
{
    RecordingDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* placeholder = new QWidget(&dialog);
    placeholder->setMinimumSize(200, 300);
    layout->addWidget(placeholder);
    CTraceWindow window;
    window.CreateOver(placeholder, &dialog);
    dialog.show();
    EXPECT_EQ(placeholder, window.parentWidget());
    // The window fills the placeholder with a 6-pixel margin on every side, and its drawing area
    // matches its contents size.
    EXPECT_EQ(placeholder->rect().adjusted(6, 6, -6, -6), window.geometry());
    EXPECT_EQ(window.contentsRect().size(), window.m_rect.size());
    // wParam packs 300 in the high 16 bits and 100 in the low; it must arrive unchanged.
    window.SendToParent(UM_MARKER_MOVED, (300u << 16) | 100u, 0);
    ASSERT_EQ(1u, dialog.received.size());
    // The marker-moved message arrives under code 0x500.
    EXPECT_EQ(0x500u, dialog.received[0].msg);
    EXPECT_EQ((300u << 16) | 100u, dialog.received[0].wParam);
}

class TraceSelectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&dialog);
        placeholder = new QWidget(&dialog);
        layout->addWidget(placeholder);
        selector = new CTraceSelector;
        selector->CreateOver(placeholder, &dialog);
        // A range of 0 to 999 makes a page 99 traces.
        selector->SetRange(0, 999);
        dialog.show();
    }
    // setValue may itself send a message, so the list is cleared and the next step's message is
    // the only one Reported sees.
    void MoveTo(int trace)
    {
        selector->m_slider->setValue(trace);
        dialog.received.clear();
    }
    // The one message the last step sent, which the slider and the number agree with.
    int Reported()
    {
        EXPECT_EQ(1u, dialog.received.size());
        if (dialog.received.size() != 1)
            return -1;
        EXPECT_EQ(UM_TRACE_SELECTED, dialog.received[0].msg);
        const int trace = static_cast<int>(static_cast<std::intptr_t>(dialog.received[0].wParam));
        EXPECT_EQ(trace, selector->GetPos());
        EXPECT_EQ(QString::number(trace), selector->m_edit->text());
        return trace;
    }

    RecordingDialog dialog;
    QWidget* placeholder = nullptr;
    CTraceSelector* selector = nullptr;
};

TEST_F(TraceSelectorTest, ShowsTheLowEndOfItsRange)
{
    // The trace-selected message code is 0x401.
    EXPECT_EQ(UM_TRACE_SELECTED, 0x401u);
    EXPECT_EQ("0", selector->m_edit->text().toStdString());
    EXPECT_TRUE(selector->m_edit->isReadOnly());
    EXPECT_EQ(QStringLiteral("Trace select"), selector->m_group->title());
    selector->SetRange(5, 50);
    EXPECT_EQ("5", selector->m_edit->text().toStdString());
    // SetRange moves the display to the new low end without notifying the dialog.
    EXPECT_TRUE(dialog.received.empty());
}

TEST_F(TraceSelectorTest, ScrollCodesMoveAsTheTableSays)
{
    struct Case {
        int from;
        int code;
        int pos;
        int trace;
    };
    // Line steps move by 1 and page steps by 99, for example 500 to 401. Thumb positions and steps
    // past either end stop at 0 or 999.
    const Case cases[] = {
        {500, SB_LINELEFT, 0, 499},
        {500, SB_LINERIGHT, 0, 501},
        {500, SB_PAGELEFT, 0, 401},  // a page is 999 / 10 = 99
        {500, SB_PAGERIGHT, 0, 599},
        {500, SB_THUMBTRACK, 123, 123},
        {500, SB_THUMBTRACK, 1500, 999},  // above the range: the high end
        {500, SB_THUMBTRACK, -3, 0},
        {500, SB_LEFT, 0, 0},
        {500, SB_RIGHT, 0, 999},
        {0, SB_LINELEFT, 0, 0},
        {50, SB_PAGELEFT, 0, 0},
        {999, SB_LINERIGHT, 0, 999},
        {950, SB_PAGERIGHT, 0, 999},
    };
    for (const Case& c : cases) {
        MoveTo(c.from);
        selector->OnHScroll(c.code, c.pos);
        EXPECT_EQ(c.trace, Reported()) << "from " << c.from << " code " << c.code;
    }
    // Thumb-position, end-scroll and an unknown code 42 send nothing and leave the position at
    // 500.
    for (int ignored : {int(SB_THUMBPOSITION), int(SB_ENDSCROLL), 42}) {
        MoveTo(500);
        selector->OnHScroll(ignored, 7);
        EXPECT_TRUE(dialog.received.empty()) << ignored;
        EXPECT_EQ(500, selector->GetPos());
    }
}

TEST_F(TraceSelectorTest, KeysStepOnceAndUpAndPageUpDecrease)
{
    struct Case {
        Qt::Key key;
        int trace;
    };
    const Case cases[] = {
        {Qt::Key_Left, 499}, {Qt::Key_Up, 499},         {Qt::Key_Right, 501}, {Qt::Key_Down, 501},
        {Qt::Key_PageUp, 401}, {Qt::Key_PageDown, 599}, {Qt::Key_Home, 0},    {Qt::Key_End, 999},
    };
    for (const Case& c : cases) {
        MoveTo(500);
        QTest::keyClick(selector->m_slider, c.key);
        EXPECT_EQ(c.trace, Reported()) << QTest::toString(c.key);
    }
}

TEST_F(TraceSelectorTest, DraggingTheThumbReportsEachPosition)
{
    MoveTo(10);
    // While the thumb is held down, each new slider position is reported at once.
    selector->m_slider->setSliderDown(true);
    selector->m_slider->setSliderPosition(640);
    EXPECT_EQ(640, Reported());
    dialog.received.clear();
    selector->m_slider->setSliderPosition(700);
    EXPECT_EQ(700, Reported());
    selector->m_slider->setSliderDown(false);
}

TEST_F(TraceSelectorTest, TheFocusGoesToTheSlider)
{
    // Focus given to the selector passes to its slider.
    EXPECT_EQ(selector->m_slider, selector->focusProxy());
}

}  // namespace
