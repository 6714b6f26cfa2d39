// The custom gain settings: the curve editor (mouse and keys), the limits with their
// checks, the preview, and OK/Cancel through the exports that open the dialog.

#include "customgainfilter.h"
#include "customgainfilterdlg.h"
#include "customgainwindow.h"
#include "dialogtesting.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "testsupport.h"
#include "traceselector.h"
#include "tracewindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dialogtesting;

// The cases below treat point 31 as the last curve point and each point as one thirty-second of
// the trace, as in the sample label kSamples * point / 32.
constexpr int kPoints = CCustomGainFilter::kPoints;
// Samples per trace. With this value the sample label for point 16 reads 4096 * 16 / 32 = 2048.
constexpr int kSamples = 4096;
// Three traces, so the trace selector stops at trace 2.
constexpr int kTraces = 3;
// Warning text expected for a limit that parses as a number but lies outside the accepted range,
// such as -1, -0.5, 1e11 or 10000000001.
const char kRangeMessage[] = "Enter a number between 0 and 10000000000.";

// Whole-number samples in -1000 ... 1000, different in every trace.
std::vector<float> MakeSamples()
{
    // One block of kTraces traces laid end to end, kSamples each, so trace t starts at t *
    // kSamples.
    std::vector<float> block(static_cast<std::size_t>(kSamples) * kTraces);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(static_cast<int>((i * 7 + i / kSamples * 13) % 2001) - 1000);
    return block;
}

// Readable key names for failure messages; any key not listed comes out as "other".
const char* KeyName(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Down: return "Down";
    case Qt::Key_Up: return "Up";
    case Qt::Key_Left: return "Left";
    case Qt::Key_Right: return "Right";
    case Qt::Key_Home: return "Home";
    case Qt::Key_End: return "End";
    case Qt::Key_PageDown: return "Page Down";
    case Qt::Key_PageUp: return "Page Up";
    default: return "other";
    }
}

// The value a drag to client column x gives: x over the client width.
float DragValue(int x, int width)
{
    // Divides in double and rounds once to float: x 150 over width 300 gives 0.5. The tests
    // compare stored points to this value with exact equality.
    return static_cast<float>(static_cast<double>(x) / width);
}

// The preview shows `trace` of `in` under the dialog's points and limits.
void ExpectPreview(const CCustomGainFilterDialog& dialog, const std::vector<float>& in, int trace)
{
    // Needs the fixture's preview buffers; without them there is no output to compare.
    ASSERT_NE(nullptr, g_previewOut);
    // An independent filter, given the dialog's points and its double limits rounded to float,
    // builds the curve the preview should apply: one factor per sample.
    CCustomGainFilter reference;
    std::copy(dialog.m_filter.m_gain, dialog.m_filter.m_gain + kPoints, reference.m_gain);
    reference.m_fLower = static_cast<float>(dialog.m_dLower);
    reference.m_fUpper = static_cast<float>(dialog.m_dUpper);
    reference.BuildCurve(kSamples);
    const float* curve = reference.GetCurve();
    ASSERT_NE(nullptr, curve);
    int wrong = 0;
    for (int j = 0; j < kSamples; ++j) {
        // The expected output is the input sample of the chosen trace times the curve factor at
        // the same index, compared exactly.
        const float expected = in[static_cast<std::size_t>(trace * kSamples + j)] * curve[j];
        // Every mismatch fails the test, but only the first four are printed, so a wholly wrong
        // trace does not flood the log.
        if (g_previewOut[j] != expected && ++wrong < 5)
            ADD_FAILURE() << "sample " << j << ": " << g_previewOut[j] << " instead of " << expected;
    }
    // The trace window must draw the preview output buffer itself, over the full trace length.
    EXPECT_EQ(g_previewOut, dialog.m_traceWindow.m_pSamples);
    EXPECT_EQ(kSamples, dialog.m_traceWindow.m_nSamples);
}

// A handle's centre in the curve window's widget coordinates.
QPoint HandleCentre(const CCustomGainWindow& window, int k)
{
    // HandleRect is in client coordinates; adding the contents offset gives the widget coordinates
    // that QTest events use.
    return window.HandleRect(k).center() + window.contentsRect().topLeft();
}

// Presses on the centre of handle k, moves to `to` and releases there. `to` is in widget
// coordinates and may lie outside the window.
void Drag(CCustomGainWindow& window, int k, const QPoint& to)
{
    QTest::mousePress(&window, Qt::LeftButton, {}, HandleCentre(window, k));
    QTest::mouseMove(&window, to);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
}

// Returns false at the first NaN or infinity among the curve points.
bool AllFinite(const CCustomGainFilter& filter)
{
    for (float g : filter.m_gain)
        if (!std::isfinite(g))
            return false;
    return true;
}

