#include "windowplacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <array>

namespace platform {

namespace {

// Larger windows than this are no placement any screen gives.
constexpr std::int64_t kMaxExtent = 32767;

std::array<std::int32_t*, 11> Fields(WindowPlacement& p)
{
    return {&p.length, &p.flags, &p.showCmd, &p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
}

}  // namespace

WindowPlacement WindowPlacement::Capture(const QWidget& window)
{
    WindowPlacement p;
    const QRect r = window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    const QRect g = r.isValid() ? r : window.geometry();
    p.left = g.left();
    p.top = g.top();
    p.right = g.left() + g.width();
    p.bottom = g.top() + g.height();
    p.showCmd = window.isMaximized() ? kShowMaximized : window.isMinimized() ? kShowMinimized : kShowNormal;
    return p;
}

std::string WindowPlacement::ToBytes() const
{
    WindowPlacement copy = *this;
    std::string out;
    for (const std::int32_t* v : Fields(copy))
        for (int b = 0; b < 4; ++b)
            out += static_cast<char>((static_cast<std::uint32_t>(*v) >> (8 * b)) & 0xFF);
    return out;
}

bool WindowPlacement::FromBytes(std::string_view bytes)
{
    if (bytes.size() != kSize)
        return false;
    WindowPlacement read;
    std::size_t at = 0;
    for (std::int32_t* v : Fields(read)) {
        std::uint32_t u = 0;
        for (int b = 0; b < 4; ++b)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at++])) << (8 * b);
        *v = static_cast<std::int32_t>(u);
    }
    if (read.length != static_cast<std::int32_t>(kSize))
        return false;
    *this = read;
    return true;
}

bool WindowPlacement::Apply(QWidget& window) const
{
    const std::int64_t w = static_cast<std::int64_t>(right) - left;
    const std::int64_t h = static_cast<std::int64_t>(bottom) - top;
    if (w <= 0 || h <= 0 || w > kMaxExtent || h > kMaxExtent)
        return false;
    const QRect rect(left, top, static_cast<int>(w), static_cast<int>(h));
    bool reachable = false;
    if (const QWidget* parent = window.parentWidget()) {
        reachable = rect.intersects(parent->rect());
    } else {
        for (const QScreen* screen : QGuiApplication::screens())
            reachable = reachable || rect.intersects(screen->availableGeometry());
    }
    if (!reachable)
        return false;
    window.setGeometry(rect);
    if (showCmd == kShowMaximized)
        window.showMaximized();
    return true;
}

}  // namespace platform
