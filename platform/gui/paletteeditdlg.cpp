/*
 * Edits a palette as a sorted list of control entries, with every entry between two controls
 * linearly interpolated. Presets and FindControls produce that list, and Interpolate fills the
 * colours from it. The dialog keeps its own copy of the palette, the control list and the selected
 * entry. Every edit ends in Refresh, which pushes all three to the strip and updates the label and
 * the Remove button. The contrast moves only through data exchange, and PalEdit copies the palette
 * back only on OK.
 */
#include "paletteeditdlg.h"

#include "colordlg.h"
#include "palettestrip.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Index of the last entry; the entries run from 0 to kLast.
constexpr int kLast = static_cast<int>(PaletteData::kColors) - 1;

struct PresetPoint {
    int entry;
    std::uint32_t rgb;
};

// Zero samples take entry 32, so the bipolar palettes have their neutral colour there.
const std::vector<PresetPoint>& PresetPoints(int preset)
{
    // Each list starts at 0 and ends at kLast in ascending order, the form Interpolate and the
    // dialog's binary searches need.
    static const std::vector<PresetPoint> points[CPaletteEditDlg::kPresetCount] = {
        {{0, 0x000000}, {kLast, 0xFCFCFC}},
        {{0, 0xFCFCFC}, {kLast, 0x000000}},
        {{0, 0x0000FF}, {32, 0xFFFFFF}, {kLast, 0xFF0000}},
        {{0, 0x00008F}, {8, 0x0000FF}, {24, 0x00FFFF}, {40, 0xFFFF00}, {56, 0xFF0000}, {kLast, 0x800000}},
    };
    // An out-of-range preset clamps to the nearest one: -1 gives Grey, and 9 gives Colour ramp.
    return points[std::clamp(preset, 0, static_cast<int>(CPaletteEditDlg::kPresetCount) - 1)];
}

std::uint32_t Channel(std::uint32_t rgb, int shift)
{
    return (rgb >> shift) & 0xFF;
}

// Entry i between control points a and b, rounded to the nearest value.
std::uint32_t Between(std::uint32_t ca, std::uint32_t cb, int a, int b, int i)
{
    std::uint32_t rgb = 0;
    // Callers pass b > a, so span is never zero.
    const auto span = static_cast<std::uint32_t>(b - a);
    for (const int shift : {16, 8, 0}) {
        // Weights each end by its distance to the other, and adding span/2 rounds half up.
        // Example: a=0 (channel 0), b=32 (channel 255), i=16 gives (0*16 + 255*16 + 16) / 32 =
        // 4096 / 32 = 128.
        const std::uint32_t v =
            (Channel(ca, shift) * static_cast<std::uint32_t>(b - i) + Channel(cb, shift) * static_cast<std::uint32_t>(i - a) +
             span / 2) /
            span;
        rgb |= v << shift;
    }
    return rgb;
}

// True when every inner entry equals its interpolated value, so the two ends can stand for the
// segment. Neighbouring entries (b == a+1) have nothing between them and always pass.
bool SegmentReproduces(const std::uint32_t (&colors)[PaletteData::kColors], int a, int b)
{
    for (int i = a + 1; i < b; ++i)
        if (Between(colors[a], colors[b], a, b, i) != colors[i])
            return false;
    return true;
}

QString RgbText(std::uint32_t rgb)
{
    // Six upper-case hex digits, zero-padded: 0x00FF80 gives "#00FF80".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

PaletteEditorHandler& Responder()
{
    static PaletteEditorHandler responder;
    return responder;
}

}  // namespace

const char* CPaletteEditDlg::PresetName(int preset)
{
    static const char* const names[kPresetCount] = {"Grey", "Inverted grey", "Blue-white-red", "Colour ramp"};
    return names[std::clamp(preset, 0, static_cast<int>(kPresetCount) - 1)];
}

std::vector<int> CPaletteEditDlg::PresetControls(int preset)
{
    std::vector<int> controls;
    for (const PresetPoint& p : PresetPoints(preset))
        controls.push_back(p.entry);
    return controls;
}

// Control colours are placed first, then the rest are interpolated from them; the other fields
// keep PaletteData's defaults, and the contrast is set to 1.0.
PaletteData CPaletteEditDlg::PresetPalette(int preset)
{
    PaletteData palette;
    for (const PresetPoint& p : PresetPoints(preset))
        palette.colors[p.entry] = p.rgb;
    Interpolate(palette.colors, PresetControls(preset));
    palette.contrast = 1.0f;
    return palette;
}

