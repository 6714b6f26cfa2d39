// The palette editor: presets, control colours with interpolation between them, the
// contrast, and a record that changes only on OK and is always valid.

#include "platform/core/palettedata.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/paletteeditdlg.h"
#include "platform/gui/palettestrip.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using platform::CPaletteEditDlg;

std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// The dialog's own OK and Cancel buttons.
void Press(CPaletteEditDlg& dlg, QDialogButtonBox::StandardButton which)
{
    dlg.findChild<QDialogButtonBox*>()->button(which)->click();
}

class PaletteEditTest : public testing::Test {
protected:
    void TearDown() override
    {
        platform::SetPaletteEditorResponder({});
        platform::SetColorDialogResponder({});
    }
};

TEST(PaletteData, ZeroNegativeOrNonFiniteContrastFallsBackToOne)
{
    for (const float c : {0.0f, -3.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(1.0f, PaletteData::ValidContrast(c)) << c;
    EXPECT_EQ(0.25f, PaletteData::ValidContrast(0.25f));
    EXPECT_EQ(1.0f, PaletteData().contrast);
    EXPECT_EQ(Rgb(128, 128, 128), PaletteData().colors[PaletteData::kZeroEntry]);
}

TEST_F(PaletteEditTest, PresetsAreWhatGprUsersExpect)
{
    struct Case {
        int preset;
        const char* name;
        std::uint32_t first, zero, last;
    };
    const Case cases[] = {
        {CPaletteEditDlg::kGrey, "Grey", 0x000000, Rgb(128, 128, 128), 0xFCFCFC},
        {CPaletteEditDlg::kInvertedGrey, "Inverted grey", 0xFCFCFC, Rgb(124, 124, 124), 0x000000},
        {CPaletteEditDlg::kBlueWhiteRed, "Blue-white-red", 0x0000FF, 0xFFFFFF, 0xFF0000},
        {CPaletteEditDlg::kColourRamp, "Colour ramp", 0x00008F, 0x80FF80, 0x800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, CPaletteEditDlg::PresetName(c.preset));
        const PaletteData p = CPaletteEditDlg::PresetPalette(c.preset);
        EXPECT_EQ(c.first, p.colors[0]);
        EXPECT_EQ(c.zero, p.colors[32]);
        EXPECT_EQ(c.last, p.colors[63]);
        EXPECT_EQ(1.0f, p.contrast);
        // A preset reopens with the control points it was made from.
        EXPECT_EQ(CPaletteEditDlg::PresetControls(c.preset), CPaletteEditDlg::FindControls(p.colors));
    }
    // The grey preset is the program's default palette, entry for entry.
    EXPECT_TRUE(CPaletteEditDlg::PresetPalette(CPaletteEditDlg::kGrey) == PaletteData());
    // Blue-white-red is bipolar: half way to white at 16, 16/31 of the way to red at 48.
    const PaletteData bipolar = CPaletteEditDlg::PresetPalette(CPaletteEditDlg::kBlueWhiteRed);
    EXPECT_EQ(Rgb(128, 128, 255), bipolar.colors[16]);
    EXPECT_EQ(Rgb(255, 123, 123), bipolar.colors[48]);
}

TEST_F(PaletteEditTest, ControlColoursAreInterpolatedAndCanBeRemoved)
{
    CPaletteEditDlg dlg(PaletteData{});
    EXPECT_EQ((std::vector<int>{0, 63}), dlg.GetControls());
    // Entry 20 set to red: 0..20 run from black to red, 20..63 from red to the old end.
    dlg.SetControlColor(20, 0xFF0000);
    EXPECT_EQ((std::vector<int>{0, 20, 63}), dlg.GetControls());
    const PaletteData& p = dlg.GetPalette();
    EXPECT_EQ(0xFF0000u, p.colors[20]);
    EXPECT_EQ(Rgb(128, 0, 0), p.colors[10]);                         // 255 * 10 / 20, rounded
    EXPECT_EQ(Rgb(255, 6, 6), p.colors[21]);                         // first step towards 0xFCFCFC
    EXPECT_EQ(0xFCFCFCu, p.colors[63]);
    // The ends stay; an inner point goes and the grey ramp comes back.
    dlg.RemoveControl(0);
    dlg.RemoveControl(63);
    EXPECT_EQ((std::vector<int>{0, 20, 63}), dlg.GetControls());
    dlg.RemoveControl(20);
    EXPECT_TRUE(dlg.GetPalette() == PaletteData());
    // A colour outside 0x00RRGGBB keeps only its colour bytes.
    dlg.SetControlColor(5, 0xAB123456);
    EXPECT_EQ(0x123456u, dlg.GetPalette().colors[5]);
}

TEST_F(PaletteEditTest, TheColourDialogSetsTheSelectedEntryAndCancelKeepsIt)
{
    CPaletteEditDlg dlg(PaletteData{});
    std::vector<QColor> asked;
    std::optional<QColor> answer = QColor(0, 200, 0);
    platform::SetColorDialogResponder([&](const QColor& initial) {
        asked.push_back(initial);
        return answer;
    });
    // A click on the strip selects the entry under it; a double click opens the dialog.
    platform::PaletteStrip* strip = dlg.Strip();
    strip->resize(strip->sizeHint());
    int x = 0;
    while (strip->EntryAt(QPoint(x, 10)) != 40)
        ++x;
    QTest::mouseDClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    EXPECT_EQ(40, dlg.GetSelected());
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(QColor(160, 160, 160), asked[0]);  // the entry's colour to start from
    EXPECT_EQ(Rgb(0, 200, 0), dlg.GetPalette().colors[40]);
    EXPECT_EQ((std::vector<int>{0, 40, 63}), dlg.GetControls());

    answer.reset();
    dlg.SelectEntry(50);
    dlg.OnChooseColor();
    EXPECT_EQ(2u, asked.size());
    EXPECT_EQ((std::vector<int>{0, 40, 63}), dlg.GetControls());
}

TEST_F(PaletteEditTest, CancelLeavesTheRecordAndOkHandsBackAValidPalette)
{
    PaletteData record;
    record.colors[7] = 0xFF123456;  // a stray top byte
    record.contrast = 12.5f;
    const PaletteData before = record;

    platform::SetPaletteEditorResponder([](CPaletteEditDlg& dlg) {
        dlg.PresetButton(CPaletteEditDlg::kBlueWhiteRed)->click();
        dlg.ContrastEdit()->setValue(30.0);
        Press(dlg, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(platform::IDCANCEL, platform::PalEdit(&record, "/start"));
    EXPECT_TRUE(record == before);

    // The responder that ends nothing counts as Cancel too.
    platform::SetPaletteEditorResponder([](CPaletteEditDlg& dlg) { dlg.ApplyPreset(CPaletteEditDlg::kGrey); });
    EXPECT_EQ(platform::IDCANCEL, platform::PalEdit(&record, "/start"));
    EXPECT_TRUE(record == before);

    platform::SetPaletteEditorResponder([](CPaletteEditDlg& dlg) {
        EXPECT_EQ(12.5, dlg.ContrastEdit()->value());
        dlg.PresetButton(CPaletteEditDlg::kBlueWhiteRed)->click();
        dlg.ContrastEdit()->setValue(30.0);
        Press(dlg, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(platform::IDOK, platform::PalEdit(&record, "/start"));
    PaletteData expected = CPaletteEditDlg::PresetPalette(CPaletteEditDlg::kBlueWhiteRed);
    expected.contrast = 30.0f;
    EXPECT_TRUE(record == expected);

    // A contrast of 0 would blank the radargrams: OK leaves 1.0. The stray byte is gone.
    record = before;
    platform::SetPaletteEditorResponder([](CPaletteEditDlg& dlg) {
        dlg.ContrastEdit()->setValue(0.0);
        Press(dlg, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(platform::IDOK, platform::PalEdit(&record, "/start"));
    EXPECT_EQ(1.0f, record.contrast);
    EXPECT_EQ(0x123456u, record.colors[7]);
    EXPECT_EQ(before.colors[8], record.colors[8]);

    EXPECT_EQ(platform::IDCANCEL, platform::PalEdit(nullptr, "/start"));
}

TEST_F(PaletteEditTest, ARecordWithAnUnusableContrastOpensWithOne)
{
    PaletteData record;
    record.contrast = std::numeric_limits<float>::quiet_NaN();
    CPaletteEditDlg dlg(record);
    dlg.InitDialog();
    EXPECT_EQ(1.0, dlg.ContrastEdit()->value());
}

}  // namespace