// Dialogs opened directly, over a preview block set up as an edit sets it.
class CustomGainDialogTest : public testing::Test {
protected:
    // Points the preview globals at this fixture's buffers, as an edit does. The vectors are never
    // resized afterwards, so the pointers stay valid for the whole test.
    void SetUp() override
    {
        in = MakeSamples();
        out.assign(in.size(), 0.0f);
        g_previewIn = in.data();
        g_previewOut = out.data();
        g_previewInfo = &info;
    }
    // Clears the globals so no later test reads this fixture's freed buffers. The no-data test
    // also calls this directly.
    void TearDown() override
    {
        g_previewIn = nullptr;
        g_previewOut = nullptr;
        g_previewInfo = nullptr;
    }

    // Each case gets a fresh dialog on a copy of `filter`, shown and active so that key and focus
    // events arrive. The unique_ptr closes the dialog when the case ends.
    std::unique_ptr<CCustomGainFilterDialog> Open(const CCustomGainFilter& filter = CCustomGainFilter())
    {
        auto dialog = std::make_unique<CCustomGainFilterDialog>();
        dialog->m_filter = filter;
        dialog->InitDialog();
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QApplication::processEvents();  // the curve's first notification
        return dialog;
    }

    // Describes kSamples samples in each of kTraces traces, matching the block MakeSamples builds.
    MeasureInfo info = filtertesting::MakeInfo(kSamples, kTraces);
    std::vector<float> in;
    std::vector<float> out;
};

TEST_F(CustomGainDialogTest, KeysEditTheSelectedPointBeforeAFocusedEditSeesThem)
{
    // One key press on a curve whose points are all 0.5, except the selected one.
    struct Case {
        Qt::Key key;
        int from;         // selected point
        float value;      // its value before the key
        int selected;     // afterwards
        float expected;   // the value of the point first selected
    };
    // Down and Up move the selection, stopping at points 31 and 0. Left and Right step the value
    // by 0.1 and clamp it to 0 and 1, so 0.95 + 0.1 gives 1.0. Home and End jump to 0 and 1. Page
    // Down and Page Up change nothing.
    const Case cases[] = {
        {Qt::Key_Down, 5, 0.5f, 6, 0.5f},      {Qt::Key_Up, 5, 0.5f, 4, 0.5f},
        {Qt::Key_Left, 5, 0.5f, 5, 0.4f},      {Qt::Key_Right, 5, 0.5f, 5, 0.6f},
        {Qt::Key_Home, 5, 0.5f, 5, 0.0f},      {Qt::Key_End, 5, 0.5f, 5, 1.0f},
        {Qt::Key_PageDown, 5, 0.5f, 5, 0.5f},  {Qt::Key_PageUp, 5, 0.5f, 5, 0.5f},
        {Qt::Key_Down, 31, 0.5f, 31, 0.5f},    {Qt::Key_Up, 0, 0.5f, 0, 0.5f},
        {Qt::Key_Right, 5, 1.0f, 5, 1.0f},     {Qt::Key_Left, 5, 0.0f, 5, 0.0f},
        {Qt::Key_Right, 5, 0.95f, 5, 1.0f},    {Qt::Key_Left, 5, 0.05f, 5, 0.0f},
    };
    // Runs every case with the focus in each limit edit in turn, through a pointer to member.
    for (QLineEdit* CCustomGainFilterDialog::*edit : {&CCustomGainFilterDialog::m_editLower,
                                                      &CCustomGainFilterDialog::m_editUpper}) {
        for (const Case& c : cases) {
            CCustomGainFilter filter;
            for (float& g : filter.m_gain)
                g = 0.5f;
            filter.m_gain[c.from] = c.value;
            auto dialog = Open(filter);
            QLineEdit* focused = (*dialog).*edit;
            focused->setFocus();
            // Puts the cursor inside the text, so a key that reached the edit would move the
            // cursor or select text, which the last checks catch.
            focused->setCursorPosition(1);
            ASSERT_EQ(focused, QApplication::focusWidget());
            const QString text = focused->text();
            // The point is selected and the labels refreshed before the key, so the label checks
            // see only the key's effect.
            dialog->m_gainWindow.Select(c.from);
            dialog->ShowPointInfo();

            QTest::keyClick(focused, c.key);

            // Row label naming the key and the start point, added to every failure message of the
            // case.
            const std::string row = KeyName(c.key) + std::string(" from point ") + std::to_string(c.from);
            EXPECT_EQ(c.selected, dialog->m_gainWindow.GetSelected()) << row;
            EXPECT_NEAR(c.expected, dialog->m_gainWindow.GetValue(c.from), 1e-6) << row;
            // The filter, the labels and the preview follow at once.
            EXPECT_EQ(dialog->m_gainWindow.GetValue(c.from), dialog->m_filter.m_gain[c.from]) << row;
            // With the default limits 1 and 20, a point's gain is 1 + 19 * value, rounded to float
            // and printed with two decimals: Right from 0.5 gives 0.6 and 12.40. The check reads
            // the point selected after the key, which the label follows.
            const double gain = 1.0 + 19.0 * dialog->m_filter.m_gain[c.selected];
            EXPECT_EQ(QString::asprintf("%.2f", static_cast<double>(static_cast<float>(gain))).toStdString(),
                      Text(dialog->m_staticGain))
                << row;
            // Down from point 5 selects point 6, so the label reads 4096 * 6 / 32 = 768.
            EXPECT_EQ(std::to_string(kSamples * c.selected / 32), Text(dialog->m_staticSample)) << row;
            ExpectPreview(*dialog, in, 0);
            // The edit never saw the key.
            EXPECT_EQ(text, focused->text()) << row;
            EXPECT_EQ(1, focused->cursorPosition()) << row;
            EXPECT_FALSE(focused->hasSelectedText()) << row;
        }
    }
}

