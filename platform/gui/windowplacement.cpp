#include "windowplacement.h"

#include "platform/core/littleendian.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

// No frame is larger or further out than this on any desktop.
constexpr int kMaxExtent = 100000;
// The part of the top edge that must be on a screen for the user to grab the frame.
constexpr int kGrabWidth = 100;
constexpr int kGrabHeight = 20;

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
    return placement;
}

bool WindowPlacement::LiesOnAScreen(const QWidget& window) const
{
    const QRect r = normalPosition;
    if (r.isEmpty() || r.width() > kMaxExtent || r.height() > kMaxExtent || std::abs(r.left()) > kMaxExtent ||
        std::abs(r.top()) > kMaxExtent)
        return false;
    QPoint origin = r.topLeft();
    if (!window.isWindow() && window.parentWidget())
        origin = window.parentWidget()->mapToGlobal(origin);
    const QRect grab(origin, QSize(r.width(), std::min(r.height(), kGrabHeight)));
    const int needWidth = std::min(kGrabWidth, r.width());
    const int needHeight = std::min(kGrabHeight, r.height());
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect on = grab.intersected(screen->geometry());
        if (on.width() >= needWidth && on.height() >= needHeight)
            return true;
    }
    return false;
}

bool WindowPlacement::Apply(QWidget& window) const
{
    if (!LiesOnAScreen(window))
        return false;
    window.setGeometry(normalPosition);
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
