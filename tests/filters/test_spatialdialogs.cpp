// The settings dialogs of the delete mean trace, grid (average and median), FIR,
// triangular FIR and HFIR filters: values through OK and Cancel, refused values, the
// grid size choices and the preview, each opened the way the program opens it, over
// real data.

#include "delmeanfilter.h"
#include "delmeanfilterdlg.h"
#include "dialogtesting.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "firfilter.h"
#include "firfilterdlg.h"
#include "gridfilter.h"
#include "gridfilterdlg.h"
#include "hfirfilter.h"
#include "hfirfilterdlg.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "testsupport.h"
#include "traceselector.h"
#include "tracewindow.h"
#include "triangularfirfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dialogtesting;
using filtertesting::MakeInfo;

// Whole-number samples: a slope and a ripple that differ per trace, so that filters
// across traces and along them both have something to do.
template <typename Sample>
std::vector<Sample> MakeData(int samples, int traces)
{
    // Samples are laid out trace after trace, each trace holding `samples` values. Both sizes are
    // widened to size_t before multiplying so that the count cannot overflow int.
    std::vector<Sample> data(static_cast<std::size_t>(samples) * static_cast<std::size_t>(traces));
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Position i splits into trace i / samples and sample i % samples; with samples = 32, i =
        // 33 is trace 1, sample 1.
        const int trace = static_cast<int>(i / static_cast<std::size_t>(samples));
        const int sample = static_cast<int>(i % static_cast<std::size_t>(samples));
        // The ramp rises 150 per trace and falls 40 per sample, and (i * 37) % 301 - 150 adds a
        // ripple between -150 and 150. For samples = 32 and i = 33 this gives 150 - 40 + 17 - 150
        // = -23, since 1221 % 301 = 17.
        data[i] = static_cast<Sample>(150 * trace - 40 * sample + static_cast<int>((i * 37) % 301) - 150);
    }
    return data;
}

// A click on the box itself, not on the empty width of its row.
void Click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The window shows trace `trace` of the block that `reference` makes of the whole of
// `in`: it points into g_previewOut, at that trace.
void ExpectBlockPreview(CFilter& reference, const std::vector<float>& in, const MeasureInfo& info, int trace,
                        const CTraceWindow& window)
{
    const std::size_t n = static_cast<std::size_t>(info.samples);
    // The dialog filters the whole block into g_previewOut, so the window must look at the slice
    // for `trace`, trace * samples values from its start, and show exactly one trace's worth of
    // samples.
    ASSERT_EQ(g_previewOut + static_cast<std::size_t>(trace) * n, window.m_pSamples);
    ASSERT_EQ(info.samples, window.m_nSamples);
    std::vector<float> expected(in.size());
    // The reference runs over the whole float block with the same info, so its output lines up
    // with g_previewOut sample for sample. A failed Apply stops the check.
    ASSERT_TRUE(reference.Apply(in.data(), expected.data(), &info));
    // The comparison is exact: the dialog and the reference run the same filter on the same input,
    // so no tolerance is allowed.
    for (std::size_t j = 0; j < n; ++j)
        ASSERT_EQ(expected[static_cast<std::size_t>(trace) * n + j], window.m_pSamples[j])
            << "trace " << trace << " sample " << j;
}

// The window shows trace `trace` of `in` as `reference` filters that trace on its own.
void ExpectTracePreview(CFilter& reference, const std::vector<float>& in, const MeasureInfo& info, int trace,
                        const CTraceWindow& window)
{
    const std::size_t n = static_cast<std::size_t>(info.samples);
    // These filters are previewed one trace at a time. The dialog filters only the shown trace and
    // puts it at the start of g_previewOut, whichever trace it is.
    ASSERT_EQ(g_previewOut, window.m_pSamples);
    ASSERT_EQ(info.samples, window.m_nSamples);
    // A copy of the info with one trace lets the reference filter the chosen trace on its own,
    // starting from that trace's offset in `in`.
    MeasureInfo one = info;
    one.traces = 1;
    std::vector<float> expected(n);
    ASSERT_TRUE(reference.Apply(in.data() + static_cast<std::size_t>(trace) * n, expected.data(), &one));
    for (std::size_t j = 0; j < n; ++j)
        ASSERT_EQ(expected[j], window.m_pSamples[j]) << "trace " << trace << " sample " << j;
}

// ---------------------------------------------------------------------------------------
// Delete mean trace