TEST_F(CustomGainDialogTest, KeysWithModifiersAndKeysOfTheTraceSelectorAreNotTheCurves)
{
    auto dialog = Open();
    dialog->m_editLower->setFocus();
    dialog->m_editLower->setCursorPosition(0);
    // Shift+End with the cursor at 0 selects the whole text in the edit and leaves point 0 at 0,
    // so a key with a modifier stays with the edit.
    QTest::keyClick(dialog->m_editLower, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(dialog->m_editLower->text(), dialog->m_editLower->selectedText());
    EXPECT_EQ(0.0f, dialog->m_gainWindow.GetValue(0));

    QSlider* slider = dialog->m_traceSelector.m_slider;
    slider->setFocus();
    ASSERT_EQ(slider, QApplication::focusWidget());
    // Keys on the slider move the trace and never the curve's selection or values.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_Down}) {
        QTest::keyClick(slider, key);
        EXPECT_EQ(0, dialog->m_gainWindow.GetSelected()) << KeyName(key);
        EXPECT_EQ(0.0f, dialog->m_gainWindow.GetValue(0)) << KeyName(key);
    }
    // Right, End, Down: trace 1, the last trace, and no further.
    EXPECT_EQ(kTraces - 1, dialog->m_traceSelector.GetPos());
    // The dialog's current trace follows the slider, and the preview shows that trace.
    EXPECT_EQ(kTraces - 1, dialog->m_nCurrentTrace);
    ExpectPreview(*dialog, in, kTraces - 1);
}

TEST_F(CustomGainDialogTest, StepsOfATenthAddUpAndTheSampleLabelCountsThirtySecondsOfTheTrace)
{
    auto dialog = Open();
    // Five steps of 0.1 from 0. Float rounding may leave the sum slightly off 0.5, hence the
    // tolerance, while the label 1 + 19 * 0.5 = 10.50 is exact at two decimals.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(dialog->m_editLower, Qt::Key_Right);
    EXPECT_NEAR(0.5, dialog->m_filter.m_gain[0], 1e-6);
    EXPECT_EQ("10.50", Text(dialog->m_staticGain));

    struct Row {
        int point;
        const char* sample;
    };
    // Rows are in ascending order, so pressing Down until the selection reaches each point starts
    // from where the last row stopped. Point 31 gives 4096 * 31 / 32 = 3968.
    for (const Row& row : {Row{0, "0"}, Row{1, "128"}, Row{16, "2048"}, Row{31, "3968"}}) {
        while (dialog->m_gainWindow.GetSelected() < row.point)
            QTest::keyClick(dialog->m_editLower, Qt::Key_Down);
        EXPECT_EQ(row.sample, Text(dialog->m_staticSample)) << row.point;
    }
}

