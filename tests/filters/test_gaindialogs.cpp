// The settings dialogs of the DC adjustment, threshold, time gain and AGC filters:
// values through OK and Cancel, refused values, the draggable marks and the preview,
// each opened the way the program opens it, over real data.

#include "agcfilter.h"
#include "agcfilterdlg.h"
#include "dcfilter.h"
#include "dcfilterdlg.h"
#include "dctracewindow.h"
#include "dialogtesting.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "testsupport.h"
#include "thresholdfilter.h"
#include "thresholdfilterdlg.h"
#include "thresholdtracewindow.h"
#include "timegainfilter.h"
#include "timegainfilterdlg.h"
#include "timegaintracewindow.h"
#include "timegainwindow.h"
#include "traceselector.h"
#include "tracewindow.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace dialogtesting;

// Sample indices 0..399 and trace indices 0..2 follow from these, and the expected message texts
// depend on them.
constexpr int kSamples = 400;
constexpr int kTraces = 3;

MeasureInfo MakeInfo(int samples = kSamples, int traces = kTraces)
{
    // Forwards to filtertesting::MakeInfo, with this file's block size as the default.
    return filtertesting::MakeInfo(samples, traces);
}

// Whole-number samples with an offset that differs per trace, so every filter has
// something to do and every trace looks different.
std::vector<short> MakeData(int samples = kSamples, int traces = kTraces)
{
    std::vector<short> data(static_cast<std::size_t>(samples) * static_cast<std::size_t>(traces));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int trace = static_cast<int>(i / static_cast<std::size_t>(samples));
        // Sample i of trace t is 300(t + 1) - 200 + (37 i mod 401). For i = 0 this gives 100.
        // Trace 0 stays within 100..500 and trace 2 within 700..1100, well inside the range of
        // short.
        data[i] = static_cast<short>(300 * (trace + 1) + static_cast<int>((i * 37) % 401) - 200);
    }
    return data;
}