class DelMeanDialogTest : public testing::Test {
protected:
    static constexpr int kSamples = 32;
    // Forty traces give the trace edits a range of 0 ... 39, the bound named in the refusal
    // messages.
    static constexpr int kTraces = 40;

    // Copies `start` into a filter owned by a fresh list and opens the dialog through
    // FilterListEditFilter on the 16-bit data, as the program does. It then runs `step` on the
    // open dialog and returns whether the dialog ended with OK. `result` receives a copy of the
    // list's filter before the list is destroyed at the end of the call.
    bool Edit(const CDelMeanFilter& start, const std::function<void(CDelMeanFilterDialog&)>& step)
    {
        CFilterManager list;
        auto* filter = new CDelMeanFilter(start);
        list.Add(filter);
        const int ok = WithDialog<CDelMeanFilterDialog>(
            [&] { return FilterListEditFilter(&list, nullptr, data.data(), info, 0); }, step);
        result = *filter;
        return ok != 0;
    }

    // A filter that works on traces `first` ... `last` only; m_bEntireDataSet = 0 makes the range
    // count.
    static CDelMeanFilter Range(int first, int last)
    {
        CDelMeanFilter filter;
        filter.m_bEntireDataSet = 0;
        filter.m_nFirst = first;
        filter.m_nLast = last;
        return filter;
    }

    SampleWidth width;
    MeasureInfo info = MakeInfo(kSamples, kTraces);
    std::vector<short> data = MakeData<short>(kSamples, kTraces);
    // The dialog reads the 16-bit `data`, while `in` is the float copy of the same block that the
    // reference filters take.
    std::vector<float> in = Floats(data);
    // The list's filter as it stood when the dialog closed, whether by OK or by Cancel.
    CDelMeanFilter result;
};