TEST_F(CustomGainDialogTest, OpensOnADefaultFilterWithItsPointsOnTheLeftEdge)
{
    auto dialog = Open();
    EXPECT_EQ("Custom gain filter settings", dialog->windowTitle().toStdString());
    // A default filter has limits 1 and 20 and every point at 0, so the gain label starts at 1.00.
    EXPECT_EQ("1", dialog->m_editLower->text().toStdString());
    EXPECT_EQ("20", dialog->m_editUpper->text().toStdString());
    EXPECT_EQ("0", Text(dialog->m_staticSample));
    EXPECT_EQ("1.00", Text(dialog->m_staticGain));
    // Each handle is drawn 3 pixels up and left of its point. x is the 6-pixel margin for value 0,
    // and y steps down from 4 by (height - 8) / 31, with the integer division done after the
    // multiply.
    for (int k = 0; k < kPoints; ++k) {
        const QRect handle = dialog->m_gainWindow.HandleRect(k);
        EXPECT_EQ(QPoint(6, 4 + k * (dialog->m_gainWindow.ClientRect().height() - 8) / 31),
                  handle.topLeft() + QPoint(3, 3))
            << k;
    }
    EXPECT_EQ((std::vector<std::string>{"Settings", "Gain information", "Trace select"}), GroupTitles(*dialog));
    std::vector<std::string> labels;
    // Order follows the dialog's children. Any label with a buddy must point at one of the two
    // limit edits.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels.push_back(label->text().toStdString());
        if (label->buddy()) {
            EXPECT_TRUE(label->buddy() == dialog->m_editLower || label->buddy() == dialog->m_editUpper);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"&Low limit ", "&High limit ", "0", "1.00", "Sample", "Gain"}), labels);
    EXPECT_EQ("&OK", dialog->m_okButton->text().toStdString());
    EXPECT_EQ("&Cancel", dialog->m_cancelButton->text().toStdString());
    EXPECT_TRUE(dialog->m_gainWindow.isEnabled());
    EXPECT_TRUE(dialog->m_traceWindow.isEnabled());
    ExpectPreview(*dialog, in, 0);
}

TEST_F(CustomGainDialogTest, LeavingALimitKeepsTheOtherInOrder)
{
    struct Case {
        bool upper;
        const char* text;
        double lower;
        double upperAfter;
    };
    // Each row gives the edit, the text typed, and the two limits expected after Tab, starting
    // from a low limit of 8 and a high limit of 20.
    const Case cases[] = {
        {true, "5", 5, 5},     // below the low limit: it follows
        {false, "30", 30, 30}, // above the high limit: it follows
        {false, "3", 3, 20},
        {true, "50", 8, 50},
        {true, "10000000000", 8, 1e10},  // the top of the range is allowed
    };
    for (const Case& c : cases) {
        CCustomGainFilter filter;
        filter.m_fLower = 8.0f;
        // Point 0 at 0.5 puts the gain label halfway between the limits: 3 and 20 give 11.50, and
        // 8 and 50 give 29.00.
        filter.m_gain[0] = 0.5f;
        auto dialog = Open(filter);
        TypeInto(c.upper ? dialog->m_editUpper : dialog->m_editLower, c.text);
        // Tab leaves the edit, which is when the check and the reordering run.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(testsupport::Boxes().empty()) << c.text;
        EXPECT_EQ(c.lower, dialog->m_dLower) << c.text;
        EXPECT_EQ(c.upperAfter, dialog->m_dUpper) << c.text;
        // Both edits are rewritten with up to 15 significant digits, so 1e10 reads 10000000000.
        EXPECT_EQ(QString::number(c.lower, 'g', 15), dialog->m_editLower->text()) << c.text;
        EXPECT_EQ(QString::number(c.upperAfter, 'g', 15), dialog->m_editUpper->text()) << c.text;
        // The preview runs the new limits at once.
        EXPECT_EQ(static_cast<float>(c.lower), dialog->m_filter.m_fLower) << c.text;
        EXPECT_EQ(static_cast<float>(c.upperAfter), dialog->m_filter.m_fUpper) << c.text;
        EXPECT_EQ(QString::asprintf("%.2f", static_cast<double>(static_cast<float>(c.lower + 0.5 * (c.upperAfter - c.lower))))
                      .toStdString(),
                  Text(dialog->m_staticGain));
        ExpectPreview(*dialog, in, 0);
    }
}

TEST_F(CustomGainDialogTest, OkStraightFromALimitKeepsTheLimitsInOrderToo)
{
    // Return, or a click on OK, ends the dialog without the edit's own check.
    for (bool byReturn : {true, false}) {
        for (bool upper : {false, true}) {
            CCustomGainFilter filter;
            filter.m_fLower = 8.0f;
            auto dialog = Open(filter);
            // 5 in the high limit lies below the low limit 8, and 30 in the low limit lies above
            // the high limit 20. Either way, both limits end on the typed value.
            TypeInto(upper ? dialog->m_editUpper : dialog->m_editLower, upper ? "5" : "30");
            if (byReturn)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(dialog->m_okButton, Qt::LeftButton);
            EXPECT_EQ(platform::IDOK, dialog->ModalResult());
            EXPECT_FALSE(dialog->isVisible());
            const float expected = upper ? 5.0f : 30.0f;
            EXPECT_EQ(expected, dialog->m_filter.m_fLower) << upper << byReturn;
            EXPECT_EQ(expected, dialog->m_filter.m_fUpper) << upper << byReturn;
            EXPECT_TRUE(testsupport::Boxes().empty());
        }
    }
}