// Gives the dialog room, so that every sample of a short trace has a row of its own.
void Grow(QWidget& dialog)
{
    dialog.resize(720, 760);
    // The new size reaches the layout and the trace window's m_rect only after events are
    // processed, so several passes run before any row is looked up.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The widget point of the first row that shows `sample`.
QPoint RowOf(const CTraceWindow& window, int sample, int column = 20)
{
    // Client rows are scanned from the top, so when a sample spans several rows the topmost one is
    // returned.
    for (int y = 0; y < window.m_rect.height(); ++y)
        if (window.YToSample(y) == sample)
            return window.contentsRect().topLeft() + QPoint(column, y);
    // The failure is recorded and (0, 0) is returned, so the test runs on and can report more.
    ADD_FAILURE() << "no row shows sample " << sample << " (height " << window.m_rect.height() << ")";
    return {};
}

// A widget point at client row y and column x, inside the window or not.
QPoint ClientPoint(const CTraceWindow& window, int x, int y)
{
    // There is no bounds check, so negative or very large rows produce points beyond the window's
    // edges.
    return window.contentsRect().topLeft() + QPoint(x, y);
}

void Drag(QWidget* window, const QPoint& from, const QPoint& to)
{
    // A press, a single move and a release at the target: the window sees one drag step, not a
    // path.
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

// The preview shows `trace` of `data` as `reference` filters it on its own.
void ExpectPreview(CFilter& reference, const std::vector<short>& data, int trace, const CTraceWindow& window,
                   int samples = kSamples)
{
    // The preview must draw from g_previewOut, the buffer the dialog filters into, and cover
    // exactly one trace.
    ASSERT_EQ(g_previewOut, window.m_pSamples);
    ASSERT_EQ(samples, window.m_nSamples);
    const std::vector<float> in = Floats(data);
    MeasureInfo one = MakeInfo(samples, 1);
    std::vector<float> expected(static_cast<std::size_t>(samples));
    // The reference filters the chosen trace on its own, with a one-trace info and the same
    // short-to-float conversion.
    ASSERT_TRUE(reference.Apply(in.data() + static_cast<std::size_t>(trace) * samples, expected.data(), &one));
    int wrong = 0;
    // Any mismatch fails the test, but only the first four are reported.
    for (int j = 0; j < samples; ++j)
        if (g_previewOut[j] != expected[static_cast<std::size_t>(j)] && ++wrong < 5)
            ADD_FAILURE() << "trace " << trace << " sample " << j << ": " << g_previewOut[j] << " instead of "
                          << expected[static_cast<std::size_t>(j)];
}

// ---------------------------------------------------------------------------------------
// DC adjustment

class DCDialogTest : public testing::Test {
protected:
    bool Edit(const CDCFilter& start, const std::function<void(CDCFilterDialog&)>& step)
    {
        // A heap copy of start goes into a fresh manager, and the dialog opens the way the program
        // opens it: through EditFilter on entry 0 with the test data. step drives the open dialog,
        // and the opener's int is turned back into a bool.
        auto* filter = new CDCFilter(start);
        CFilterManager list;
        list.Add(filter);
        const bool ok = WithDialog<CDCFilterDialog>(
                            [&] { return list.EditFilter(0, nullptr, data.data(), &info) ? 1 : 0; }, step) != 0;
        // The filter is copied out whatever the outcome, so Cancel tests can check that it was
        // left alone.
        result = *filter;
        return ok;
    }

    MeasureInfo info = MakeInfo();
    std::vector<short> data = MakeData();
    CDCFilter result;
};

TEST_F(DCDialogTest, OpensOnTheDefaultWindowAndOkStoresTheTypedWindow)
{
    const bool ok = Edit(CDCFilter(), [&](CDCFilterDialog& dialog) {
        EXPECT_EQ("DC filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
        EXPECT_EQ("&Start sample ", LabelOf(dialog, dialog.m_startEdit));
        EXPECT_EQ("&End sample ", LabelOf(dialog, dialog.m_endEdit));
        EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), ButtonTexts(dialog));
        // No window yet: the last fifth of the trace, without its last sample.
        EXPECT_EQ("320", Text(dialog.m_startEdit));
        EXPECT_EQ("399", Text(dialog.m_endEdit));
        // The trace window's marks mirror the two edits.
        EXPECT_EQ(320, dialog.m_traceWindow.m_nMarkStart);
        EXPECT_EQ(399, dialog.m_traceWindow.m_nMarkEnd);
        EXPECT_TRUE(dialog.m_traceWindow.isEnabled());
        // One slider position per trace, 0..2.
        EXPECT_EQ(2, dialog.m_traceSelector.m_slider->maximum());
        CDCFilter reference;
        // A default CDCFilter applied to trace 0 must give the same output, so the preview uses
        // the filter's own window.
        ExpectPreview(reference, data, 0, dialog.m_traceWindow);

        TypeInto(dialog.m_startEdit, "10");
        TypeInto(dialog.m_endEdit, "20");
        // Leaving the edit previews the new window.
        Leave(dialog.m_endEdit);
        // The reference now holds the typed window.
        reference.m_nStart = 10;
        reference.m_nEnd = 20;
        ExpectPreview(reference, data, 0, dialog.m_traceWindow);
        EXPECT_EQ(10, dialog.m_traceWindow.m_nMarkStart);
        EXPECT_EQ(20, dialog.m_traceWindow.m_nMarkEnd);
        // The selector previews another trace.
        dialog.m_traceSelector.OnHScroll(SB_RIGHT, 0);
        EXPECT_EQ(2, dialog.m_nCurrentTrace);
        ExpectPreview(reference, data, 2, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(10, result.m_nStart);
    EXPECT_EQ(20, result.m_nEnd);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(DCDialogTest, CancelLeavesTheFilterAsItWas)
{
    CDCFilter start;
    start.m_nStart = 30;
    start.m_nEnd = 60;
    const bool ok = Edit(start, [&](CDCFilterDialog& dialog) {
        EXPECT_EQ("30", Text(dialog.m_startEdit));
        EXPECT_EQ("60", Text(dialog.m_endEdit));
        // Grow gives every sample a row, which RowOf needs for the drag from sample 0 to sample 9.
        Grow(dialog);
        TypeInto(dialog.m_startEdit, "5");
        Leave(dialog.m_startEdit);
        // The drag changes the dialog's working window, and Cancel must still drop it.
        Drag(&dialog.m_traceWindow, RowOf(dialog.m_traceWindow, 0), RowOf(dialog.m_traceWindow, 9));
        // Even a value that would be refused does not hold Cancel up.
        TypeInto(dialog.m_endEdit, "abc");
        QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Cancel makes Edit return false, and the filter keeps 30..60.
    EXPECT_FALSE(ok);
    EXPECT_EQ(30, result.m_nStart);
    EXPECT_EQ(60, result.m_nEnd);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(DCDialogTest, AValueOutsideTheTraceIsRefusedOnceAndTheOldOneStays)
{
    CDCFilter start;
    start.m_nStart = 30;
    start.m_nEnd = 60;
    const bool ok = Edit(start, [&](CDCFilterDialog& dialog) {
        // The start must stay below the last sample, so on 400 samples it may be 0..398.
        TypeInto(dialog.m_startEdit, "399");
        // Tab leaves the edit, which triggers the check.
        QTest::keyClick(dialog.m_startEdit, Qt::Key_Tab);
        EXPECT_EQ((std::vector<std::string>{"Enter an integer between 0 and 398."}), Boxes());
        // Both the stored start and the mark keep 30.
        EXPECT_EQ(30, dialog.m_nStartEdit);
        EXPECT_EQ(30, dialog.m_traceWindow.m_nMarkStart);
        EXPECT_TRUE(dialog.m_startEdit->hasFocus());  // back to the refused value
        // OK with the value still there: one more warning, and the dialog stays.
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(2u, testsupport::Boxes().size());
        EXPECT_EQ("Enter an integer between 0 and 398.", testsupport::Boxes()[1].text);
        // The warning box has only an OK button and a warning icon.
        EXPECT_EQ(unsigned(platform::MB_OK | platform::MB_ICONWARNING), testsupport::Boxes()[1].flags);

        // End 0 is also out of range (1..399), but while the start is still wrong, OK names the
        // start.
        TypeInto(dialog.m_endEdit, "0");
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_EQ("Enter an integer between 0 and 398.", Boxes().back());  // the first refusal is named
        TypeInto(dialog.m_startEdit, "30");
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        // Once the start is valid, the end's own range is named. The dialog never accepts, so the
        // filter is unchanged.
        EXPECT_EQ("Enter an integer between 1 and 399.", Boxes().back());
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(30, result.m_nStart);
    EXPECT_EQ(60, result.m_nEnd);
}

TEST_F(DCDialogTest, LeavingAnEditKeepsStartBelowEnd)
{
    struct Case {
        int start, end;  // the filter's window
        bool typeEnd;    // which edit is typed and left
        const char* text;
        int wantStart, wantEnd;
    };
    // The edit that is left keeps its typed value, and the other edit moves to sit one sample
    // beyond it: start 398 pushes the end to 399, and end 1 pulls the start down to 0.
    const Case cases[] = {
        {7, 100, true, "5", 4, 5},  // the end above the start lowers the start
        {10, 20, false, "30", 30, 31},  // the start below the end raises the end
        {10, 20, false, "398", 398, 399},
        {50, 100, true, "1", 0, 1},
        {50, 100, true, "60", 50, 60},  // already in order
    };
    for (const Case& c : cases) {
        CDCFilter start;
        start.m_nStart = c.start;
        start.m_nEnd = c.end;
        const bool ok = Edit(start, [&](CDCFilterDialog& dialog) {
            QLineEdit* edit = c.typeEnd ? dialog.m_endEdit : dialog.m_startEdit;
            TypeInto(edit, c.text);
            Leave(edit);
            EXPECT_EQ(std::to_string(c.wantStart), Text(dialog.m_startEdit));
            EXPECT_EQ(std::to_string(c.wantEnd), Text(dialog.m_endEdit));
            EXPECT_EQ(c.wantStart, dialog.m_traceWindow.m_nMarkStart);
            EXPECT_EQ(c.wantEnd, dialog.m_traceWindow.m_nMarkEnd);
            // OK stores the adjusted pair exactly as the edits show it.
            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        });
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(c.wantStart, result.m_nStart) << c.text;
        EXPECT_EQ(c.wantEnd, result.m_nEnd) << c.text;
    }
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST(DCDialogFocus, FocusGoingToAnotherWindowIsNotLeavingTheEdit)
{
    CDCFilterDialog dialog;
    // The dialog is opened directly, without a filter or data, and InitDialog prepares its
    // controls before it is shown.
    dialog.InitDialog();
    dialog.show();
    dialog.activateWindow();
    // Focus changes are only delivered reliably once the dialog is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    TypeInto(dialog.m_startEdit, "abc");
    QWidget window;
    auto* other = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus moves to another top-level window while "abc" is still in the edit.
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    // No box appears: leaving the dialog's window does not count as leaving the edit.
    EXPECT_TRUE(testsupport::Boxes().empty());
    dialog.activateWindow();
    // Coming back to the dialog checks nothing either.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_startEdit->hasFocus(); }));
    EXPECT_TRUE(testsupport::Boxes().empty());
    // Now the user moves on within the dialog: the value is checked.
    QTest::keyClick(dialog.m_startEdit, Qt::Key_Tab);
    // "abc" is not a number, so only the bare integer message appears.
    EXPECT_EQ((std::vector<std::string>{"Enter an integer."}), Boxes());
}

TEST_F(DCDialogTest, ReturnInAnEditNeverStoresAnEmptyWindow)
{
    const bool ok = Edit(CDCFilter(), [&](CDCFilterDialog& dialog) {
        TypeInto(dialog.m_startEdit, "200");
        TypeInto(dialog.m_endEdit, "100");
        // Return triggers the default button while the start, 200, lies above the end, 100.
        QTest::keyClick(dialog.m_endEdit, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    // The end keeps 100 and the start is pulled to one below it, the same rule as leaving an edit.
    EXPECT_EQ(99, result.m_nStart);
    EXPECT_EQ(100, result.m_nEnd);
}

TEST_F(DCDialogTest, DraggingTheBandReportsItsEndsInOrder)
{
    struct Case {
        const char* what;
        int fromSample;  // -1: above the window, kSamples: below it
        int toSample;
        int wantStart;
        int wantEnd;
    };
    const Case cases[] = {
        {"upwards", 300, 100, 100, 300},
        {"downwards", 100, 300, 100, 300},
        {"a click", 50, 50, 49, 50},
        {"a click on the first row", 0, 0, 0, 1},
        {"onto the last sample", 200, 399, 200, 399},
        {"beyond the bottom", 200, kSamples, 200, 399},
        {"beyond the top", 200, -1, 0, 200},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh dialog on a default filter.
        const bool ok = Edit(CDCFilter(), [&](CDCFilterDialog& dialog) {
            Grow(dialog);
            CDCTraceWindow& window = dialog.m_traceWindow;
            // -1 and kSamples map to points 5000 pixels beyond the top or the bottom; every other
            // sample maps to its first row.
            auto at = [&](int sample) {
                if (sample < 0)
                    return ClientPoint(window, 20, -5000);
                if (sample >= kSamples)
                    return ClientPoint(window, 20, window.m_rect.height() + 5000);
                return RowOf(window, sample);
            };
            // The press fixes one end of the band at the pressed sample, and the move sets the
            // other end.
            QTest::mousePress(&window, Qt::LeftButton, {}, at(c.fromSample));
            QTest::mouseMove(&window, at(c.toSample));
            // While the button is held the band follows the pointer, inside the trace.
            EXPECT_EQ(std::clamp(c.toSample, 0, kSamples - 1), window.m_nMarkEnd) << c.what;
            QTest::mouseRelease(&window, Qt::LeftButton, {}, at(c.toSample));
            // After the release the band is ordered and limited as LimitBand does it, so a click
            // at 50 gives 49..50.
            EXPECT_EQ(std::to_string(c.wantStart), Text(dialog.m_startEdit)) << c.what;
            EXPECT_EQ(std::to_string(c.wantEnd), Text(dialog.m_endEdit)) << c.what;
            EXPECT_EQ(c.wantStart, window.m_nMarkStart) << c.what;
            EXPECT_EQ(c.wantEnd, window.m_nMarkEnd) << c.what;
            CDCFilter reference;
            reference.m_nStart = c.wantStart;
            reference.m_nEnd = c.wantEnd;
            // The preview follows the released band.
            ExpectPreview(reference, data, 0, window);
            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        });
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(c.wantStart, result.m_nStart) << c.what;
        EXPECT_EQ(c.wantEnd, result.m_nEnd) << c.what;
    }
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST(DCTraceWindowBand, ADragReportsAWindowTheDialogAccepts)
{
    struct Case {
        int start, end, samples;
        int wantStart, wantEnd;
    };
    const Case cases[] = {
        {300, 100, 400, 100, 300},
        {0, 0, 400, 0, 1},            // a click on the first row: one sample, not start -1
        {399, 399, 400, 398, 399},
        {5, 900, 400, 5, 399},
        {70000, 80000, 100000, 65534, 65535},  // as far as 16 bits carry a marker
        {0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        int start = c.start, end = c.end;
        // LimitBand orders the pair, keeps it inside the trace and widens a single sample to two:
        // 399..399 becomes 398..399, and 5..900 is cut to 5..399. On a one-sample trace, 0..0
        // still becomes 0..1.
        CDCTraceWindow::LimitBand(start, end, c.samples);
        EXPECT_EQ(c.wantStart, start) << c.start << "-" << c.end;
        EXPECT_EQ(c.wantEnd, end) << c.start << "-" << c.end;
    }
}

TEST(DCTraceWindowBand, TheBandIsShadedBetweenItsRows)
{
    CDCTraceWindow window;
    // There are no samples but a count of 100. Rendered 100 rows high, each sample gets exactly
    // one row.
    window.SetTrace(nullptr, 100);
    window.SetMarkers(60, 20);  // reversed while a drag goes upwards
    const QImage image = window.Render(QSize(50, 100));
    const QRgb band = qRgb(255, 128, 128);
    // Row 19 lies above the band and row 20 is its first row. The band spans the full width to
    // column 49 and ends at row 59, just before the marker at 60.
    EXPECT_NE(band, image.pixel(10, 19));
    EXPECT_EQ(band, image.pixel(10, 20));
    EXPECT_EQ(band, image.pixel(49, 59));
    EXPECT_NE(band, image.pixel(10, 60));
    window.SetMarkers(600, 90);  // far below the window: a small rectangle, no overflow
    const QImage below = window.Render(QSize(50, 100));
    // Only rows 90..99 are shaded: an end beyond the trace draws to the bottom edge.
    EXPECT_EQ(band, below.pixel(0, 99));
    EXPECT_NE(band, below.pixel(0, 89));
}

TEST(DCDialogWithoutData, OpensWithTheAssumedBlockAndDragsWithoutATrace)
{
    // Opened directly, with no preview block: 4096 samples and 1000000 traces are assumed.
    ASSERT_EQ(nullptr, g_previewInfo);
    CDCFilter filter;
    const int ok = WithDialog<CDCFilterDialog>([&] { return filter.Edit(nullptr) ? 1 : 0; },
                                               [&](CDCFilterDialog& dialog) {
                                                   // The default window comes from the assumed 4096
                                                   // samples: four fifths of 4096, truncated, is 3276,
                                                   // and the end is 4095.
                                                   EXPECT_EQ("3276", Text(dialog.m_startEdit));
                                                   EXPECT_EQ("4095", Text(dialog.m_endEdit));
                                                   // One slider step per assumed trace: 0..999999.
                                                   EXPECT_EQ(999999, dialog.m_traceSelector.m_slider->maximum());
                                                   // Without data there is no trace to draw.
                                                   EXPECT_EQ(nullptr, dialog.m_traceWindow.m_pSamples);
                                                   // Moving to the last assumed trace must not touch
                                                   // any data.
                                                   dialog.m_traceSelector.OnHScroll(SB_RIGHT, 0);
                                                   CDCTraceWindow& window = dialog.m_traceWindow;
                                                   // Dragging from the top row to far below the window
                                                   // covers the whole assumed trace.
                                                   Drag(&window, ClientPoint(window, 5, 0),
                                                        ClientPoint(window, 5, window.m_rect.height() + 50));
                                                   EXPECT_EQ("0", Text(dialog.m_startEdit));
                                                   EXPECT_EQ("4095", Text(dialog.m_endEdit));
                                                   QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
                                               });
    // Edit(nullptr) returns true after OK, and the filter holds the dragged window.
    EXPECT_EQ(1, ok);
    EXPECT_EQ(0, filter.m_nStart);
    EXPECT_EQ(4095, filter.m_nEnd);
}

// ---------------------------------------------------------------------------------------
// Threshold

class ThresholdDialogTest : public testing::Test {
protected:
    bool Edit(float level, const std::function<void(CThresholdFilterDialog&)>& step)
    {
        // This follows the same route as the DC fixture, with only the level to set and read back.
        auto* filter = new CThresholdFilter;
        filter->m_fLevel = level;
        CFilterManager list;
        list.Add(filter);
        const bool ok = WithDialog<CThresholdFilterDialog>(
                            [&] { return list.EditFilter(0, nullptr, data.data(), &info) ? 1 : 0; }, step) != 0;
        // The level is read back whatever the outcome, so Cancel can be checked.
        result = filter->m_fLevel;
        return ok;
    }

    SampleWidth width;
    MeasureInfo info = MakeInfo();
    std::vector<short> data = MakeData();
    float result = -1.0f;
};

TEST_F(ThresholdDialogTest, OkStoresTheTypedLevelAndCancelKeepsTheOld)
{
    bool ok = Edit(10.0f, [&](CThresholdFilterDialog& dialog) {
        EXPECT_EQ("Threshold filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
        EXPECT_EQ("&Threshold", LabelOf(dialog, dialog.m_levelEdit));
        EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), ButtonTexts(dialog));
        EXPECT_EQ("10", Text(dialog.m_levelEdit));
        // The mark starts at the filter's level.
        EXPECT_EQ(10.0f, dialog.m_traceWindow.m_fMarkLevel);
        TypeInto(dialog.m_levelEdit, "350.5");
        Leave(dialog.m_levelEdit);
        // Leaving the edit moves the mark and refreshes the preview.
        EXPECT_EQ(350.5f, dialog.m_traceWindow.m_fMarkLevel);
        CThresholdFilter reference;
        reference.m_fLevel = 350.5f;
        ExpectPreview(reference, data, 0, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(350.5f, result);

    ok = Edit(10.0f, [&](CThresholdFilterDialog& dialog) {
        TypeInto(dialog.m_levelEdit, "77");
        Leave(dialog.m_levelEdit);
        // Escape acts as Cancel: Edit returns false and the level stays at 10.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(10.0f, result);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(ThresholdDialogTest, ALevelAboveTheDataRangeIsRefusedAndTheOldOneStays)
{
    // Ten times the filter setter's bounds: 1000000 for 16-bit data, 3.2e10 for 32-bit data.
    bool ok = Edit(10.0f, [&](CThresholdFilterDialog& dialog) {
        TypeInto(dialog.m_levelEdit, "1000001");
        QTest::keyClick(dialog.m_levelEdit, Qt::Key_Tab);
        EXPECT_EQ((std::vector<std::string>{"Enter a number between 0 and 1000000."}), Boxes());
        // Both the dialog's double and the mark keep 10.
        EXPECT_EQ(10.0, dialog.m_dLevel);
        EXPECT_EQ(10.0f, dialog.m_traceWindow.m_fMarkLevel);
        TypeInto(dialog.m_levelEdit, "-1");
        // A negative level is refused by OK with a second box, and the dialog stays open.
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(2u, Boxes().size());
        // The bound itself is accepted and closes the dialog.
        TypeInto(dialog.m_levelEdit, "1000000");
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(1000000.0f, result);

    // A 32-bit block of constant 1000 is opened through EditFilter32, where the upper bound is
    // 32000000000.
    std::vector<int> data32(static_cast<std::size_t>(kSamples) * kTraces, 1000);
    auto* filter = new CThresholdFilter;
    CFilterManager list;
    list.Add(filter);
    // Boxes accumulate across the whole test, so they are cleared before the 32-bit run's boxes
    // are counted.
    testsupport::ResetBoxes();
    ok = WithDialog<CThresholdFilterDialog>(
             [&] { return list.EditFilter32(0, nullptr, data32.data(), &info) ? 1 : 0; },
             [&](CThresholdFilterDialog& dialog) {
                 // 3.3e10 is over the bound and gives one refusal. 3e10 is then accepted and
                 // stored as a float.
                 TypeInto(dialog.m_levelEdit, "3.3e10");
                 QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
                 EXPECT_EQ((std::vector<std::string>{"Enter a number between 0 and 32000000000."}), Boxes());
                 TypeInto(dialog.m_levelEdit, "3e10");
                 QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
             }) != 0;
    EXPECT_TRUE(ok);
    EXPECT_EQ(3e10f, filter->m_fLevel);
}

TEST_F(ThresholdDialogTest, ClickingOrDraggingSetsTheLevelSymmetricallyAndStopsAtFullScale)
{
    const bool ok = Edit(10.0f, [&](CThresholdFilterDialog& dialog) {
        CThresholdTraceWindow& window = dialog.m_traceWindow;
        // The click columns lie a quarter width either side of the middle. XToValue of the right
        // one is the expected level, and it must be well above the starting level of 10.
        const int middle = window.m_rect.width() / 2;
        const int right = middle + middle / 2;
        const int left = middle - middle / 2;
        const int expected = window.XToValue(right);
        ASSERT_GT(expected, 1000);
        // Left of the middle gives the same level as right of it.
        QTest::mouseClick(&window, Qt::LeftButton, {}, ClientPoint(window, left, 30));
        EXPECT_EQ(std::to_string(expected), Text(dialog.m_levelEdit));
        QTest::mouseClick(&window, Qt::LeftButton, {}, ClientPoint(window, right, 30));
        EXPECT_EQ(std::to_string(expected), Text(dialog.m_levelEdit));
        EXPECT_EQ(static_cast<float>(expected), window.m_fMarkLevel);
        CThresholdFilter reference;
        reference.m_fLevel = static_cast<float>(expected);
        ExpectPreview(reference, data, 0, window);

        // Beyond the left edge the lines stop at the largest sample value, and so does the
        // level that comes back.
        QTest::mousePress(&window, Qt::LeftButton, {}, ClientPoint(window, left, 30));
        // The press alone already sets the mark to the absolute value at that column.
        EXPECT_EQ(static_cast<float>(std::abs(window.XToValue(left))), window.m_fMarkLevel);
        QTest::mouseMove(&window, ClientPoint(window, -400, 30));
        // Far to the left, the level clamps at the 16-bit full scale.
        EXPECT_EQ(32767.0f, window.m_fMarkLevel);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, ClientPoint(window, -400, 30));
        // The edit is only updated on release.
        EXPECT_EQ("32767", Text(dialog.m_levelEdit));
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(32767.0f, result);
}

TEST_F(ThresholdDialogTest, ThirtyTwoBitPeaksAndFarDragsStayInRange)
{
    // Peaks of -2^31 and 2^31 - 1 in the preview, and a drag far off the window.
    std::vector<int> data32(static_cast<std::size_t>(kSamples) * kTraces, 0);
    for (std::size_t i = 0; i < data32.size(); i += 3)
        data32[i] = (i / 3) % 2 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    auto* filter = new CThresholdFilter;
    CFilterManager list;
    list.Add(filter);
    const bool ok = WithDialog<CThresholdFilterDialog>(
                        [&] { return list.EditFilter32(0, nullptr, data32.data(), &info) ? 1 : 0; },
                        [&](CThresholdFilterDialog& dialog) {
                            CThresholdTraceWindow& window = dialog.m_traceWindow;
                            // Opening through EditFilter32 sets the 32-bit flag that the trace
                            // window reads.
                            ASSERT_EQ(1, g_is32bit);
                            // A back buffer must exist after drawing these peaks.
                            ASSERT_NE(nullptr, window.BackBuffer());
                            // The drag goes from the middle to a million pixels to the right.
                            Drag(&window, ClientPoint(window, window.m_rect.width() / 2, 5),
                                 ClientPoint(window, 1000000, 5));
                            // 2147483647 as a float: 2^31, which the unsigned message carries.
                            EXPECT_EQ(2147483648.0f, window.m_fMarkLevel);
                            EXPECT_EQ("2147483648", Text(dialog.m_levelEdit));
                            // A drag far to the left gives the same level, since the level is
                            // symmetric.
                            Drag(&window, ClientPoint(window, 3, 5), ClientPoint(window, -1000000, 5));
                            EXPECT_EQ("2147483648", Text(dialog.m_levelEdit));
                            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
                        }) != 0;
    EXPECT_TRUE(ok);
    EXPECT_EQ(2147483648.0f, filter->m_fLevel);
}

TEST(ThresholdTraceWindowLines, StandAtPlusAndMinusTheLevel)
{
    SampleWidth width;
    // At 16-bit scale, full scale 32767 spans half of the 200-pixel width.
    g_is32bit = 0;
    CThresholdTraceWindow window;
    window.m_rect = QRect(0, 0, 200, 100);
    window.SetTrace(nullptr, 100);
    // 16384.7 is about half of 32767, so the lines stand a quarter width from the centre, at
    // columns 150 and 49, over every row.
    window.SetLevel(16384.7f);
    const QImage image = window.Render(QSize(200, 100));
    const QRgb line = qRgb(255, 128, 128);
    EXPECT_EQ(line, image.pixel(150, 0));
    EXPECT_EQ(line, image.pixel(150, 99));
    EXPECT_EQ(line, image.pixel(49, 50));
    // The centre column, 100, carries no line.
    EXPECT_NE(line, image.pixel(100, 50));
    // A level beyond the full scale lies outside the window.
    window.SetLevel(3e10f);
    const QImage outside = window.Render(QSize(200, 100));
    for (int x = 0; x < 200; ++x)
        EXPECT_NE(line, outside.pixel(x, 50)) << x;
}

// ---------------------------------------------------------------------------------------
// Time gain

class TimeGainDialogTest : public testing::Test {
protected:
    bool Edit(const CTimeGainFilter& start, const std::function<void(CTimeGainFilterDialog&)>& step)
    {
        auto* filter = new CTimeGainFilter(start);
        CFilterManager list;
        list.Add(filter);
        const bool ok = WithDialog<CTimeGainFilterDialog>(
                            [&] { return list.EditFilter(0, nullptr, data.data(), &info) ? 1 : 0; }, step) != 0;
        result = *filter;
        return ok;
    }

    // The curve window plots the working filter's curve for the preview block.
    void ExpectCurve(CTimeGainFilterDialog& dialog, int start, float linear, float exponent)
    {
        CTimeGainFilter reference;
        reference.m_nStart = start;
        reference.m_fLinear = linear;
        reference.m_fExponent = exponent;
        // The reference curve is built from the same info, and each of its 400 values must match
        // exactly.
        reference.BuildCurve(&info);
        ASSERT_EQ(kSamples, dialog.m_curveWindow.m_nCount);
        ASSERT_NE(nullptr, dialog.m_curveWindow.m_pCurve);
        for (int i = 0; i < kSamples; ++i)
            ASSERT_EQ(reference.GetCurve()[i], dialog.m_curveWindow.m_pCurve[i]) << i;
        // The preview is compared on whichever trace the selector shows.
        ExpectPreview(reference, data, dialog.m_nCurrentTrace, dialog.m_traceWindow);
        EXPECT_EQ(start, dialog.m_traceWindow.m_nMarkStart);
    }

    SampleWidth width;
    MeasureInfo info = MakeInfo();
    std::vector<short> data = MakeData();
    CTimeGainFilter result;
};

TEST_F(TimeGainDialogTest, OkStoresTheTypedValuesAndThePreviewFollowsThem)
{
    CTimeGainFilter start;
    start.m_nStart = 20;
    const bool ok = Edit(start, [&](CTimeGainFilterDialog& dialog) {
        EXPECT_EQ("Time gain filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
        EXPECT_EQ("&Start sample", LabelOf(dialog, dialog.m_startEdit));
        EXPECT_EQ("&Linear", LabelOf(dialog, dialog.m_linearEdit));
        EXPECT_EQ("&Exponential", LabelOf(dialog, dialog.m_exponentEdit));
        EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), ButtonTexts(dialog));
        EXPECT_EQ("20", Text(dialog.m_startEdit));
        // Linear and exponent both default to 1.
        EXPECT_EQ("1", Text(dialog.m_linearEdit));
        EXPECT_EQ("1", Text(dialog.m_exponentEdit));
        EXPECT_TRUE(dialog.m_traceWindow.isEnabled());
        ExpectCurve(dialog, 20, 1.0f, 1.0f);
        // The curve window has drawn into its back buffer.
        ASSERT_NE(nullptr, dialog.m_curveWindow.BackBuffer());

        // Each edit is left in turn, so its value reaches the curve and the preview before the
        // next one is typed.
        TypeInto(dialog.m_startEdit, "50");
        Leave(dialog.m_startEdit);
        TypeInto(dialog.m_linearEdit, "2.5");
        Leave(dialog.m_linearEdit);
        TypeInto(dialog.m_exponentEdit, "7");
        Leave(dialog.m_exponentEdit);
        ExpectCurve(dialog, 50, 2.5f, 7.0f);
        // One step right moves to trace 1. The curve stays the same, and the preview follows the
        // new trace.
        dialog.m_traceSelector.OnHScroll(SB_LINERIGHT, 0);
        ExpectCurve(dialog, 50, 2.5f, 7.0f);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(50, result.m_nStart);
    EXPECT_EQ(2.5f, result.m_fLinear);
    EXPECT_EQ(7.0f, result.m_fExponent);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(TimeGainDialogTest, RefusedValuesKeepTheOldOnesAndCancelKeepsTheFilter)
{
    CTimeGainFilter start;
    start.m_nStart = 20;
    start.m_fLinear = 3.0f;
    start.m_fExponent = 4.0f;
    const bool ok = Edit(start, [&](CTimeGainFilterDialog& dialog) {
        // Each refusal names the edit, the text typed and the one expected message. After each
        // refusal the working curve must still use 20, 3 and 4.
        const Refusal cases[] = {
            {dialog.m_exponentEdit, "1000.5", "Enter a number between 0 and 1000."},
            {dialog.m_linearEdit, "10001", "Enter a number between 0 and 10000."},
            {dialog.m_linearEdit, "-0.5", "Enter a number between 0 and 10000."},
            {dialog.m_startEdit, "400", "Enter an integer between 0 and 399."},
            {dialog.m_startEdit, "12.5", "Enter an integer."},
        };
        for (const Refusal& c : cases) {
            ExpectRefusedOnLeaving(c);
            ExpectCurve(dialog, 20, 3.0f, 4.0f);
            // The refused text is replaced by the stored value, so the next case starts from an
            // accepted state.
            c.edit->setText(c.edit == dialog.m_startEdit ? "20" : c.edit == dialog.m_linearEdit ? "3" : "4");
        }
        // In range at both ends: accepted.
        TypeInto(dialog.m_exponentEdit, "1000");
        TypeInto(dialog.m_startEdit, "399");
        Leave(dialog.m_startEdit);
        ExpectCurve(dialog, 399, 3.0f, 1000.0f);
        // Cancel drops even the accepted values.
        QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(20, result.m_nStart);
    EXPECT_EQ(3.0f, result.m_fLinear);
    EXPECT_EQ(4.0f, result.m_fExponent);
}

TEST_F(TimeGainDialogTest, DraggingTheLineMovesTheStartSample)
{
    const bool ok = Edit(CTimeGainFilter(), [&](CTimeGainFilterDialog& dialog) {
        Grow(dialog);
        CTimeGainTraceWindow& window = dialog.m_traceWindow;
        // Pressing sets the mark at once.
        QTest::mousePress(&window, Qt::LeftButton, {}, RowOf(window, 50));
        EXPECT_EQ(50, window.m_nMarkStart);
        QTest::mouseMove(&window, RowOf(window, 120));
        EXPECT_EQ(120, window.m_nMarkStart);
        EXPECT_EQ("0", Text(dialog.m_startEdit));  // reported only when the button goes up
        QTest::mouseRelease(&window, Qt::LeftButton, {}, RowOf(window, 120));
        EXPECT_EQ("120", Text(dialog.m_startEdit));
        ExpectCurve(dialog, 120, 1.0f, 1.0f);
        // The gain is exactly 1 at the start sample and rises after it.
        EXPECT_EQ(1.0f, dialog.m_curveWindow.m_pCurve[120]);
        EXPECT_GT(dialog.m_curveWindow.m_pCurve[121], 1.0f);
        // Beyond the bottom: the last sample.
        Drag(&window, RowOf(window, 10), ClientPoint(window, 5, window.m_rect.height() + 900));
        EXPECT_EQ("399", Text(dialog.m_startEdit));
        // Far above the top gives sample 0.
        Drag(&window, RowOf(window, 10), ClientPoint(window, 5, -900));
        EXPECT_EQ("0", Text(dialog.m_startEdit));
        // The last drag ends at 250, which OK then stores.
        Drag(&window, RowOf(window, 30), RowOf(window, 250));
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(250, result.m_nStart);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST(TimeGainCurveWindow, PointsFollowTheGainAndNeverOverflow)
{
    CTimeGainWindow window;
    std::vector<float> curve = {1.0f, 512.0f, 1024.0f, 3.0e38f, -3.0e38f, NAN, 2047.9f, 0.0f};
    window.m_rect = QRect(0, 0, 104, 80);  // W = 100
    window.m_nCount = static_cast<int>(curve.size());
    window.m_pCurve = curve.data();
    struct Case {
        double gain;
        int index;
        int x, y;
    };
    // x is 2 plus gain * W / 1024, truncated: 512 gives 52, 2047.9 gives 201 and 11 gives 3. y is
    // index * 80 / 8, or 10 per index. Gains beyond the int range saturate at INT_MAX or INT_MIN,
    // and NaN lands on the left margin at x = 2.
    const Case cases[] = {
        {0.0, 0, 2, 0},       {1.0, 1, 2, 10},     {512.0, 2, 52, 20},  {1024.0, 4, 102, 40},
        {2047.9, 7, 201, 70}, {11.0, 8, 3, 80},    {3.0e38, 3, std::numeric_limits<int>::max(), 30},
        {-3.0e38, 5, std::numeric_limits<int>::min(), 50},      {NAN, 6, 2, 60},
    };
    for (const Case& c : cases) {
        const QPoint p = window.CurveToPoint(c.gain, c.index);
        EXPECT_EQ(c.x, p.x()) << c.gain;
        EXPECT_EQ(c.y, p.y()) << c.gain;
    }
    // Far-off gains are clipped at the edges; the rest of the curve is drawn. The line from
    // +3e38 to -3e38 crosses the whole window halfway between its rows 30 and 40.
    const QImage image = window.Render(QSize(104, 80));
    // The curve is drawn in the palette's window-text colour.
    const QRgb pen = window.palette().color(QPalette::WindowText).rgb();
    // The plotted points, and the crossing line at row 35 reaching both edges, columns 0 and 103.
    for (const QPoint p : {QPoint(2, 0), QPoint(52, 10), QPoint(102, 20), QPoint(0, 35), QPoint(50, 35),
                           QPoint(103, 35), QPoint(2, 50), QPoint(2, 70)})
        EXPECT_EQ(pen, image.pixel(p)) << p.x() << "," << p.y();
    // At column 50 only row 35 is crossed, so rows 30, 40 and 45 stay clear, and so does (90, 75).
    for (const QPoint p : {QPoint(50, 30), QPoint(50, 40), QPoint(50, 45), QPoint(90, 75)})
        EXPECT_NE(pen, image.pixel(p)) << p.x() << "," << p.y();
    // A null curve clears the count whatever count is passed, and the back buffer remains.
    window.SetCurve(nullptr, 8);
    EXPECT_EQ(0, window.m_nCount);
    ASSERT_NE(nullptr, window.BackBuffer());
}

// ---------------------------------------------------------------------------------------
// AGC

class AGCDialogTest : public testing::Test {
protected:
    SampleWidth width;
    MeasureInfo info = MakeInfo();
    std::vector<short> data = MakeData();
};

TEST_F(AGCDialogTest, OkThroughTheExportStoresTheTypedValues)
{
    CFilterManager list;
    auto* filter = new CAGCFilter;
    list.Add(filter);
    // The dialog is opened through the exported FilterListEditFilter on entry 0, which returns an
    // int rather than a bool.
    const int ok = WithDialog<CAGCFilterDialog>(
        [&] { return FilterListEditFilter(&list, nullptr, data.data(), info, 0); },
        [&](CAGCFilterDialog& dialog) {
            EXPECT_EQ("AGC filter settings", dialog.windowTitle().toStdString());
            EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
            EXPECT_EQ("&Scale ", LabelOf(dialog, dialog.m_scaleEdit));
            EXPECT_EQ("&Window size ", LabelOf(dialog, dialog.m_windowEdit));
            // The window edit's unit label appears exactly once.
            EXPECT_EQ(1, CountLabels(dialog, "samples"));
            EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), ButtonTexts(dialog));
            // The defaults are scale 5000 and window 21.
            EXPECT_EQ("5000", Text(dialog.m_scaleEdit));
            EXPECT_EQ("21", Text(dialog.m_windowEdit));
            CAGCFilter reference;
            ExpectPreview(reference, data, 0, dialog.m_traceWindow);

            TypeInto(dialog.m_scaleEdit, "7000");
            TypeInto(dialog.m_windowEdit, "31");
            Leave(dialog.m_windowEdit);
            reference.m_nScale = 7000;
            reference.m_nWindow = 31;
            ExpectPreview(reference, data, 0, dialog.m_traceWindow);
            // The selector covers the three traces; only the chosen one is filtered.
            EXPECT_EQ(0, dialog.m_traceSelector.m_slider->minimum());
            EXPECT_EQ(2, dialog.m_traceSelector.m_slider->maximum());
            // SB_THUMBTRACK with position 2 jumps straight to the last trace.
            dialog.m_traceSelector.OnHScroll(SB_THUMBTRACK, 2);
            ExpectPreview(reference, data, 2, dialog.m_traceWindow);
            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        });
    EXPECT_EQ(1, ok);
    // OK through the export writes both values into the listed filter.
    EXPECT_EQ(7000, filter->m_nScale);
    EXPECT_EQ(31, filter->m_nWindow);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(AGCDialogTest, ValuesOutsideTheDialogRangesAreRefusedAndCancelKeepsTheFilter)
{
    CFilterManager list;
    auto* filter = new CAGCFilter;
    filter->m_nScale = 800;
    filter->m_nWindow = 9;
    list.Add(filter);
    const int ok = WithDialog<CAGCFilterDialog>(
        [&] { return FilterListEditFilter(&list, nullptr, data.data(), info, 0); },
        [&](CAGCFilterDialog& dialog) {
            // Here each refusal is triggered by OK, after which the dialog's 800 and 9 must be
            // unchanged.
            const Refusal cases[] = {
                {dialog.m_windowEdit, "501", "Enter an integer between 0 and 500."},
                {dialog.m_windowEdit, "-1", "Enter an integer between 0 and 500."},
                {dialog.m_scaleEdit, "1000001", "Enter an integer between 0 and 1000000."},
                {dialog.m_scaleEdit, "", "Enter an integer."},
            };
            for (const Refusal& c : cases) {
                ExpectRefusedByOk(c, dialog.m_okButton);
                EXPECT_EQ(800, dialog.m_nScale);
                EXPECT_EQ(9, dialog.m_nWindow);
                // The valid text is restored, so the next case meets only its own refusal.
                c.edit->setText(c.edit == dialog.m_scaleEdit ? "800" : "9");
            }
            // Both ends of the dialog's ranges pass, though wider than the setters allow.
            TypeInto(dialog.m_scaleEdit, "1000000");
            TypeInto(dialog.m_windowEdit, "500");
            Leave(dialog.m_windowEdit);
            EXPECT_EQ(1000000, dialog.m_nScale);
            EXPECT_EQ(500, dialog.m_nWindow);
            QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton);
        });
    // Cancel gives 0 from the export and leaves the filter at 800 and 9.
    EXPECT_EQ(0, ok);
    EXPECT_EQ(800, filter->m_nScale);
    EXPECT_EQ(9, filter->m_nWindow);
}

}  // namespace
