#pragma once

#include "platform/core/palettedata.h"
#include "platform/core/platformapi.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace platform {

// The 64 colours of a palette side by side, the control points marked below them and
// the selected entry outlined. A click selects an entry, a double click asks for its
// colour.
class PLATFORM_API PaletteStrip : public QWidget {
    Q_OBJECT
public:
    explicit PaletteStrip(QWidget* parent = nullptr);

    void SetColors(const std::uint32_t (&colors)[PaletteData::kColors]);
    void SetControls(const std::vector<int>& controls);
    void SetSelected(int entry);
    int Selected() const { return m_nSelected; }

    // The entry shown at a point of the widget, or -1.
    int EntryAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void entryClicked(int entry);
    void entryDoubleClicked(int entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Left and Right move the selection; Return or Space asks for the colour.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect CellRect(int entry) const;

    std::uint32_t m_colors[PaletteData::kColors] = {};
    std::vector<int> m_controls;
    int m_nSelected = 0;
};

}  // namespace platform