TEST_F(CustomGainDialogTest, AnOutOfRangeLimitIsRefusedWithAWarningAndKeepsTheOldValue)
{
    struct Case {
        bool upper;
        const char* text;
        const char* message;
    };
    // Numbers outside 0 ... 1e10 get the range message. Text that is empty, not a number, or too
    // large for a double, such as 1e400, gets the plain message.
    const Case cases[] = {
        {true, "-1", kRangeMessage},
        {true, "10000000001", kRangeMessage},
        {false, "1e11", kRangeMessage},
        {false, "-0.5", kRangeMessage},
        {false, "abc", "Enter a number."},
        {true, "", "Enter a number."},
        {true, "1e400", "Enter a number."},
    };
    for (const Case& c : cases) {
        // Leaving the edit: one warning, the focus back in the edit, nothing changed.
        testsupport::ResetBoxes();
        auto dialog = Open();
        QLineEdit* edit = c.upper ? dialog->m_editUpper : dialog->m_editLower;
        TypeInto(edit, c.text);
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_EQ(1u, testsupport::Boxes().size()) << c.text;
        EXPECT_EQ(c.message, testsupport::Boxes()[0].text) << c.text;
        // Only the icon bits are compared, masked with MB_ICONMASK.
        EXPECT_EQ(static_cast<unsigned>(platform::MB_ICONWARNING),
                  testsupport::Boxes()[0].flags & platform::MB_ICONMASK);
        EXPECT_EQ(edit, QApplication::focusWidget()) << c.text;
        // The default limits 1 and 20 survive in both the dialog and its filter.
        EXPECT_EQ(1.0, dialog->m_dLower) << c.text;
        EXPECT_EQ(20.0, dialog->m_dUpper) << c.text;
        EXPECT_EQ(1.0f, dialog->m_filter.m_fLower) << c.text;
        EXPECT_EQ(20.0f, dialog->m_filter.m_fUpper) << c.text;

        // OK: the same warning once, and the dialog stays open.
        testsupport::ResetBoxes();
        QTest::mouseClick(dialog->m_okButton, Qt::LeftButton);
        ASSERT_EQ(1u, testsupport::Boxes().size()) << c.text;
        EXPECT_EQ(c.message, testsupport::Boxes()[0].text) << c.text;
        EXPECT_EQ(edit, QApplication::focusWidget()) << c.text;
        EXPECT_TRUE(dialog->isVisible()) << c.text;
        EXPECT_NE(platform::IDOK, dialog->ModalResult()) << c.text;

        // Cancel goes without a word.
        testsupport::ResetBoxes();
        QTest::mouseClick(dialog->m_cancelButton, Qt::LeftButton);
        EXPECT_TRUE(testsupport::Boxes().empty()) << c.text;
        EXPECT_EQ(platform::IDCANCEL, dialog->ModalResult()) << c.text;
        EXPECT_FALSE(dialog->isVisible()) << c.text;
    }
}

TEST_F(CustomGainDialogTest, DraggingAHandleSetsItsPointWhenTheButtonIsReleased)
{
    auto dialog = Open();
    CCustomGainWindow& window = dialog->m_gainWindow;
    const int width = window.ClientRect().width();
    const QPoint handle = HandleCentre(window, 16);
    const int top = window.contentsRect().top();

    // Pressing on handle 16 selects it and captures the mouse, so moves outside the window still
    // reach it.
    QTest::mousePress(&window, Qt::LeftButton, {}, handle);
    EXPECT_EQ(16, window.GetSelected());
    EXPECT_TRUE(window.HasCapture());
    // Far past the right edge, the window's value clamps to 1 at once.
    QTest::mouseMove(&window, QPoint(window.width() + 500, top));
    EXPECT_EQ(1.0f, window.GetValue(16));
    // The filter and the preview wait for the release.
    QApplication::processEvents();
    EXPECT_EQ(0.0f, dialog->m_filter.m_gain[16]);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(window.width() + 500, top));
    EXPECT_FALSE(window.HasCapture());
    QApplication::processEvents();
    EXPECT_EQ(1.0f, dialog->m_filter.m_gain[16]);
    // Point 16 at value 1 gives sample 4096 * 16 / 32 = 2048 and gain 1 + 19 * 1 = 20.00.
    EXPECT_EQ("2048", Text(dialog->m_staticSample));
    EXPECT_EQ("20.00", Text(dialog->m_staticGain));
    ExpectPreview(*dialog, in, 0);

    struct Case {
        double x;  // client coordinates
        float value;
    };
    // The value is client x over client width, clamped to 0 ... 1. NaN lands on 0; infinities and
    // the int extremes land on the nearer end.
    const Case cases[] = {
        {width / 2.0, 0.5f},
        {width / 4.0, 0.25f},
        {-500.0, 0.0f},
        {1e12, 1.0f},  // far outside the window: the end of the scale, nothing overflows
        {-1e12, 0.0f},
        {std::numeric_limits<double>::infinity(), 1.0f},
        {-std::numeric_limits<double>::infinity(), 0.0f},
        {std::numeric_limits<double>::quiet_NaN(), 0.0f},
        {static_cast<double>(std::numeric_limits<int>::max()), 1.0f},
        {static_cast<double>(std::numeric_limits<int>::min()), 0.0f},
    };
    for (const Case& c : cases) {
        // 0.75 matches no expected value, so a case whose drag did nothing fails instead of
        // passing by chance.
        window.SetValue(16, 0.75);
        QApplication::processEvents();
        // The handlers are called directly with client coordinates, so no contents offset is added
        // here. This also feeds fractional and extreme x values that QTest events cannot carry.
        window.OnLButtonDown(QPointF(window.HandleRect(16).center()));
        window.OnMouseMove(QPointF(c.x, 10.0));
        window.OnLButtonUp(QPointF(c.x, 10.0));
        QApplication::processEvents();
        EXPECT_EQ(c.value, dialog->m_filter.m_gain[16]) << c.x;
    }
    // The handle is then drawn inside the margins of the drawing area.
    Drag(window, 16, QPoint(width / 2, 0) + window.contentsRect().topLeft());
    QApplication::processEvents();
    const float half = DragValue(width / 2, width);
    EXPECT_EQ(half, dialog->m_filter.m_gain[16]);
    // The handle's x is 6 + value * (width - 12), truncated, leaving 6-pixel margins on both
    // sides. Width 300 gives 150 / 300 = 0.5 and 6 + 144 = 150.
    EXPECT_EQ(6 + static_cast<int>(half * (width - 12)), window.HandleRect(16).left() + 3);
}

