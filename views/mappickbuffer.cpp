/*
 * Builds and reads an off-screen picking image for the site map. The constructor copies the screen
 * transform, rebuilt for the buffer's rectangle, and creates the image. Render fills it black and
 * draws each profile, then each visible marker, in a colour whose 24 bits are an object number,
 * recording each drawn object in m_objects. HitTest counts the colours in a 17 x 17 window around
 * a client point and looks the most frequent one up in that table, so Render must run before
 * HitTest.
 */
#include "mappickbuffer.h"

#include "colorhistogram.h"

#include "model/marker.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

CMapPickBuffer::CMapPickBuffer(const AxisRect& area, const KMapTransform& screen,
                               const std::vector<std::unique_ptr<KRadarProfileSet>>& sets)
    : m_transform(screen), m_ptOrigin(area.left, area.top), m_pSets(&sets)
{
    // The screen picture moved by the buffer's origin: the transform's own origin and
    // flip base follow the moved rectangle, the world mapping shifts with it.
    const AxisRect& picture = screen.m_rcPixels;
    const AxisRect moved{picture.left - area.left, picture.top - area.top, picture.right - area.left,
                         picture.bottom - area.top};
    // The picture is rebuilt relative to the area's corner with the same bounds, offsets and zoom,
    // and both shifts are then set to minus that corner.
    m_transform.Setup(moved, screen.m_bounds, QPoint(screen.m_nOffsetX, screen.m_nOffsetY), screen.m_dZoom);
    m_transform.m_nShiftX = -area.left;
    m_transform.m_nShiftY = -area.top;
    // The size is taken as 64-bit values; only a positive size that fits an int is created, and
    // otherwise Render, HitTest and CopyTo return early on m_bCreated.
    const long long w = area.Width();
    const long long h = area.Height();
    if (w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX && Create(static_cast<int>(w), static_cast<int>(h), 3))
        Painter().setPen(QPen(Qt::white));
}

CMapPickBuffer::~CMapPickBuffer()
{
    if (m_bCreated)
        Painter().setPen(QPen(Qt::white));
}

QRgb CMapPickBuffer::IdentityColour(std::uint32_t objectNumber)
{
    // Only the low 24 bits are kept and alpha is zero, so 0x1000001 would give colour 1;
    // kMaxObjects keeps Render below that.
    return objectNumber & 0x00FFFFFFu;
}

std::uint32_t CMapPickBuffer::ObjectNumber(QRgb colour)
{
    // Alpha is dropped, so a read pixel of 0xFF000005 gives object 5.
    return colour & 0x00FFFFFFu;
}

void CMapPickBuffer::ResetHit()
{
    // The set resets to 0, not -1, so callers must test the kind or the return value rather than
    // the set.
    m_nHitSet = 0;
    m_nHitProfile = -1;
    m_nHitKind = kNothing;
    m_pHitMarker = nullptr;
    m_nHitMarkerIndex = -1;
}

void CMapPickBuffer::Render()
{
    m_objects.clear();
    m_nProfileCount = 0;
    ResetHit();
    if (!m_bCreated)
        return;
    QPainter& painter = Painter();
    painter.fillRect(QRect(0, 0, m_nWidth, m_nHeight), Qt::black);
    painter.save();
    // Without antialiasing, edges do not blend two identity colours into a third, unrelated object
    // number.
    painter.setRenderHint(QPainter::Antialiasing, false);

    const auto& sets = *m_pSets;
    // Numbers start at 1: black is the empty ground.
    auto nextColour = [this](const Object& object, QRgb& colour) {
        if (m_objects.size() >= kMaxObjects)
            return false;
        m_objects.push_back(object);
        colour = IdentityColour(static_cast<std::uint32_t>(m_objects.size()));
        return true;
    };

    for (std::size_t s = 0; s < sets.size(); ++s) {
        KProfileMatrix& matrix = sets[s]->m_matrix;
        const int n = matrix.GetCount();
        for (int j = 0; j < n; ++j) {
            ++m_nProfileCount;
            const KRadarProfile* profile = matrix.GetProfile(j);
            QRgb colour = 0;
            // A null profile or a full table skips the drawing, but the column was still counted
            // above.
            if (!profile || !nextColour({kProfile, static_cast<int>(s), j, nullptr, -1}, colour))
                continue;
            const QColor c = QColor::fromRgb(colour);
            // Pen and brush share the colour, so lines and filled shapes both carry the number.
            painter.setPen(QPen(c, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(c);
            m_transform.DrawProfile(painter, *profile);
        }
    }

    int index = 0;  // global marker index, hidden markers included
    for (std::size_t s = 0; s < sets.size(); ++s) {
        KProfileMatrix& matrix = sets[s]->m_matrix;
        const int n = matrix.GetCount();
        for (int j = 0; j < n; ++j) {
            KRadarProfile* profile = matrix.GetProfile(j);
            if (!profile)
                continue;
            for (KMarker& marker : profile->m_markerList.m_markers) {
                QRgb colour = 0;
                if (marker.m_bVisible && nextColour({kMarker, static_cast<int>(s), j, &marker, index}, colour))
                    m_transform.DrawMarkerPick(painter, *profile, marker, colour);
                // The index also counts hidden markers, so it stays the marker list's row.
                ++index;
            }
        }
    }
    painter.restore();
}

bool CMapPickBuffer::HitTest(int x, int y)
{
    ResetHit();
    if (!m_bCreated)
        return false;
    // The window's centre stays 8 pixels inside the edges (lower limit first); a buffer
    // smaller than the window is read only where it has pixels.
    long long cx = static_cast<long long>(x) - m_ptOrigin.x();
    long long cy = static_cast<long long>(y) - m_ptOrigin.y();
    cx = std::min<long long>(std::max<long long>(cx, kHalfWindow), m_nWidth - 1 - kHalfWindow);
    cy = std::min<long long>(std::max<long long>(cy, kHalfWindow), m_nHeight - 1 - kHalfWindow);
    ColorHistogram histogram;
    for (long long px = cx - kHalfWindow; px <= cx + kHalfWindow; ++px) {
        if (px < 0 || px >= m_nWidth)
            continue;
        for (long long py = cy - kHalfWindow; py <= cy + kHalfWindow; ++py)
            if (py >= 0 && py < m_nHeight)
                histogram.Add(GetPixel(static_cast<int>(px), static_cast<int>(py)));
    }
    // Black counts too: if the ground covers most of the window, the number is 0 and no object is
    // hit.
    const std::uint32_t number = ObjectNumber(histogram.GetMostFrequent());
    // A colour beyond the table's size is no object.
    if (number == 0 || number > m_objects.size())
        return false;
    const Object& hit = m_objects[number - 1];
    m_nHitKind = hit.kind;
    m_nHitSet = hit.set;
    m_nHitProfile = hit.column;
    m_pHitMarker = hit.marker;
    m_nHitMarkerIndex = hit.markerIndex;
    return m_nHitKind != kNothing;
}

void CMapPickBuffer::CopyTo(QPainter& target) const
{
    if (m_bCreated)
        target.drawImage(QPoint(0, 0), Image());
}