void CPaletteEditDlg::Interpolate(std::uint32_t (&colors)[PaletteData::kColors], const std::vector<int>& controls)
{
    // A pair out of range or not ascending is skipped, and its entries keep their colours.
    for (std::size_t k = 0; k + 1 < controls.size(); ++k) {
        const int a = controls[k];
        const int b = controls[k + 1];
        if (a < 0 || b > kLast || b <= a)
            continue;
        for (int i = a + 1; i < b; ++i)
            colors[i] = Between(colors[a], colors[b], a, b, i);
    }
}

std::vector<int> CPaletteEditDlg::FindControls(const std::uint32_t (&colors)[PaletteData::kColors])
{
    // Greedy search: from each control it takes the farthest entry whose segment still reproduces.
    // It falls back to a+1, which always reproduces, so the loop ends. The result always begins
    // with 0 and ends with kLast, though it may hold fewer points than the colours were built
    // from.
    std::vector<int> controls{0};
    int a = 0;
    while (a < kLast) {
        int b = kLast;
        while (b > a + 1 && !SegmentReproduces(colors, a, b))
            --b;
        controls.push_back(b);
        a = b;
    }
    return controls;
}

CPaletteEditDlg::CPaletteEditDlg(const PaletteData& palette, QWidget* parent) : DataDialog(parent), m_palette(palette)
{
    setWindowTitle(QStringLiteral("Palette"));
    // Colours are 0x00RRGGBB; whatever stands in the top byte is not a colour.
    for (std::uint32_t& c : m_palette.colors)
        c &= 0xFFFFFFu;
    m_palette.contrast = PaletteData::ValidContrast(m_palette.contrast);
    // The palette stores no control points, so they are recovered from the colours.
    m_controls = FindControls(m_palette.colors);

    auto* layout = new QVBoxLayout(this);
    m_wndStrip = new PaletteStrip(this);
    layout->addWidget(m_wndStrip);

    auto* entryRow = new QHBoxLayout;
    m_labelEntry = new QLabel(this);
    // Sized for the widest text the label shows, so the row does not shift as the selection moves.
    m_labelEntry->setMinimumWidth(m_labelEntry->fontMetrics().horizontalAdvance(QStringLiteral("Entry 63: #FFFFFF (control)")));
    m_btnColor = new QPushButton(QStringLiteral("&Colour..."), this);
    m_btnRemove = new QPushButton(QStringLiteral("&Remove point"), this);
    entryRow->addWidget(m_labelEntry);
    entryRow->addStretch();
    entryRow->addWidget(m_btnColor);
    entryRow->addWidget(m_btnRemove);
    layout->addLayout(entryRow);

    auto* hint = new QLabel(QStringLiteral("Click an entry to select it; double-click it or press Colour... to set its "
                                           "colour. The entries between the control points (marked below the strip) "
                                           "are interpolated. Entry 32 is the colour of zero samples."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* presets = new QGroupBox(QStringLiteral("Presets"), this);
    auto* presetRow = new QHBoxLayout(presets);
    for (int p = 0; p < kPresetCount; ++p) {
        auto* button = new QPushButton(QString::fromUtf8(PresetName(p)), presets);
        // Not auto-default, so Return is not taken by a preset button and goes to OK instead.
        button->setAutoDefault(false);
        presetRow->addWidget(button);
        m_presetButtons.push_back(button);
        connect(button, &QPushButton::clicked, this, [this, p] { ApplyPreset(p); });
    }
    layout->addWidget(presets);

    auto* contrastRow = new QHBoxLayout;
    auto* contrastLabel = new QLabel(QStringLiteral("C&ontrast:"), this);
    m_editContrast = new QDoubleSpinBox(this);
    m_editContrast->setRange(0.0, PaletteData::kMaxContrast);
    m_editContrast->setDecimals(2);
    m_editContrast->setSingleStep(1.0);
    contrastLabel->setBuddy(m_editContrast);
    contrastRow->addWidget(contrastLabel);
    contrastRow->addWidget(m_editContrast);
    contrastRow->addStretch();
    layout->addLayout(contrastRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPaletteEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPaletteEditDlg::reject);
    m_btnColor->setAutoDefault(false);
    m_btnRemove->setAutoDefault(false);

    connect(m_wndStrip, &PaletteStrip::entryClicked, this, &CPaletteEditDlg::SelectEntry);
    // Selects before opening the colour dialog, so the dialog edits the entry that was clicked.
    connect(m_wndStrip, &PaletteStrip::entryDoubleClicked, this, [this](int entry) {
        SelectEntry(entry);
        OnChooseColor();
    });
    connect(m_btnColor, &QPushButton::clicked, this, &CPaletteEditDlg::OnChooseColor);
    // RemoveControl ignores the end entries and entries that are not controls.
    connect(m_btnRemove, &QPushButton::clicked, this, [this] { RemoveControl(m_nSelected); });
    Refresh();
}

QPushButton* CPaletteEditDlg::PresetButton(int preset) const
{
    return preset >= 0 && preset < static_cast<int>(m_presetButtons.size()) ? m_presetButtons[static_cast<std::size_t>(preset)]
                                                                            : nullptr;
}

void CPaletteEditDlg::ApplyPreset(int preset)
{
    const PaletteData chosen = PresetPalette(preset);
    // Only the colours are copied, so the contrast the user set is kept.
    std::copy(std::begin(chosen.colors), std::end(chosen.colors), std::begin(m_palette.colors));
    m_controls = PresetControls(preset);
    Refresh();
}

void CPaletteEditDlg::SetControlColor(int entry, std::uint32_t rgb)
{
    if (entry < 0 || entry > kLast)
        return;
    m_palette.colors[entry] = rgb & 0xFFFFFFu;
    // Inserts at the upper bound only when the entry is missing, which keeps m_controls sorted and
    // free of duplicates. Choosing a colour for an existing control only changes that colour.
    if (!std::binary_search(m_controls.begin(), m_controls.end(), entry))
        m_controls.insert(std::upper_bound(m_controls.begin(), m_controls.end(), entry), entry);
    Interpolate(m_palette.colors, m_controls);
    Refresh();
}

void CPaletteEditDlg::RemoveControl(int entry)
{
    // Entries 0 and kLast always stay controls, so Interpolate keeps both ends to fill from.
    if (entry <= 0 || entry >= kLast)
        return;
    const auto it = std::find(m_controls.begin(), m_controls.end(), entry);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    Interpolate(m_palette.colors, m_controls);
    Refresh();
}

void CPaletteEditDlg::OnChooseColor()
{
    const std::uint32_t rgb = m_palette.colors[m_nSelected];
    QColor chosen;
    // Cancelling the colour dialog changes nothing. QRgb carries alpha in its top byte, which the
    // mask drops.
    if (RunColorDialog(QColor::fromRgb(static_cast<QRgb>(rgb)), static_cast<QWidget*>(this), chosen))
        SetControlColor(m_nSelected, static_cast<std::uint32_t>(chosen.rgb()) & 0xFFFFFFu);
}

void CPaletteEditDlg::SelectEntry(int entry)
{
    m_nSelected = std::clamp(entry, 0, kLast);
    Refresh();
}

void CPaletteEditDlg::Refresh()
{
    m_wndStrip->SetColors(m_palette.colors);
    m_wndStrip->SetControls(m_controls);
    m_wndStrip->SetSelected(m_nSelected);
    // binary_search relies on m_controls staying sorted.
    const bool control = std::binary_search(m_controls.begin(), m_controls.end(), m_nSelected);
    m_labelEntry->setText(QStringLiteral("Entry %1: %2%3")
                              .arg(m_nSelected)
                              .arg(RgbText(m_palette.colors[m_nSelected]))
                              .arg(control ? QStringLiteral(" (control)") : QString()));
    // Only inner control points can be removed.
    m_btnRemove->setEnabled(control && m_nSelected > 0 && m_nSelected < kLast);
}

void CPaletteEditDlg::DoDataExchange(DataExchange& dx)
{
    // Loading shows the dialog's contrast in the spin box; saving reads the spin box back.
    if (!dx.IsSaving()) {
        m_editContrast->setValue(m_palette.contrast);
        return;
    }
    // Zero would blank the radargrams; the spin box cannot go below it or above the top.
    m_palette.contrast =
        std::min(PaletteData::ValidContrast(static_cast<float>(m_editContrast->value())), PaletteData::kMaxContrast);
}

void SetPaletteEditorResponder(PaletteEditorHandler responder)
{
    Responder() = std::move(responder);
}

int PalEdit(PaletteData* palette, const char*)
{
    // A null record gives IDCANCEL without showing the dialog.
    if (!palette)
        return IDCANCEL;
    CPaletteEditDlg dlg(*palette, QApplication::activeWindow());
    const int result = RunDialog(dlg, Responder());
    // Any result other than IDOK leaves *palette as it was.
    if (result == IDOK)
        *palette = dlg.GetPalette();
    return result;
}

}  // namespace platform