TEST_F(DelMeanDialogTest, OkStoresTheTypedRangeAndThePreviewShowsTheFilteredBlock)
{
    // The dialog opens on the filter's range, with the edits enabled because the entire-set box is
    // unchecked. The trace slider spans 0 ... 39.
    const bool ok = Edit(Range(2, 5), [&](CDelMeanFilterDialog& dialog) {
        EXPECT_EQ("Delete mean trace filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
        EXPECT_EQ("Use &entire data set", dialog.m_checkEntire->text().toStdString());
        EXPECT_EQ("&First trace :", LabelOf(dialog, dialog.m_editFirst));
        EXPECT_EQ("&Last trace :", LabelOf(dialog, dialog.m_editLast));
        EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), ButtonTexts(dialog));
        EXPECT_FALSE(dialog.m_checkEntire->isChecked());
        EXPECT_EQ("2", Text(dialog.m_editFirst));
        EXPECT_EQ("5", Text(dialog.m_editLast));
        EXPECT_TRUE(dialog.m_editFirst->isEnabled());
        EXPECT_EQ(kTraces - 1, dialog.m_traceSelector.m_slider->maximum());
        CDelMeanFilter reference = Range(2, 5);
        // Before any edit, the preview already shows trace 0 filtered with the range 2 ... 5.
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);

        // Leaving each edit takes its value into the preview at once, before OK.
        TypeInto(dialog.m_editFirst, "3");
        Leave(dialog.m_editFirst);
        TypeInto(dialog.m_editLast, "8");
        Leave(dialog.m_editLast);
        reference = Range(3, 8);
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);
        // Dragging the slider to 17 changes only which slice of the filtered block is shown.
        dialog.m_traceSelector.OnHScroll(SB_THUMBTRACK, 17);
        EXPECT_EQ(17, dialog.m_nCurrentTrace);
        ExpectBlockPreview(reference, in, info, 17, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    // OK writes the dialog's range back into the list's filter, and no message box was raised
    // along the way.
    EXPECT_EQ(0, result.m_bEntireDataSet);
    EXPECT_EQ(3, result.m_nFirst);
    EXPECT_EQ(8, result.m_nLast);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(DelMeanDialogTest, TheCheckBoxSwitchesToTheWholeBlockAndBack)
{
    const bool ok = Edit(Range(2, 5), [&](CDelMeanFilterDialog& dialog) {
        // Checking the box disables both edits and fills them with the whole block, 0 ... 39. The
        // preview then matches a default-constructed filter.
        Click(dialog.m_checkEntire);
        EXPECT_FALSE(dialog.m_editFirst->isEnabled());
        EXPECT_FALSE(dialog.m_editLast->isEnabled());
        EXPECT_EQ("0", Text(dialog.m_editFirst));
        EXPECT_EQ("39", Text(dialog.m_editLast));
        CDelMeanFilter entire;
        ExpectBlockPreview(entire, in, info, 0, dialog.m_traceWindow);
        // Back to a range: the one the filter had.
        Click(dialog.m_checkEntire);
        EXPECT_TRUE(dialog.m_editFirst->isEnabled());
        EXPECT_EQ("2", Text(dialog.m_editFirst));
        EXPECT_EQ("5", Text(dialog.m_editLast));
        CDelMeanFilter range = Range(2, 5);
        ExpectBlockPreview(range, in, info, 0, dialog.m_traceWindow);
        // A value typed but not yet left counts, in order, as if it had been left.
        TypeInto(dialog.m_editFirst, "7");
        Click(dialog.m_checkEntire);
        EXPECT_TRUE(testsupport::Boxes().empty());
        Click(dialog.m_checkEntire);
        EXPECT_EQ("7", Text(dialog.m_editFirst));
        EXPECT_EQ("8", Text(dialog.m_editLast));
        // The box is checked again before OK, so the filter uses the entire set yet keeps 7 ... 8
        // as its stored range.
        Click(dialog.m_checkEntire);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(1, result.m_bEntireDataSet);
    EXPECT_EQ(7, result.m_nFirst);  // kept for when the range is used again
    EXPECT_EQ(8, result.m_nLast);
}

TEST_F(DelMeanDialogTest, LeavingAnEditKeepsTheRangeInOrderAndInsideTheBlock)
{
    // Each case opens a fresh dialog on the range first ... last, then types `text` into one edit
    // and leaves it. The edits, the preview and, after OK, the filter must then hold wantFirst ...
    // wantLast.
    struct Case {
        int first, last;  // the filter's range
        bool typeLast;    // which edit is typed and left
        const char* text;
        int wantFirst, wantLast;
    };
    // A first at or beyond the last pushes the last to first + 1 (20 with a last of 20 gives 20
    // ... 21), but never past trace 39. A last below the first pulls the first to last - 1 (5
    // gives 4 ... 5), but never below 0. A value already in order changes nothing else.
    const Case cases[] = {
        {10, 20, false, "30", 30, 31},  // the first beyond the last moves the last
        {10, 20, false, "15", 15, 20},
        {10, 20, false, "20", 20, 21},
        {10, 20, false, "39", 39, 39},  // the last trace of the block stays the last
        {10, 20, true, "5", 4, 5},      // the last before the first moves the first
        {10, 20, true, "0", 0, 0},      // never before trace 0
        {10, 20, true, "25", 10, 25},
    };
    for (const Case& c : cases) {
        const bool ok = Edit(Range(c.first, c.last), [&](CDelMeanFilterDialog& dialog) {
            QLineEdit* edit = c.typeLast ? dialog.m_editLast : dialog.m_editFirst;
            TypeInto(edit, c.text);
            Leave(edit);
            EXPECT_EQ(std::to_string(c.wantFirst), Text(dialog.m_editFirst)) << c.text;
            EXPECT_EQ(std::to_string(c.wantLast), Text(dialog.m_editLast)) << c.text;
            CDelMeanFilter reference = Range(c.wantFirst, c.wantLast);
            ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);
            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        });
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(c.wantFirst, result.m_nFirst) << c.text;
        EXPECT_EQ(c.wantLast, result.m_nLast) << c.text;
    }
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(DelMeanDialogTest, ReturnInAnEditNeverStoresAnEmptyRange)
{
    // Return presses OK while neither edit has been left, and the values are taken in order. First
    // 30 is beyond last 5, so the last becomes 31. Then last 20 is below first 30, so the first
    // becomes 19, and 19 ... 20 is stored.
    const bool ok = Edit(Range(2, 5), [&](CDelMeanFilterDialog& dialog) {
        TypeInto(dialog.m_editFirst, "30");
        TypeInto(dialog.m_editLast, "20");
        QTest::keyClick(dialog.m_editLast, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(19, result.m_nFirst);
    EXPECT_EQ(20, result.m_nLast);
}

TEST_F(DelMeanDialogTest, RefusedValuesKeepTheOldOnesAndCancelKeepsTheFilter)
{
    const bool ok = Edit(Range(2, 5), [&](CDelMeanFilterDialog& dialog) {
        struct Case {
            Refusal refusal;
            bool viaOk;  // refused by OK instead of by leaving the edit
        };
        // Out-of-range values name the 0 ... 39 bound, while text that is no number gets the plain
        // integer message. Two cases are refused on leaving the edit and two by pressing OK.
        const Case cases[] = {
            {{dialog.m_editFirst, "40", "Enter an integer between 0 and 39."}, false},
            {{dialog.m_editLast, "-1", "Enter an integer between 0 and 39."}, false},
            {{dialog.m_editLast, "1000000", "Enter an integer between 0 and 39."}, true},
            {{dialog.m_editFirst, "x", "Enter an integer."}, true},
        };
        for (const Case& k : cases) {
            const Refusal& c = k.refusal;
            if (k.viaOk)
                ExpectRefusedByOk(c, dialog.m_okButton);
            else
                ExpectRefusedOnLeaving(c);
            // After a refusal the dialog stays open, focus returns to the refused edit, and the
            // stored range is still 2 ... 5.
            EXPECT_TRUE(dialog.isVisible()) << c.text;
            EXPECT_TRUE(c.edit->hasFocus()) << c.text;
            EXPECT_EQ(2, dialog.m_nFirst) << c.text;
            EXPECT_EQ(5, dialog.m_nLast) << c.text;
            // The edit is put back to a valid value so that the next case starts from a dialog
            // that would accept.
            c.edit->setText(c.edit == dialog.m_editFirst ? "2" : "5");
        }
        // A refused value holds the check box back too.
        TypeInto(dialog.m_editLast, "99");
        // Boxes recorded by earlier steps are dropped, so that only the check box's refusal is
        // counted.
        testsupport::ResetBoxes();
        Click(dialog.m_checkEntire);
        EXPECT_EQ((std::vector<std::string>{"Enter an integer between 0 and 39."}), Boxes());
        EXPECT_FALSE(dialog.m_checkEntire->isChecked());
        EXPECT_EQ(0, dialog.m_bEntireDataSet);
        // Both ends of the block pass; Cancel drops them.
        TypeInto(dialog.m_editFirst, "0");
        TypeInto(dialog.m_editLast, "39");
        Leave(dialog.m_editLast);
        EXPECT_EQ(39, dialog.m_nLast);
        // Cancel leaves the list's filter at 2 ... 5, although the dialog had taken 0 ... 39.
        QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(0, result.m_bEntireDataSet);
    EXPECT_EQ(2, result.m_nFirst);
    EXPECT_EQ(5, result.m_nLast);
}

// ---------------------------------------------------------------------------------------
// Grid filters

class GridDialogTest : public testing::Test {
protected:
    static constexpr int kSamples = 40;
    static constexpr int kTraces = 9;

    // Opens the filter's dialog through the list; `filter` stays the caller's to look at.
    bool Edit(CGridFilter* filter, const std::function<void(CGridFilterDialog&)>& step)
    {
        // The list takes `filter`. It is opened through the list's own EditFilter on the 16-bit
        // data, and the bool result is turned into 1 or 0.
        CFilterManager list;
        list.Add(filter);
        const int ok = WithDialog<CGridFilterDialog>(
                           [&] { return list.EditFilter(0, nullptr, data.data(), &info) ? 1 : 0; }, step);
        // The list owns the filter: copy what the test looks at before it goes.
        enabled = filter->m_bEnabled;
        sizeIndex = filter->m_nSizeIndex;
        return ok != 0;
    }

    // The combo box's item texts in order, for comparing the offered sizes.
    static std::vector<std::string> Items(const QComboBox* combo)
    {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    }

    SampleWidth width;
    MeasureInfo info = MakeInfo(kSamples, kTraces);
    std::vector<short> data = MakeData<short>(kSamples, kTraces);
    std::vector<float> in = Floats(data);
    // -1 marks a value not yet read back from a closed dialog.
    int enabled = -1;
    int sizeIndex = -1;
};

TEST_F(GridDialogTest, AverageShowsTheSizesAndOkKeepsTheChosenOne)
{
    const bool ok = Edit(new CMeanFilter, [&](CGridFilterDialog& dialog) {
        EXPECT_EQ("Average filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
        EXPECT_EQ("&Grid size", LabelOf(dialog, dialog.m_comboGrid));
        // Choice i is a grid of 2i + 3 by 2i + 3, so 0 is 3 x 3 and 4 is 11 x 11. The list is not
        // editable, so no other size can be typed.
        EXPECT_EQ((std::vector<std::string>{"3 x 3", "5 x 5", "7 x 7", "9 x 9", "11 x 11"}),
                  Items(dialog.m_comboGrid));
        EXPECT_FALSE(dialog.m_comboGrid->isEditable());
        EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), ButtonTexts(dialog));
        // A new filter starts at index 0, 3 x 3, and the preview already shows the block filtered
        // with it.
        EXPECT_EQ(0, dialog.m_comboGrid->currentIndex());
        CMeanFilter reference;
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);

        // Two steps down: 7 x 7, in the filter at once, the whole block filtered again.
        dialog.m_comboGrid->setFocus();
        QTest::keyClick(dialog.m_comboGrid, Qt::Key_Down);
        QTest::keyClick(dialog.m_comboGrid, Qt::Key_Down);
        EXPECT_EQ("7 x 7", dialog.m_comboGrid->currentText().toStdString());
        EXPECT_EQ(2, dialog.m_pFilter->m_nSizeIndex);
        reference.m_nSizeIndex = 2;
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);

        // Another trace is only shown: the block is not filtered again.
        std::fill(g_previewIn, g_previewIn + BlockSize(&info), 0.0f);
        // SB_RIGHT jumps to the last trace, 8 of 0 ... 8.
        dialog.m_traceSelector.OnHScroll(SB_RIGHT, 0);
        EXPECT_EQ(kTraces - 1, dialog.m_nCurrentTrace);
        ExpectBlockPreview(reference, in, info, kTraces - 1, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(2, sizeIndex);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(GridDialogTest, MedianCancelPutsBackTheSizeThePreviewChanged)
{
    // The filter starts at index 3, 9 x 9, and disabled, to see that neither value is lost.
    auto* filter = new CMedianFilter;
    filter->m_nSizeIndex = 3;
    filter->m_bEnabled = 0;
    const bool ok = Edit(filter, [&](CGridFilterDialog& dialog) {
        EXPECT_EQ("Median filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ("9 x 9", dialog.m_comboGrid->currentText().toStdString());
        CMedianFilter reference;
        reference.m_nSizeIndex = 3;
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);
        dialog.m_comboGrid->setFocus();
        // Home selects the first choice, and the preview writes 0 into the filter at once.
        QTest::keyClick(dialog.m_comboGrid, Qt::Key_Home);
        EXPECT_EQ(0, dialog.m_pFilter->m_nSizeIndex);
        reference.m_nSizeIndex = 0;
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Cancel restores the index the filter had on opening, 3, and the enabled flag is still 0.
    EXPECT_FALSE(ok);
    EXPECT_EQ(3, sizeIndex);
    EXPECT_EQ(0, enabled);
}

TEST_F(GridDialogTest, ASizeOutsideTheChoicesShowsTheNearestOne)
{
    struct Case {
        int index;  // as the main program may set it through the choice set
        const char* shown;
        int stored;  // after OK
    };
    // Indices are clamped into 0 ... 4. Both 9 and 5 become 4 (11 x 11), -3 becomes 0 (3 x 3), and
    // 4, the last valid index, stays as it is.
    const Case cases[] = {{9, "11 x 11", 4}, {5, "11 x 11", 4}, {-3, "3 x 3", 0}, {4, "11 x 11", 4}};
    for (const Case& c : cases) {
        auto* filter = new CMeanFilter;
        *filter->m_pSizeChoices->selected = c.index;
        const bool ok = Edit(filter, [&](CGridFilterDialog& dialog) {
            EXPECT_EQ(c.shown, dialog.m_comboGrid->currentText().toStdString()) << c.index;
            // The dialog holds the clamped index, and OK then writes it into the filter.
            EXPECT_EQ(c.stored, dialog.m_nSizeIndex) << c.index;
            CMeanFilter reference;
            reference.m_nSizeIndex = c.stored;
            ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);
            QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        });
        EXPECT_TRUE(ok) << c.index;
        EXPECT_EQ(c.stored, sizeIndex) << c.index;
    }
}

// ---------------------------------------------------------------------------------------
// FIR and triangular FIR

class FIRDialogTest : public testing::Test {
protected:
    static constexpr int kSamples = 120;
    static constexpr int kTraces = 4;

    // Opens the FIR dialog through FilterListEditFilter on the 16-bit data. The list owns
    // `filter`, so its lengths and enabled flag are copied out before the list is destroyed.
    bool Edit(CFIRFilter* filter, const std::function<void(CFIRFilterDialog&)>& step)
    {
        CFilterManager list;
        list.Add(filter);
        const int ok = WithDialog<CFIRFilterDialog>(
            [&] { return FilterListEditFilter(&list, nullptr, data.data(), info, 0); }, step);
        low = filter->m_nLow;
        high = filter->m_nHigh;
        enabled = filter->m_bEnabled;
        return ok != 0;
    }

    SampleWidth width;
    MeasureInfo info = MakeInfo(kSamples, kTraces);
    std::vector<short> data = MakeData<short>(kSamples, kTraces);
    std::vector<float> in = Floats(data);
    int low = -1, high = -1, enabled = -1;
};

TEST_F(FIRDialogTest, OkKeepsTheTypedLengthsAndThePreviewFollowsThem)
{
    // A new FIR filter opens with background removal 15 and lowpass 5, and the preview shows trace
    // 0 filtered on its own.
    const bool ok = Edit(new CFIRFilter, [&](CFIRFilterDialog& dialog) {
        EXPECT_EQ("FIR filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
        EXPECT_EQ("&Background removal", LabelOf(dialog, dialog.m_highEdit));
        EXPECT_EQ("&Lowpass", LabelOf(dialog, dialog.m_lowEdit));
        EXPECT_EQ(2, CountLabels(dialog, "samples"));
        EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), ButtonTexts(dialog));
        EXPECT_EQ("15", Text(dialog.m_highEdit));
        EXPECT_EQ("5", Text(dialog.m_lowEdit));
        CFIRFilter reference;
        ExpectTracePreview(reference, in, info, 0, dialog.m_traceWindow);

        TypeInto(dialog.m_highEdit, "31");
        Leave(dialog.m_highEdit);
        EXPECT_EQ(31, dialog.m_pFilter->m_nHigh);  // in place, at once
        TypeInto(dialog.m_lowEdit, "9");
        Leave(dialog.m_lowEdit);
        reference.m_nHigh = 31;
        reference.m_nLow = 9;
        ExpectTracePreview(reference, in, info, 0, dialog.m_traceWindow);
        // SB_LINERIGHT steps to trace 1, which is filtered afresh into the start of g_previewOut.
        dialog.m_traceSelector.OnHScroll(SB_LINERIGHT, 0);
        ExpectTracePreview(reference, in, info, 1, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(9, low);
    EXPECT_EQ(31, high);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(FIRDialogTest, TriangularPreviewsItsOwnWeightsAndCancelPutsItBack)
{
    auto* filter = new CTriangularFIRFilter;
    filter->m_nLow = 3;
    filter->m_nHigh = 11;
    filter->m_bEnabled = 0;
    const bool ok = Edit(filter, [&](CFIRFilterDialog& dialog) {
        EXPECT_EQ("Triangular FIR filter settings", dialog.windowTitle().toStdString());
        CTriangularFIRFilter reference;
        reference.m_nLow = 3;
        reference.m_nHigh = 11;
        ExpectTracePreview(reference, in, info, 0, dialog.m_traceWindow);
        // A plain FIR filter with the same lengths gives different samples for trace 0. This shows
        // the preview uses the triangular filter's own weights.
        CFIRFilter box;
        box.m_nLow = 3;
        box.m_nHigh = 11;
        std::vector<float> boxed(kSamples);
        MeasureInfo one = MakeInfo(kSamples, 1);
        box.Apply(in.data(), boxed.data(), &one);
        EXPECT_FALSE(std::equal(boxed.begin(), boxed.end(), dialog.m_traceWindow.m_pSamples));

        // Only the lowpass edit is left, yet both typed values reach the filter in the list.
        TypeInto(dialog.m_highEdit, "41");
        TypeInto(dialog.m_lowEdit, "7");
        Leave(dialog.m_lowEdit);
        EXPECT_EQ(41, dialog.m_pFilter->m_nHigh);
        EXPECT_EQ(7, dialog.m_pFilter->m_nLow);
        QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Cancel restores 3 and 11, although the dialog had written 41 and 7 into the filter, and the
    // enabled flag stays 0.
    EXPECT_FALSE(ok);
    EXPECT_EQ(3, low);
    EXPECT_EQ(11, high);
    EXPECT_EQ(0, enabled);
}

TEST_F(FIRDialogTest, LengthsOutsideTheRangeAreRefusedAndTheFilterKeepsItsOwn)
{
    auto* filter = new CFIRFilter;
    filter->m_nLow = 4;
    filter->m_nHigh = 20;
    const bool ok = Edit(filter, [&](CFIRFilterDialog& dialog) {
        // Lengths run from 0 to 500, and an empty edit is not taken as an integer at all.
        const Refusal cases[] = {
            {dialog.m_highEdit, "501", "Enter an integer between 0 and 500."},
            {dialog.m_lowEdit, "-1", "Enter an integer between 0 and 500."},
            {dialog.m_lowEdit, "", "Enter an integer."},
        };
        // Each value is refused twice, first on leaving the edit and then again by OK. Neither
        // refusal changes the filter's 4 and 20.
        for (const Refusal& c : cases) {
            ExpectRefusedOnLeaving(c);
            EXPECT_EQ(4, dialog.m_pFilter->m_nLow) << c.text;
            EXPECT_EQ(20, dialog.m_pFilter->m_nHigh) << c.text;
            ExpectRefusedByOk(c, dialog.m_okButton);
            // The refused edit gets its valid value back before the next case.
            c.edit->setText(c.edit == dialog.m_lowEdit ? "4" : "20");
        }
        // Both ends of the range pass.
        TypeInto(dialog.m_highEdit, "500");
        TypeInto(dialog.m_lowEdit, "0");
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(0, low);
    EXPECT_EQ(500, high);
}

// ---------------------------------------------------------------------------------------
// HFIR

class HFIRDialogTest : public testing::Test {
protected:
    static constexpr int kSamples = 64;
    static constexpr int kTraces = 24;

    // HFIR is opened the 32-bit way, through FilterListEditFilter32 on int samples. `start` is
    // copied into a filter the list owns, and `result` copies it back before the list goes.
    bool Edit(const CHFIRFilter& start, const std::function<void(CHFIRFilterDialog&)>& step)
    {
        CFilterManager list;
        auto* filter = new CHFIRFilter(start);
        list.Add(filter);
        const int ok = WithDialog<CHFIRFilterDialog>(
            [&] { return FilterListEditFilter32(&list, nullptr, data.data(), info, 0); }, step);
        result = *filter;
        return ok != 0;
    }

    SampleWidth width;
    MeasureInfo info = MakeInfo(kSamples, kTraces);
    std::vector<int> data = MakeData<int>(kSamples, kTraces);
    std::vector<float> in = Floats(data);
    CHFIRFilter result;
};

TEST_F(HFIRDialogTest, OkStoresTheTypedValuesAndAnotherTraceIsOnlyShown)
{
    const bool ok = Edit(CHFIRFilter(), [&](CHFIRFilterDialog& dialog) {
        // Opening through the 32-bit entry leaves g_is32bit set.
        EXPECT_EQ(1, g_is32bit);
        EXPECT_EQ("HFIR filter settings", dialog.windowTitle().toStdString());
        EXPECT_EQ((std::vector<std::string>{"Settings", "Trace select"}), GroupTitles(dialog));
        EXPECT_EQ("&Background removal", LabelOf(dialog, dialog.m_highEdit));
        EXPECT_EQ("&Lowpass", LabelOf(dialog, dialog.m_lowEdit));
        EXPECT_EQ("&Start sample", LabelOf(dialog, dialog.m_startEdit));
        EXPECT_EQ(2, CountLabels(dialog, "samples"));
        // Here the OK text has no accelerator, unlike in the other dialogs.
        EXPECT_EQ((std::vector<std::string>{"OK", "&Cancel"}), ButtonTexts(dialog));
        EXPECT_EQ("15", Text(dialog.m_highEdit));
        EXPECT_EQ("5", Text(dialog.m_lowEdit));
        // The defaults are 15, 5 and a start sample of 40.
        EXPECT_EQ("40", Text(dialog.m_startEdit));
        CHFIRFilter reference;
        // HFIR is previewed as a whole block, like delete mean trace and the grid filters, not
        // trace by trace like FIR.
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);

        // All three values are typed but only the last edit is left, and the preview reflects all
        // three.
        TypeInto(dialog.m_highEdit, "7");
        TypeInto(dialog.m_lowEdit, "3");
        TypeInto(dialog.m_startEdit, "10");
        Leave(dialog.m_startEdit);
        reference.m_nHigh = 7;
        reference.m_nLow = 3;
        reference.m_nStart = 10;
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);
        // With the input zeroed, a trace change that filtered the block again would break the
        // match below.
        std::fill(g_previewIn, g_previewIn + BlockSize(&info), 0.0f);
        dialog.m_traceSelector.OnHScroll(SB_PAGERIGHT, 0);
        EXPECT_EQ(2, dialog.m_nCurrentTrace);  // a tenth of 0 ... 23
        ExpectBlockPreview(reference, in, info, 2, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_okButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(7, result.m_nHigh);
    EXPECT_EQ(3, result.m_nLow);
    EXPECT_EQ(10, result.m_nStart);
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(HFIRDialogTest, RefusedValuesKeepTheOldOnesAndCancelKeepsTheFilter)
{
    CHFIRFilter start;
    start.m_nHigh = 9;
    start.m_nLow = 4;
    start.m_nStart = 12;
    const bool ok = Edit(start, [&](CHFIRFilterDialog& dialog) {
        // The start sample runs 0 ... 63, one less than the 64 samples, and the lengths run 0 ...
        // 500. A decimal is not taken as an integer.
        const Refusal cases[] = {
            {dialog.m_startEdit, "64", "Enter an integer between 0 and 63."},
            {dialog.m_startEdit, "-1", "Enter an integer between 0 and 63."},
            {dialog.m_highEdit, "501", "Enter an integer between 0 and 500."},
            {dialog.m_lowEdit, "2.5", "Enter an integer."},
        };
        // No refusal changes the dialog's own values of 9, 4 and 12.
        for (const Refusal& c : cases) {
            ExpectRefusedOnLeaving(c);
            EXPECT_EQ(9, dialog.m_nHigh);
            EXPECT_EQ(4, dialog.m_nLow);
            EXPECT_EQ(12, dialog.m_nStart);
            // The refused edit gets its original value back.
            c.edit->setText(c.edit == dialog.m_startEdit ? "12" : c.edit == dialog.m_highEdit ? "9" : "4");
        }
        // 63, the last sample, is accepted and previewed.
        TypeInto(dialog.m_startEdit, "63");
        Leave(dialog.m_startEdit);
        CHFIRFilter reference = start;
        reference.m_nStart = 63;
        ExpectBlockPreview(reference, in, info, 0, dialog.m_traceWindow);
        QTest::mouseClick(dialog.m_cancelButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Cancel keeps the filter's original 9, 4 and 12.
    EXPECT_FALSE(ok);
    EXPECT_EQ(9, result.m_nHigh);
    EXPECT_EQ(4, result.m_nLow);
    EXPECT_EQ(12, result.m_nStart);
}

// Without a preview block the dialogs open on the filter's values, draw nothing and
// still take them back.
TEST(SpatialDialogsWithoutData, OpenOnTheFilterAndShowNoTrace)
{
    // The test only holds while no preview info is set, the state it is about.
    ASSERT_EQ(nullptr, g_previewInfo);
    CMedianFilter median;
    median.m_nSizeIndex = 1;
    // Built directly rather than through a filter list, the grid dialog is given its filter by
    // hand before InitDialog.
    CGridFilterDialog grid(nullptr, "Median filter settings");
    grid.m_pFilter = &median;
    grid.InitDialog();
    // Index 1 is shown as 5 x 5.
    EXPECT_EQ("5 x 5", grid.m_comboGrid->currentText().toStdString());
    EXPECT_EQ(nullptr, grid.m_traceWindow.m_pSamples);
    // Without data, the trace slider spans 0 ... 999999 and the window has no samples to draw.
    EXPECT_EQ(999999, grid.m_traceSelector.m_slider->maximum());

    CHFIRFilterDialog hfir;
    hfir.InitDialog();
    EXPECT_EQ(nullptr, hfir.m_traceWindow.m_pSamples);
    // Without data, the HFIR dialog assumes 4096 samples.
    EXPECT_EQ(4096, hfir.m_nSamples);

    CFIRFilter fir;
    CFIRFilterDialog firDialog;
    firDialog.m_pFilter = &fir;
    firDialog.InitDialog();
    EXPECT_EQ("FIR filter settings", firDialog.windowTitle().toStdString());
    // The FIR dialog still takes its default title and the filter's default 15.
    EXPECT_EQ("15", Text(firDialog.m_highEdit));

    CDelMeanFilterDialog delmean;
    delmean.InitDialog();
    EXPECT_EQ("999999", Text(delmean.m_editLast));  // the whole (unknown) block
    EXPECT_EQ(nullptr, delmean.m_traceWindow.m_pSamples);
    // None of these dialogs raised a message box.
    EXPECT_TRUE(testsupport::Boxes().empty());
}

}  // namespace
