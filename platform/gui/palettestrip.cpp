/*
 * Draws a palette as cells whose edges are derived from the widget's width, with triangles under
 * the control entries and an outline around the selected one. Painting and hit testing both use
 * CellRect, so a click always lands on the cell that is drawn there. The setters only store a copy
 * and repaint. Mouse and key input also emit entryClicked or entryDoubleClicked for the owner to
 * act on.
 */
#include "palettestrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr int kMargin = 4;
constexpr int kMarkHeight = 7;  // room for the control-point marks below the cells
constexpr int kCellHeight = 40;

QColor FromRgb(std::uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

PaletteStrip::PaletteStrip(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaletteStrip::SetColors(const std::uint32_t (&colors)[PaletteData::kColors])
{
    std::memcpy(m_colors, colors, sizeof m_colors);
    update();
}

void PaletteStrip::SetControls(const std::vector<int>& controls)
{
    m_controls = controls;
    update();
}

void PaletteStrip::SetSelected(int entry)
{
    m_nSelected = std::clamp(entry, 0, static_cast<int>(PaletteData::kColors) - 1);
    update();
}

QSize PaletteStrip::sizeHint() const
{
    // Preferred width gives each of the 64 cells 8 pixels and the minimum 4, plus the margins on
    // both sides.
    return QSize(64 * 8 + 2 * kMargin, kCellHeight + kMarkHeight + 2 * kMargin);
}

QSize PaletteStrip::minimumSizeHint() const
{
    return QSize(64 * 4 + 2 * kMargin, kCellHeight + kMarkHeight + 2 * kMargin);
}

QRect PaletteStrip::CellRect(int entry) const
{
    // Cells share the width; the left edges are spread so that no pixel is left over.
    const int inner = std::max(width() - 2 * kMargin, static_cast<int>(PaletteData::kColors));
    const int n = static_cast<int>(PaletteData::kColors);
    const int left = kMargin + entry * inner / n;
    const int right = kMargin + (entry + 1) * inner / n;
    return QRect(left, kMargin, right - left, kCellHeight);
}

int PaletteStrip::EntryAt(QPoint point) const
{
    // The band under the cells counts too, so clicking a control mark selects its entry.
    if (point.y() < kMargin || point.y() >= kMargin + kCellHeight + kMarkHeight)
        return -1;
    for (int i = 0; i < static_cast<int>(PaletteData::kColors); ++i) {
        const QRect cell = CellRect(i);
        // right() is left + width - 1, so a point on a shared edge belongs to only one cell.
        if (point.x() >= cell.left() && point.x() <= cell.right())
            return i;
    }
    return -1;
}

void PaletteStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    for (int i = 0; i < static_cast<int>(PaletteData::kColors); ++i)
        painter.fillRect(CellRect(i), FromRgb(m_colors[i]));
    painter.setPen(palette().windowText().color());
    painter.setBrush(palette().windowText());
    for (const int c : m_controls) {
        const QRect cell = CellRect(c);
        const int x = cell.center().x();
        // Each mark starts 2 pixels below its cell and ends within the kMarkHeight band.
        const int y = cell.bottom() + 2;
        painter.drawPolygon(QPolygon({QPoint(x, y), QPoint(x - 3, y + kMarkHeight - 2), QPoint(x + 3, y + kMarkHeight - 2)}));
    }
    // The selected entry: a black and white outline, visible on any colour.
    const QRect cell = CellRect(m_nSelected).adjusted(-1, -1, 0, 0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(cell);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(cell.adjusted(1, 1, -1, -1));
}

void PaletteStrip::mousePressEvent(QMouseEvent* event)
{
    const int entry = EntryAt(event->position().toPoint());
    // Only the left button selects; other buttons pass straight to the base handler.
    if (entry >= 0 && event->button() == Qt::LeftButton) {
        SetSelected(entry);
        emit entryClicked(entry);
    }
    QWidget::mousePressEvent(event);
}

void PaletteStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int entry = EntryAt(event->position().toPoint());
    if (entry >= 0 && event->button() == Qt::LeftButton)
        emit entryDoubleClicked(entry);
    QWidget::mouseDoubleClickEvent(event);
}

void PaletteStrip::keyPressEvent(QKeyEvent* event)
{
    const int last = static_cast<int>(PaletteData::kColors) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Stops at the ends and emits entryClicked, so the owner follows as it would after a mouse
        // click.
        const int entry = std::clamp(m_nSelected + (event->key() == Qt::Key_Left ? -1 : 1), 0, last);
        SetSelected(entry);
        emit entryClicked(entry);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Return, Enter and Space act as a double click on the selected entry.
        emit entryDoubleClicked(m_nSelected);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

}  // namespace platform