TEST_F(CustomGainDialogTest, AClickBesideTheHandlesSelectsAndDragsNothing)
{
    auto dialog = Open();
    CCustomGainWindow& window = dialog->m_gainWindow;
    window.Select(3);
    // 20 pixels right of a handle at value 0 hits no handle. The press must not capture the mouse,
    // select point 10 or move any point.
    const QPoint beside = HandleCentre(window, 10) + QPoint(20, 0);
    QTest::mousePress(&window, Qt::LeftButton, {}, beside);
    EXPECT_FALSE(window.HasCapture());
    QTest::mouseMove(&window, beside + QPoint(30, 0));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, beside + QPoint(30, 0));
    QApplication::processEvents();
    EXPECT_EQ(3, window.GetSelected());
    for (int k = 0; k < kPoints; ++k)
        EXPECT_EQ(0.0f, dialog->m_filter.m_gain[k]) << k;
}

TEST_F(CustomGainDialogTest, EqualLimitsNeverGiveNaNPoints)
{
    CCustomGainFilter filter;
    filter.m_gain[7] = std::numeric_limits<float>::quiet_NaN();  // never shown as such
    filter.m_gain[9] = 0.25f;
    auto dialog = Open(filter);
    // Equal limits of 5 and 5 leave no range to scale points into. Every gain must then be 5, and
    // every point must stay finite.
    TypeInto(dialog->m_editLower, "5");
    TypeInto(dialog->m_editUpper, "5");
    QTest::keyClick(dialog->m_editUpper, Qt::Key_Tab);
    ASSERT_EQ(5.0, dialog->m_dLower);
    ASSERT_EQ(5.0, dialog->m_dUpper);
    EXPECT_TRUE(testsupport::Boxes().empty());

    // Keys and a drag between equal limits.
    dialog->m_editLower->setFocus();
    // End sets point 3 to 1, Down selects point 4, Right takes it from 0 to 0.1, and the drag puts
    // point 20 at half the width.
    dialog->m_gainWindow.Select(3);
    QTest::keyClick(dialog->m_editLower, Qt::Key_End);
    QTest::keyClick(dialog->m_editLower, Qt::Key_Down);
    QTest::keyClick(dialog->m_editLower, Qt::Key_Right);
    Drag(dialog->m_gainWindow, 20,
         QPoint(dialog->m_gainWindow.ClientRect().width() / 2, 0) + dialog->m_gainWindow.contentsRect().topLeft());
    QApplication::processEvents();
    EXPECT_EQ("5.00", Text(dialog->m_staticGain));
    QTest::mouseClick(dialog->m_okButton, Qt::LeftButton);
    ASSERT_EQ(platform::IDOK, dialog->ModalResult());

    const CCustomGainFilter& result = dialog->m_filter;
    EXPECT_TRUE(AllFinite(result));
    EXPECT_EQ(0.0f, result.m_gain[7]);
    EXPECT_EQ(0.25f, result.m_gain[9]);  // the points stay relative to the limits
    EXPECT_EQ(1.0f, result.m_gain[3]);
    EXPECT_NEAR(0.1, result.m_gain[4], 1e-6);
    EXPECT_EQ(DragValue(dialog->m_gainWindow.ClientRect().width() / 2, dialog->m_gainWindow.ClientRect().width()),
              result.m_gain[20]);
    // With both limits at 5, GetGainPoint gives 5 for every point, whatever its value.
    for (int k = 0; k < kPoints; ++k)
        EXPECT_EQ(5.0f, result.GetGainPoint(k)) << k;
    // In the first trace of the output, each sample must equal its input times 5, exactly.
    for (int j = 0; j < kSamples; ++j)
        ASSERT_EQ(in[static_cast<std::size_t>(j)] * 5.0f, out[static_cast<std::size_t>(j)]) << j;

    // Stored and read back: still no NaN.
    CCustomGainFilter copy = result;
    // Saving and loading through a string stream must keep the limits and bring back no NaN.
    std::stringstream file;
    ASSERT_TRUE(copy.Save(file));
    CCustomGainFilter loaded;
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_TRUE(AllFinite(loaded));
    EXPECT_EQ(5.0f, loaded.m_fLower);
    EXPECT_EQ(5.0f, loaded.m_fUpper);
}

