#include "app/shell/wallframe.h"

#include <QEvent>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>

CWallFrame::CWallFrame(QMdiArea* client) : QObject(client), m_pViewport(client->viewport())
{
    m_bitmap.load(QStringLiteral(":/pictures/background.png"));
    // The viewport is kept: the area is half gone while its children still send events.
    m_pViewport->installEventFilter(this);
}

bool CWallFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pViewport && event->type() == QEvent::Paint) {
        OnPaint(static_cast<QPaintEvent*>(event)->rect());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CWallFrame::OnPaint(const QRect& clip)
{
    QPainter dc(m_pViewport);
    PaintBackground(dc, clip);
}

void CWallFrame::PaintBackground(QPainter& dc, const QRect& clip) const
{
    dc.fillRect(clip, QColor(0x80, 0x80, 0x80));
    if (m_bitmap.isNull())
        return;
    // Integer halves keep the picture centred; on a small client the offset goes negative
    // and the middle part shows.
    const QRect client = m_pViewport->rect();
    const int x = (client.width() - m_bitmap.width()) / 2;
    const int y = (client.height() - m_bitmap.height()) / 2;
    dc.drawPixmap(x, y, m_bitmap);
}
