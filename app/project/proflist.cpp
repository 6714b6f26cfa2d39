/*
 * A list widget that runs its own drag of rows. A left press remembers the row, and a move past
 * the start-drag distance begins the drag. Later moves update an insertion row that paintEvent
 * draws as a line, and the release drops the row. The start and the drop are sent to the owner as
 * messages carrying packed screen points; with no owner the list reorders its own items. Escape
 * cancels a drag.
 */
#include "app/project/proflist.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstdint>

platform::WPARAM PackPoint(const QPoint& point)
{
    // Each coordinate is cut to 16 bits. For example, (-5, 300) packs to 0x012CFFFB, and
    // UnpackPoint turns it back into (-5, 300). Only values from -32768 to 32767 come back
    // unchanged.
    const auto x = static_cast<std::uint16_t>(point.x());
    const auto y = static_cast<std::uint16_t>(point.y());
    return static_cast<platform::WPARAM>(x) | (static_cast<platform::WPARAM>(y) << 16);
}

QPoint UnpackPoint(platform::WPARAM packed)
{
    // Each half is signed: screens left of or above the primary one have negative points.
    const auto x = static_cast<std::int16_t>(static_cast<std::uint16_t>(packed & 0xFFFF));
    const auto y = static_cast<std::int16_t>(static_cast<std::uint16_t>((packed >> 16) & 0xFFFF));
    return QPoint(x, y);
}

CProfList::CProfList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);  // the list runs its own drag, see the mouse handlers
}

CProfList::~CProfList() = default;

void CProfList::SetOwner(platform::MessageTarget* owner, int controlId)
{
    m_pOwner = owner;
    m_nControlId = controlId;
}

int CProfList::ItemFromPoint(const QPoint& clientPoint) const
{
    const QModelIndex index = indexAt(clientPoint);
    if (index.isValid())
        return index.row();
    // An empty list, or a point outside the viewport, gives -1.
    if (count() == 0 || !viewport()->rect().contains(clientPoint))
        return -1;
    const QRect last = visualItemRect(item(count() - 1));
    // A point at or below the last row's bottom gives count(). With 5 rows this is 5, which
    // Dropped treats as "after the last row".
    return clientPoint.y() >= last.bottom() ? count() : -1;
}

int CProfList::InsertionRow(const QPoint& screenPoint) const
{
    // The drag point is in screen coordinates and may lie over another window, so it is mapped
    // into the viewport and checked.
    const QPoint client = viewport()->mapFromGlobal(screenPoint);
    if (!viewport()->rect().contains(client))
        return -1;
    return ItemFromPoint(client);
}

bool CProfList::BeginDrag(const QPoint& screenPoint)
{
    // The owner hears of the drag before the insertion row is computed. This version always
    // accepts the drag.
    platform::SendMessage(m_pOwner, UM_PROFILE_DRAG_BEGIN, PackPoint(screenPoint),
                          static_cast<platform::LPARAM>(m_nControlId));
    m_nInsertRow = InsertionRow(screenPoint);
    viewport()->update();
    return true;
}

void CProfList::Dragging(const QPoint& screenPoint)
{
    const int row = InsertionRow(screenPoint);
    if (row != m_nInsertRow) {
        m_nInsertRow = row;
        viewport()->update();
    }
}

void CProfList::Dropped(int sourceIndex, const QPoint& screenPoint)
{
    // The mark is cleared first, so it disappears on every path out of the drop.
    m_nInsertRow = -1;
    viewport()->update();
    if (sourceIndex < 0)
        return;
    if (m_pOwner) {
        // The control id fills the low 16 bits and the row the high 16 bits. For example, id 1001
        // (0x3E9) and row 3 give 0x000303E9.
        const auto lParam = static_cast<platform::LPARAM>((static_cast<std::uint32_t>(m_nControlId) & 0xFFFF) |
                                                          (static_cast<std::uint32_t>(sourceIndex & 0xFFFF) << 16));
        platform::SendMessage(m_pOwner, UM_PROFILE_DROPPED, PackPoint(screenPoint), lParam);
        return;
    }
    // Without an owner the list is the only order there is: move the row.
    int target = InsertionRow(screenPoint);
    if (target < 0 || sourceIndex >= count())
        return;
    // Taking the source out shifts the later rows up by one. With rows A B C D E, dropping B (1)
    // before E (4) takes B out, inserts it at 3 and gives A C D B E. Dropping it at the end (5)
    // inserts it at 4 and appends it.
    if (sourceIndex < target)
        --target;
    QListWidgetItem* moved = takeItem(sourceIndex);
    insertItem(target, moved);
    setCurrentRow(target);
}

void CProfList::CancelDrag()
{
    m_bDragging = false;
    m_nPressRow = -1;
    m_nInsertRow = -1;
    viewport()->update();
}

void CProfList::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so a press still selects its row as usual.
    QListWidget::mousePressEvent(event);
    m_nPressRow = -1;
    m_bDragging = false;
    if (event->button() == Qt::LeftButton) {
        m_nPressRow = ItemFromPoint(event->position().toPoint());
        // A press below the last row gives count(), which is no row that could be dragged.
        if (m_nPressRow >= count())
            m_nPressRow = -1;
        m_pressPoint = event->position().toPoint();
    }
}

void CProfList::mouseMoveEvent(QMouseEvent* event)
{
    // With no row held, the move is the list's normal behaviour.
    if (m_nPressRow < 0) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // While a row is held the selection stays where the press put it.
    const QPoint screen = viewport()->mapToGlobal(event->position().toPoint());
    if (!m_bDragging) {
        if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            return;
        // The drag begins at the press point, not the current one, so the owner learns where it
        // started.
        m_bDragging = BeginDrag(viewport()->mapToGlobal(m_pressPoint));
        if (!m_bDragging) {
            m_nPressRow = -1;
            return;
        }
    }
    Dragging(screen);
}

void CProfList::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release during a drag drops. The state is cleared before Dropped, so anything
    // Dropped triggers sees no drag in progress.
    const bool dropped = m_bDragging && event->button() == Qt::LeftButton;
    const int source = m_nPressRow;
    m_bDragging = false;
    m_nPressRow = -1;
    if (dropped) {
        Dropped(source, viewport()->mapToGlobal(event->position().toPoint()));
        return;
    }
    // A release that drops is kept from the base handler; any other release goes to it.
    QListWidget::mouseReleaseEvent(event);
}

void CProfList::keyPressEvent(QKeyEvent* event)
{
    if (m_bDragging && event->key() == Qt::Key_Escape) {
        CancelDrag();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CProfList::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (!m_bDragging || m_nInsertRow < 0 || count() == 0)
        return;
    // The insertion mark: a line above the row the dragged one will stand before.
    const int y = m_nInsertRow < count() ? visualItemRect(item(m_nInsertRow)).top()
                                         : visualItemRect(item(count() - 1)).bottom() + 1;
    // At the row count the line sits one pixel below the last row. It spans the viewport with 2
    // pixels left free at the left and about 3 at the right, 2 pixels thick in the text colour.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    painter.drawLine(2, y, viewport()->width() - 3, y);
}