TEST_F(CustomGainDialogTest, WithoutDataUnderEditThereIsNoTraceToShow)
{
    // With the preview globals cleared, the dialog falls back to 4096 samples and 1000000 traces.
    // Keys still change the curve, the trace window gets no samples, and SB_RIGHT jumps to the
    // last trace, 999999.
    TearDown();
    auto dialog = Open();
    EXPECT_EQ(4096, dialog->m_nSamples);
    EXPECT_EQ(1000000, dialog->m_nTraces);
    QTest::keyClick(dialog->m_editLower, Qt::Key_End);
    EXPECT_EQ(1.0f, dialog->m_filter.m_gain[0]);
    EXPECT_EQ(nullptr, dialog->m_traceWindow.m_pSamples);
    dialog->m_traceSelector.OnHScroll(SB_RIGHT, 0);
    EXPECT_EQ(999999, dialog->m_nCurrentTrace);
}

// The way the program opens the dialog: a filter list over real data.
class CustomGainEditTest : public testing::Test {
protected:
    // Uses the same formula as MakeSamples, so `samples` is exactly `data` as floats and the
    // preview can be checked against it. The values -1000 ... 1000 fit a short.
    CustomGainEditTest()
    {
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<short>(static_cast<int>((i * 7 + i / kSamples * 13) % 2001) - 1000);
    }
    // The 32-bit edit sets g_is32bit; resetting it keeps later tests on 16-bit data.
    void TearDown() override { g_is32bit = 0; }

    MeasureInfo info = filtertesting::MakeInfo(kSamples, kTraces);
    std::vector<short> data = std::vector<short>(static_cast<std::size_t>(kSamples) * kTraces);
    const std::vector<float> samples = MakeSamples();
};

TEST_F(CustomGainEditTest, KeysAndOkThroughTheExportPutTheCurveInTheFilter)
{
    // Drives the dialog through the C-style export. FilterListEditFilter opens it on the filter at
    // index 0 over 16-bit data, and the second lambda works on that open dialog.
    FilterListHandle handle = FilterListCreate();
    ASSERT_NE(nullptr, handle);
    auto* filter = new CCustomGainFilter;
    handle->Add(filter);

    bool ran = false;
    const int ok = WithDialog<CCustomGainFilterDialog>(
        [&] { return FilterListEditFilter(handle, nullptr, data.data(), info, 0); },
        [&](CCustomGainFilterDialog& dialog) {
            ran = true;
            EXPECT_EQ(kSamples, dialog.m_nSamples);
            EXPECT_EQ(kTraces, dialog.m_nTraces);
            EXPECT_EQ("0", Text(dialog.m_staticSample));
            EXPECT_EQ("1.00", Text(dialog.m_staticGain));
            ExpectPreview(dialog, samples, 0);

            dialog.m_editLower->setFocus();
            // End sets point 0 to 1, so the gain is 20 and the first output sample is samples[0] *
            // 20 = -20000.
            QTest::keyClick(dialog.m_editLower, Qt::Key_End);
            EXPECT_EQ("20.00", Text(dialog.m_staticGain));
            EXPECT_EQ(samples[0] * 20.0f, g_previewOut[0]);
            ExpectPreview(dialog, samples, 0);

            // One step right shows trace 1, still under the edited curve.
            dialog.m_traceSelector.OnHScroll(SB_LINERIGHT, 0);
            EXPECT_EQ(1, dialog.m_nCurrentTrace);
            ExpectPreview(dialog, samples, 1);

            // Sixteen Downs select point 16, and five Rights set it to 0.5, giving gain 10.50
            // while the limits are still 1 and 20.
            for (int i = 0; i < 16; ++i)
                QTest::keyClick(dialog.m_editLower, Qt::Key_Down);
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(dialog.m_editLower, Qt::Key_Right);
            EXPECT_EQ("2048", Text(dialog.m_staticSample));
            EXPECT_EQ("10.50", Text(dialog.m_staticGain));
            // The new high limit 40 is typed but the edit is never left; OK alone carries the
            // value into the filter.
            TypeInto(dialog.m_editUpper, "40");
            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        });
    // After OK the export returns 1 and has cleared g_previewInfo. The same filter object holds
    // point 0 at 1, point 16 at 0.5, every other point at 0, and limits of 1 and 40.
    EXPECT_EQ(1, ok);
    EXPECT_TRUE(ran);
    EXPECT_EQ(nullptr, g_previewInfo);
    EXPECT_EQ(filter, handle->GetAt(0));
    EXPECT_EQ(1.0f, filter->m_gain[0]);
    EXPECT_NEAR(0.5, filter->m_gain[16], 1e-6);
    for (int k = 0; k < kPoints; ++k)
        if (k != 0 && k != 16) {
            EXPECT_EQ(0.0f, filter->m_gain[k]) << k;
        }
    EXPECT_EQ(1.0f, filter->m_fLower);
    EXPECT_EQ(40.0f, filter->m_fUpper);
    EXPECT_EQ(1, FilterListDestroy(handle));
}

