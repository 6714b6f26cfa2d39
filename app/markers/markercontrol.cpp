/*
 * Implements the floating "Marker list" bar that holds the marker table. Create parents the bar,
 * names it after the bar id, and puts the list into a margined client widget. It then sizes the
 * bar from dialog units measured with the bar's font.
 */
#include "app/markers/markercontrol.h"

#include "app/markers/markerlistwidget.h"

#include <QFontMetrics>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The bar's size in dialog units, converted with the font it shows.
constexpr int kWidthUnits = 294;
constexpr int kHeightUnits = 173;
constexpr int kMargin = 5;

}  // namespace

CMarkerControl::CMarkerControl(QWidget* parent) : platform::FloatingBar(parent) {}

CMarkerControl::~CMarkerControl() = default;

// The style and last arguments are ignored, and the function always returns true.
bool CMarkerControl::Create(QWidget* parent, unsigned, unsigned id, unsigned)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    setObjectName(QStringLiteral("markerBar%1").arg(id));
    setWindowTitle(QStringLiteral("Marker list"));

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_wndList = new CMarkerList(client);
    layout->addWidget(m_wndList);
    setWidget(client);

    const QFontMetrics metrics(font());
    const int unitX = std::max(1, metrics.averageCharWidth());
    const int unitY = std::max(1, metrics.height());
    // A dialog unit is a quarter of the average character width across and an eighth of the font
    // height down. For example, a 7 px average width and a 16 px height give 294·7/4 = 514 by
    // 173·16/8 = 346 pixels.
    resize(kWidthUnits * unitX / 4, kHeightUnits * unitY / 8);
    return true;
}
