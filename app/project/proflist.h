#pragma once

#include "platform/core/messagetarget.h"

#include <QListWidget>
#include <QPoint>

#include <cstdint>

// Sent by a CProfList to its owner when a drag of a row begins: wParam the point (screen
// coordinates, PackPoint), lParam the list's control id.
inline constexpr std::uint32_t UM_PROFILE_DRAG_BEGIN = 0x40A;
// Sent when a dragged row is dropped: wParam the point (PackPoint), lParam the control id
// in the low and the dragged row in the high 16 bits.
inline constexpr std::uint32_t UM_PROFILE_DROPPED = 0x40B;

// x in the low, y in the high 16 bits, as window messages carry points.
platform::WPARAM PackPoint(const QPoint& point);
QPoint UnpackPoint(platform::WPARAM packed);

// The Project Manager's profile list: rows are dragged with the mouse, and the owner is
// told where a drag began and where the row was dropped. With an owner the list does not
// move the row itself; the owner refills it from the project, so the two never differ.
class CProfList : public QListWidget {
    Q_OBJECT
public:
    explicit CProfList(QWidget* parent = nullptr);
    ~CProfList() override;

    // Where the drag messages go, and the id they name.
    void SetOwner(platform::MessageTarget* owner, int controlId);
    int GetDlgCtrlID() const { return m_nControlId; }

    // The row under a point of the list's client area; the row count below the last row
    // (a drop there moves to the end); -1 elsewhere.
    int ItemFromPoint(const QPoint& clientPoint) const;
    // The row before which a drop at this screen point inserts, -1 outside the list.
    int InsertionRow(const QPoint& screenPoint) const;

    // A drag of the row under `screenPoint` begins; false refuses it.
    virtual bool BeginDrag(const QPoint& screenPoint);
    // The pointer moved while dragging: the insertion mark follows it.
    virtual void Dragging(const QPoint& screenPoint);
    // The row `sourceIndex` was dropped at `screenPoint`.
    virtual void Dropped(int sourceIndex, const QPoint& screenPoint);
    // The drag ended without a drop.
    virtual void CancelDrag();

    bool IsDragging() const { return m_bDragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    platform::MessageTarget* m_pOwner = nullptr;
    int m_nControlId = 0;
    int m_nPressRow = -1;
    QPoint m_pressPoint;
    bool m_bDragging = false;
    int m_nInsertRow = -1;  // where the insertion mark is drawn, -1 for none
};
