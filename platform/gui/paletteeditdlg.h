#pragma once

#include "datadlg.h"
#include "platform/core/palettedata.h"

#include <cstdint>
#include <functional>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace platform {

class PaletteStrip;

// The palette editor: the 64 colours as a strip, presets, control colours chosen with
// the colour dialog and the entries between them interpolated, and the contrast. It
// works on a copy; only OK hands a palette back, always a valid one.
class PLATFORM_API CPaletteEditDlg : public DataDialog {
    Q_OBJECT
public:
    enum Preset { kGrey, kInvertedGrey, kBlueWhiteRed, kColourRamp, kPresetCount };

    explicit CPaletteEditDlg(const PaletteData& palette, QWidget* parent = nullptr);

    // Its name as the button shows it, its colours (contrast 1.0) and its control points.
    static const char* PresetName(int preset);
    static PaletteData PresetPalette(int preset);
    static std::vector<int> PresetControls(int preset);

    // Fills every entry between two neighbouring control points by linear
    // interpolation of red, green and blue (rounded); the control entries stay.
    // `controls` is sorted and holds 0 and 63.
    static void Interpolate(std::uint32_t (&colors)[PaletteData::kColors], const std::vector<int>& controls);
    // Control points from which Interpolate gives these colours back, as few as a
    // left-to-right search finds: an edited palette reopens with the points it was
    // made from.
    static std::vector<int> FindControls(const std::uint32_t (&colors)[PaletteData::kColors]);

    // The colours take the preset's; the contrast stays.
    void ApplyPreset(int preset);
    // Entry `entry` becomes a control point of colour rgb (0x00RRGGBB); the others follow.
    void SetControlColor(int entry, std::uint32_t rgb);
    // An inner control point goes and its entries are interpolated again; the ends stay.
    void RemoveControl(int entry);
    // The colour dialog for the selected entry.
    void OnChooseColor();
    void SelectEntry(int entry);

    // The palette the dialog shows now (contrast as last exchanged).
    const PaletteData& GetPalette() const { return m_palette; }
    const std::vector<int>& GetControls() const { return m_controls; }
    int GetSelected() const { return m_nSelected; }

    PaletteStrip* Strip() const { return m_wndStrip; }
    QDoubleSpinBox* ContrastEdit() const { return m_editContrast; }
    QPushButton* PresetButton(int preset) const;

protected:
    void DoDataExchange(DataExchange& dx) override;

private:
    void Refresh();

    PaletteData m_palette;
    std::vector<int> m_controls;
    int m_nSelected = static_cast<int>(PaletteData::kZeroEntry);
    PaletteStrip* m_wndStrip = nullptr;
    QDoubleSpinBox* m_editContrast = nullptr;
    QLabel* m_labelEntry = nullptr;
    QPushButton* m_btnColor = nullptr;
    QPushButton* m_btnRemove = nullptr;
    std::vector<QPushButton*> m_presetButtons;
};

// Stands in for the modal loop in tests: gets the dialog ready to show and works it as
// the user would, ending it with its OK or Cancel (not ended: Cancel). An empty
// function removes it.
using PaletteEditorHandler = std::function<void(CPaletteEditDlg&)>;
PLATFORM_API void SetPaletteEditorResponder(PaletteEditorHandler responder);

// The palette editor, modal, on `palette`: the record changes only when the user
// presses OK. `startDir` is the program's start folder; this editor keeps no files
// there. Returns IDOK or IDCANCEL (the program does not use it).
PLATFORM_API int PalEdit(PaletteData* palette, const char* startDir);

}  // namespace platform
