#include "windowplacement.h"

#include "platform/core/littleendian.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// The place Apply was asked for and the one it gave, on the window.
constexpr char kWantedProperty[] = "quarvisWantedPlacement";
constexpr char kFittedProperty[] = "quarvisFittedPlacement";

void PutInt(std::string& out, int value)
{
    PutLittleEndian(out, static_cast<std::uint32_t>(value), 4);
}

int GetInt(std::string_view in, std::size_t index)
{
    return static_cast<int>(static_cast<std::uint32_t>(GetLittleEndian(in, 4 * index, 4)));
}

}  // namespace

std::string WindowPlacement::ToBytes() const
{
    std::string out;
    out.reserve(kStoredSize);
    PutInt(out, static_cast<int>(kStoredSize));
    PutInt(out, static_cast<int>(flags));
    PutInt(out, static_cast<int>(showCmd));
    PutInt(out, minPosition.x());
    PutInt(out, minPosition.y());
    PutInt(out, maxPosition.x());
    PutInt(out, maxPosition.y());
    // Windows rectangles hold right and bottom just outside.
    PutInt(out, normalPosition.left());
    PutInt(out, normalPosition.top());
    PutInt(out, normalPosition.left() + normalPosition.width());
    PutInt(out, normalPosition.top() + normalPosition.height());
    return out;
}

bool WindowPlacement::FromBytes(std::string_view bytes)
{
    if (bytes.size() != kStoredSize || GetInt(bytes, 0) != static_cast<int>(kStoredSize))
        return false;
    flags = static_cast<std::uint32_t>(GetInt(bytes, 1));
    showCmd = static_cast<std::uint32_t>(GetInt(bytes, 2));
    minPosition = QPoint(GetInt(bytes, 3), GetInt(bytes, 4));
    maxPosition = QPoint(GetInt(bytes, 5), GetInt(bytes, 6));
    const std::int64_t left = GetInt(bytes, 7);
    const std::int64_t top = GetInt(bytes, 8);
    const std::int64_t width = static_cast<std::int64_t>(GetInt(bytes, 9)) - left;
    const std::int64_t height = static_cast<std::int64_t>(GetInt(bytes, 10)) - top;
    // An absurd rectangle is kept empty so that Apply refuses it.
    if (width <= 0 || height <= 0 || width > kMaxExtent || height > kMaxExtent)
        normalPosition = QRect();
    else
        normalPosition = QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                               static_cast<int>(height));
    return true;
}

WindowPlacement WindowPlacement::Get(const QWidget& window)
{
    WindowPlacement placement;
    if (window.isMinimized())
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (window.isMaximized())
        placement.showCmd = SW_SHOWMAXIMIZED;
    // What setGeometry takes back; a minimised or maximised window keeps its normal one.
    const bool normal = placement.showCmd == SW_SHOWNORMAL || window.normalGeometry().isEmpty();
    placement.normalPosition = normal ? window.geometry() : window.normalGeometry();
    const QVariant fitted = window.property(kFittedProperty);
    if (fitted.isValid() && fitted.toRect() == placement.normalPosition)
        placement.normalPosition = window.property(kWantedProperty).toRect();
    return placement;
}

QRect WindowPlacement::FitInto(const QRect& rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    const int width = std::min(rect.width(), area.width());
    const int height = std::min(rect.height(), area.height());
    const int left = std::clamp(rect.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(rect.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height);
}

QRect WindowPlacement::RoomFor(const QWidget& window, const QRect& wanted)
{
    // A parent not yet on the screen has no size to go by.
    if (!window.isWindow()) {
        const QWidget* parent = window.parentWidget();
        return parent && parent->isVisible() ? parent->rect() : QRect();
    }
    // The screen that holds most of the wanted place, else the one nearest to its centre.
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    qint64 bestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect on = wanted.intersected(screen->geometry());
        const qint64 area = on.isEmpty() ? 0 : qint64(on.width()) * on.height();
        const QPoint d = screen->geometry().center() - wanted.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (!best || area > bestArea || (area == bestArea && bestArea == 0 && distance < bestDistance)) {
            best = screen;
            bestArea = area;
            bestDistance = distance;
        }
    }
    return best ? best->availableGeometry() : QRect();
}

bool WindowPlacement::Apply(QWidget& window) const
{
    const QRect r = normalPosition;
    if (r.isEmpty() || r.width() > kMaxExtent || r.height() > kMaxExtent || std::abs(r.left()) > kMaxExtent ||
        std::abs(r.top()) > kMaxExtent)
        return false;
    const QRect fitted = FitInto(r, RoomFor(window, r));
    window.setGeometry(fitted);
    // Remembered so that Get gives the wanted place while the window stands where it was fitted.
    window.setProperty(kWantedProperty, r);
    window.setProperty(kFittedProperty, fitted);
    if (showCmd != SW_SHOWMAXIMIZED)
        return true;
    // A maximised child of the MDI area fills the area: maximising it would put its
    // caption into the main window's title.
    if (auto* child = qobject_cast<QMdiSubWindow*>(&window); child && child->mdiArea())
        child->setGeometry(QRect(QPoint(0, 0), child->mdiArea()->viewport()->size()));
    else if (window.isWindow())
        window.showMaximized();
    return true;
}

}  // namespace platform
