#include "customgainwindow.h"

#include "tracewindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Margins of the drawing area inside the client area, so the end handles stay whole.
constexpr int kMarginX = 6;
constexpr int kMarginY = 4;
// Half the side of a handle.
constexpr int kHandle = 3;
// Points far beyond the limits (a definition file may hold them) are drawn this far
// outside at most, which keeps the painter's coordinates small.
constexpr double kFarOut = 100000.0;

// A point value kept within 0 ... 1; anything not a number counts as 0.
float ToUnit(double v)
{
    if (!(v >= 0.0))
        return 0.0f;
    return v > 1.0 ? 1.0f : static_cast<float>(v);
}

}  // namespace

CCustomGainWindow::CCustomGainWindow(QWidget* parent) : CBufferedWindow(parent)
{
    // It never takes the focus: its keys reach it through the dialog, whatever control
    // has the focus there.
    setFocusPolicy(Qt::NoFocus);
}

CCustomGainWindow::~CCustomGainWindow() = default;

QPointF CCustomGainWindow::ToClient(const QPointF& widgetPoint) const
{
    return widgetPoint - QPointF(contentsRect().topLeft());
}

QRect CCustomGainWindow::HandleRect(int k) const
{
    if (k < 0 || static_cast<std::size_t>(k) >= m_pRects.size())
        return QRect();
    return m_pRects[static_cast<std::size_t>(k)];
}

void CCustomGainWindow::SetValues(const float* values, int count)
{
    if (count < 0 || (count > 0 && !values))
        count = 0;
    if (m_pValues.empty() || count != m_nCount) {
        m_pValues.assign(static_cast<std::size_t>(count), 0.0f);
        m_pRects.assign(static_cast<std::size_t>(count), QRect());
        m_nCount = count;
    }
    // Values beyond 0 ... 1 are kept as given (a point the user does not touch keeps
    // its gain); only what is not a number becomes 0.
    for (int k = 0; k < count; ++k) {
        const float v = values[k];
        m_pValues[static_cast<std::size_t>(k)] = std::isfinite(v) ? v : 0.0f;
    }
    if (m_nSelected >= m_nCount)
        m_nSelected = std::max(m_nCount - 1, 0);
    Redraw();
    platform::PostMessage(m_pTarget, UM_MARKER_MOVED, 0, 0);
}

void CCustomGainWindow::GetValues(float* values, int count) const
{
    const int n = std::min(m_nCount, count);
    for (int k = 0; k < n; ++k)
        values[k] = m_pValues[static_cast<std::size_t>(k)];
}

void CCustomGainWindow::Select(int k)
{
    k = std::min(k, m_nCount - 1);
    m_nSelected = std::max(k, 0);
    Redraw();
}

float CCustomGainWindow::GetValue(int k) const
{
    if (k < 0 || k >= m_nCount)
        return 0.0f;
    return m_pValues[static_cast<std::size_t>(k)];
}

void CCustomGainWindow::SetValue(int k, double v)
{
    if (k < 0 || k >= m_nCount)
        return;
    m_pValues[static_cast<std::size_t>(k)] = ToUnit(v);
    Redraw();
    SendToParent(UM_MARKER_MOVED, 0, 0);
}

QImage CCustomGainWindow::Render(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter dc(&image);
    dc.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
    const int left = kMarginX;
    const int top = kMarginY;
    const int w = size.width() - 2 * kMarginX;
    const int h = size.height() - 2 * kMarginY;
    if (m_nCount <= 0)
        return image;

    QPolygon line;
    for (int k = 0; k < m_nCount; ++k) {
        const double dx = std::clamp(std::trunc(static_cast<double>(m_pValues[static_cast<std::size_t>(k)]) * w),
                                     -kFarOut, kFarOut);
        const int x = left + static_cast<int>(dx);
        const int y =
            top + (m_nCount > 1 ? static_cast<int>(static_cast<std::int64_t>(k) * h / (m_nCount - 1)) : 0);
        line << QPoint(x, y);
        // Square handles covering x - 3 ... x + 2, as hit tests see them.
        m_pRects[static_cast<std::size_t>(k)] = QRect(x - kHandle, y - kHandle, 2 * kHandle, 2 * kHandle);
    }
    const QColor ink = palette().color(QPalette::WindowText);
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(ink, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    dc.setBrush(Qt::NoBrush);
    dc.drawPolyline(line);
    for (int k = 0; k < m_nCount; ++k) {
        const QRect handle = m_pRects[static_cast<std::size_t>(k)];
        // An outline drawn on the handle's own pixels, not one beyond them.
        dc.drawRect(handle.adjusted(0, 0, -1, -1));
        if (k == m_nSelected)
            dc.fillRect(handle, ink);
    }
    return image;
}

void CCustomGainWindow::OnLButtonDown(const QPointF& point)
{
    const QPoint at(static_cast<int>(std::floor(std::clamp(point.x(), -1e9, 1e9))),
                    static_cast<int>(std::floor(std::clamp(point.y(), -1e9, 1e9))));
    for (int k = 0; k < m_nCount; ++k) {
        if (m_pRects[static_cast<std::size_t>(k)].contains(at)) {
            m_nSelected = k;
            m_bCapture = true;
            Redraw();
            return;
        }
    }
}

void CCustomGainWindow::OnMouseMove(const QPointF& point)
{
    if (!m_bCapture || m_nSelected < 0 || m_nSelected >= m_nCount)
        return;
    const int width = ClientRect().width();
    if (width <= 0)
        return;
    // In double and kept within 0 ... 1, so a pointer far outside the window is only
    // the end of the scale.
    const float v = ToUnit(point.x() / static_cast<double>(width));
    float& value = m_pValues[static_cast<std::size_t>(m_nSelected)];
    if (v != value) {
        value = v;
        Redraw();
    }
}

void CCustomGainWindow::OnLButtonUp(const QPointF&)
{
    if (!m_bCapture)
        return;
    m_bCapture = false;
    Redraw();
    platform::PostMessage(m_pTarget, UM_MARKER_MOVED, 0, 0);
}

void CCustomGainWindow::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    Redraw();
}

void CCustomGainWindow::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    Redraw();
}

void CCustomGainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(ToClient(event->position()));
    else
        QFrame::mousePressEvent(event);
}

void CCustomGainWindow::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(ToClient(event->position()));
}

void CCustomGainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(ToClient(event->position()));
    else
        QFrame::mouseReleaseEvent(event);
}