TEST_F(CustomGainEditTest, DraggingAndOkOverThirtyTwoBitData)
{
    CFilterManager list;
    auto* filter = new CCustomGainFilter;
    list.Add(filter);
    // The same values widened to int, for the 32-bit path.
    std::vector<int> data32(data.begin(), data.end());
    bool ran = false;
    float half = 0.0f;
    const int ok = WithDialog<CCustomGainFilterDialog>(
        [&] { return list.EditFilter32(0, nullptr, data32.data(), &info) ? 1 : 0; },
        [&](CCustomGainFilterDialog& dialog) {
            ran = true;
            EXPECT_EQ(1, g_is32bit);
            CCustomGainWindow& window = dialog.m_gainWindow;
            const QPoint origin = window.contentsRect().topLeft();
            const int width = window.ClientRect().width();
            half = DragValue(width / 2, width);
            // Point 8 goes to half the width. Point 16 is dragged past the right edge to 1 and
            // stays selected, so the labels show 2048 and 20.00.
            Drag(window, 8, origin + QPoint(width / 2, 0));
            Drag(window, 16, QPoint(window.width() + 300, 0));
            QApplication::processEvents();
            EXPECT_EQ("2048", Text(dialog.m_staticSample));
            EXPECT_EQ("20.00", Text(dialog.m_staticGain));
            ExpectPreview(dialog, samples, 0);
            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ran);
    EXPECT_EQ(half, filter->m_gain[8]);
    EXPECT_EQ(1.0f, filter->m_gain[16]);
    EXPECT_EQ(0.0f, filter->m_gain[0]);
}

TEST_F(CustomGainEditTest, CancelLeavesTheFilterAsItWas)
{
    CFilterManager list;
    auto* filter = new CCustomGainFilter;
    filter->m_gain[2] = 0.25f;
    filter->m_fLower = 2.0f;
    filter->m_fUpper = 50.0f;
    list.Add(filter);
    // Serialized text before editing; each cancel must leave the list producing the same text.
    std::string before;
    ASSERT_TRUE(list.Serialize(before));

    // The Cancel button and Escape are each tried on the same list.
    const std::function<void(CCustomGainFilterDialog&)> cancels[] = {
        [](CCustomGainFilterDialog& dialog) { QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton); },
        [](CCustomGainFilterDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
    };
    for (const auto& cancel : cancels) {
        const int ok = WithDialog<CCustomGainFilterDialog>(
            [&] { return list.EditFilter(0, nullptr, data.data(), &info) ? 1 : 0; },
            [&](CCustomGainFilterDialog& dialog) {
                // Changes to point 0, point 5 and the low limit are first confirmed on the
                // dialog's copy, so the cancel has something to discard.
                QTest::keyClick(dialog.m_editLower, Qt::Key_End);
                Drag(dialog.m_gainWindow, 5, QPoint(dialog.m_gainWindow.width() + 100, 0));
                TypeInto(dialog.m_editLower, "7");
                QTest::keyClick(dialog.m_editLower, Qt::Key_Tab);
                QApplication::processEvents();
                EXPECT_EQ(7.0f, dialog.m_filter.m_fLower);
                EXPECT_EQ(1.0f, dialog.m_filter.m_gain[5]);
                cancel(dialog);
            });
        EXPECT_FALSE(ok);
        std::string after;
        ASSERT_TRUE(list.Serialize(after));
        EXPECT_EQ(before, after);
        EXPECT_EQ(0.25f, filter->m_gain[2]);
        EXPECT_EQ(0.0f, filter->m_gain[0]);
    }
}

}  // namespace
