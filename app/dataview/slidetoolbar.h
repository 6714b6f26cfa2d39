#pragma once

#include <QToolBar>

#include <array>
#include <map>
#include <string>

class CQuarvisDoc;
class QAction;
class QSlider;

// Toolbar 146 of the data view's frame: the seven marker tools, the filter switch, the
// hyperbola tool, the channel button and the contrast slider. The buttons carry the
// command ids; the frame routes them to the view and the document. The slider writes
// the palette's contrast and has every view redrawn while it is dragged, and shows the
// contrast in effect whoever set it.
class CSlideToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kSliderWidth = 240;  // the separator that holds the slider
    static constexpr int kSliderMinWidth = 100;  // what it keeps on a narrow frame
    static constexpr int kContrastMin = 1;
    static constexpr int kContrastMax = 80;
    static constexpr int kContrastStep = 3;  // ticks and page

    static const std::array<int, 7>& MarkerToolIds();

    CSlideToolBar(CQuarvisDoc& doc, QWidget* parent = nullptr);

    // The buttons and images of toolbar 146 and the slider in place of button 32800.
    bool LoadToolBar();
    QAction* GetAction(int id) const;
    // Button 1121 shows channel 0 or 1 (the first or the second).
    void SetChannelImage(int channel);
    // The tooltip of a button: a marker tool's is the name of its marker type (empty
    // when the type has none), the others the part of their prompt after the line break.
    std::string OnToolTipText(int id) const;
    // The slider moved: contrast := its position, every view redrawn.
    void OnHScroll();
    // The slider shows the palette's contrast (truncated, inside its range); the contrast
    // stays as it is.
    void ShowContrast();

    QSlider* m_wndSlider = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddButton(int id, const char* image);

    CQuarvisDoc* m_pDoc;
    std::map<int, QAction*> m_actions;
    bool m_bSettingSlider = false;
};
