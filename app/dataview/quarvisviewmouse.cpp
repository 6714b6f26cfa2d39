// The data view's mouse and keys: hit tests of rows, traces and markers, marker drags,
// the hyperbola following the mouse, and the keyboard.

#include "app/dataview/quarvisview.h"

#include "app/export/dxfobject.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/remotesliderdialogbar.h"
#include "app/dataview/slidetoolbar.h"
#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/gui/beep.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace {

// Saturates rather than wraps, so a 64-bit position sum beyond int's range becomes INT_MAX or
// INT_MIN.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

constexpr int kZeroMarkReach = 5;  // pixels either side of a zero-level mark
constexpr int kMarkerReach = 8;    // pixels either side of a marker's point
// Upper bound for velocity when it is changed with the arrow keys; the lower bound is 0.
constexpr float kMaxVelocity = 300.0f;

}  // namespace

// Recomputes the transform from the widget's current size on every call, so it stays right after a
// resize.
DataViewTransform CQuarvisView::Layout()
{
    return BuildState(size()).view;
}

bool CQuarvisView::IsProjectProfile(const KRadarProfile* profile) const
{
    if (!profile || !m_pDoc->m_pProject)
        return false;
    for (const auto& set : m_pDoc->m_pProject->m_sets) {
        const KProfileMatrix& matrix = set->m_matrix;
        // A set whose matrix has no channels is treated as holding no profiles at all.
        const int count = matrix.GetChannelCount() > 0 ? matrix.GetCount() : 0;
        for (int column = 0; column < count; ++column)
            if (matrix.GetProfile(column) == profile)
                return true;
    }
    return false;
}

// Used as the upper bound of time zero while it is dragged. It is 0 when no rows are shown.
int CQuarvisView::FirstRowSamples() const
{
    const std::vector<RadargramRow> rows = CollectRows();
    return rows.empty() ? 0 : rows.front().profile->m_header.GetSamples();
}

// Returns the markers of the visible profiles that MarkerPoint can place, each with a box of 2 ×
// kMarkerReach pixels centred on its point.
std::vector<CQuarvisView::ShownMarker> CQuarvisView::ShownMarkers(const DataViewTransform& v)
{
    std::vector<ShownMarker> shown;
    CQuarvisDoc& doc = *m_pDoc;
    KRadarProfileSet* set = doc.GetCurrentSet();
    if (!set)
        return shown;
    const std::vector<RadargramRow> rows = CollectRows();
    // The running index starts at the document's offset and advances for every marker, including
    // ones MarkerPoint rejects. This keeps each index equal to the document's own numbering of
    // that marker, which the selection messages rely on.
    int index = doc.GetMarkerIndexOffset();
    for (int i = 0; i < static_cast<int>(rows.size()) && i < v.rows; ++i) {
        KRadarProfile* profile = set->m_matrix.GetProfile(doc.m_nFirstVisibleProfile + i);
        if (!profile)
            continue;
        for (KMarker& marker : profile->m_markerList.m_markers) {
            const int k = index++;
            QPoint point;
            if (!RadargramRenderer::MarkerPoint(v, rows[static_cast<std::size_t>(i)], i, marker, point))
                continue;
            shown.push_back({i, k, &marker,
                             QRect(point.x() - kMarkerReach, point.y() - kMarkerReach, 2 * kMarkerReach,
                                   2 * kMarkerReach)});
        }
    }
    return shown;
}

QRect CQuarvisView::StripRect(const DataViewTransform& v, int k)
{
    // Each strip is drawn two pixels shorter than its slot, leaving a gap between rows. The max
    // keeps the height at 0 when StripHeight is below 2.
    const int h = v.StripHeight();
    return QRect(v.marginX, v.marginY + k * h, v.width, std::max(h - 2, 0));
}

int CQuarvisView::RowAtClick(const DataViewTransform& v, QPoint point)
{
    const int h = v.StripHeight();
    if (h < 1 || point.x() < v.marginX || point.x() >= v.marginX + v.width || point.y() < v.marginY ||
        point.y() >= v.marginY + v.height - 1)
        return -1;
    // Example: marginY 10, StripHeight 100, 3 rows and height 302. The guard lets y = 310 through,
    // but k = 3 is not below 3, so -1 is returned.
    const int k = (point.y() - v.marginY) / h;
    // The pixel rows below the last strip (the data height shared out by the rows
    // leaves a remainder) belong to no strip.
    return k < v.rows ? k : -1;
}

int CQuarvisView::TraceAt(const DataViewTransform& v, int row, QPoint point) const
{
    const std::vector<RadargramRow> rows = CollectRows();
    // A row index outside the collected rows uses an offset of 0 instead of failing.
    const std::int64_t offset = row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].offset : 0;
    // The result is x measured from the data's left edge, plus the first shown trace and the row's
    // offset. Example: marginX 40, firstTrace 500, offset 20 and x = 140 give trace 620.
    return ClampToInt(static_cast<std::int64_t>(point.x()) - v.marginX + v.firstTrace + offset);
}

int CQuarvisView::SampleAt(const DataViewTransform& v, int row, QPoint point)
{
    // Removes the strips above the given row. Example: marginY 10, firstSample 50, StripHeight
    // 100, row 1 and y = 150 give 150 - 10 + 50 - 100 = 90.
    return ClampToInt(static_cast<std::int64_t>(point.y()) - v.marginY + v.firstSample -
                      static_cast<std::int64_t>(row) * v.StripHeight());
}

bool CQuarvisView::IsOverZeroMark(const DataViewTransform& v, QPoint point) const
{
    const int h = v.StripHeight();
    // A zero mark is only looked for outside the data's horizontal span, that is, over the axes
    // beside the strips.
    if (h < 1 || v.width < 1 || (point.x() >= v.marginX && point.x() < v.marginX + v.width))
        return false;
    // The marks sit where the axes draw them: at the zero level's row of the strips as
    // they are scrolled.
    const std::int64_t z = static_cast<std::int64_t>(m_pDoc->GetSettings().m_nZeroLevel) - v.firstSample;
    // When scrolling has moved time zero outside the strip's visible samples, no mark is drawn, so
    // nothing can be hit.
    if (z < 0 || z >= h)
        return false;
    for (int k = 0; k < v.rows; ++k) {
        const std::int64_t row = v.marginY + z + static_cast<std::int64_t>(k) * h;
        // A hit needs to be strictly under kZeroMarkReach pixels away, so rows up to 4 pixels
        // above or below the mark count.
        if (std::llabs(point.y() - row) < kZeroMarkReach)
            return true;
    }
    return false;
}

void CQuarvisView::ClearSelection()
{
    CQuarvisDoc& doc = *m_pDoc;
    doc.m_nCurMarker = -1;
    doc.m_pCurMarker = nullptr;
    // Sends -1 so the main frame drops its selection as well as the document.
    platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(-1), 0);
}

void CQuarvisView::SelectShownMarker(const ShownMarker& shown)
{
    CQuarvisDoc& doc = *m_pDoc;
    platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(shown.index), 0);
    doc.m_nCurMarker = shown.index;
    doc.m_pCurMarker = shown.marker;
    // Selection is keyed to the marker's visible row. The current profile becomes the first
    // visible profile plus that row.
    doc.m_nDragProfile = 0;
    doc.m_nCurProfile = doc.m_nFirstVisibleProfile + shown.row;
    m_rcMarker = shown.box;
    m_bOverMarker = true;
    m_nMarkerRow = shown.row;
}

void CQuarvisView::StartMarkerDrag(QPoint point)
{
    setCursor(m_hCursorSizeAll);
    m_bDragMarker = true;
    // Start and last point are both set here. EndMarkerDrag moves the marker by the total m_ptLast
    // - m_ptStart, not by the last step alone.
    m_ptStart = m_ptLast = point;
    // The marker's own profile is the one the drag moves it in.
    if (m_nMarkerRow >= 0)
        m_pDoc->m_nCurProfile = m_pDoc->m_nFirstVisibleProfile + m_nMarkerRow;
}

void CQuarvisView::UpdateCursor()
{
    // A marker takes precedence over the zero mark when both apply.
    if (m_bOverMarker || m_bDragMarker)
        setCursor(m_hCursorSizeAll);
    else if (m_bOverZeroMark || m_bDragZeroLevel)
        setCursor(m_hCursorSizeNS);
    else
        setCursor(m_hCursorArrow);
}

void CQuarvisView::OnMouseMove(Qt::KeyboardModifiers, QPoint point)
{
    CQuarvisDoc& doc = *m_pDoc;
    const std::vector<RadargramRow> rows = CollectRows();
    if (rows.empty())
        return;
    const DataViewTransform v = Layout();
    const int h = v.StripHeight();
    const int shownRows = std::min(static_cast<int>(rows.size()), v.rows);
    auto trackStrip = [&](int k) {
        m_pCursorProfile = rows[static_cast<std::size_t>(k)].profile;
        m_nCursorTrace = TraceAt(v, k, point);
        // The modulo gives the pixel offset inside whichever strip the mouse is over, so each row
        // reports its own sample.
        m_nCursorSample = ClampToInt(static_cast<std::int64_t>(point.y() - v.marginY) % h + v.firstSample);
    };

    // A marker tool only tracks the position; a zero-level drag begun beside the data
    // goes on with a tool too.
    if (m_nMarkerTool != 0 && !m_bToolDown && !m_bDragZeroLevel) {
        for (int k = 0; k < shownRows; ++k)
            if (StripRect(v, k).contains(point)) {
                trackStrip(k);
                break;
            }
        setCursor(v.DataRect().contains(point) ? m_hCursorMarker : m_hCursorArrow);
        emit statusChanged();
        return;
    }

    if (m_bDragZeroLevel) {
        // Time zero stays a sample of the traces, however far the mouse goes.
        AppSettings& settings = doc.GetSettings();
        // Example: time zero 20 at the start and the mouse 15 pixels lower gives 35. The clamp
        // keeps it between 0 and the first row's last sample.
        const std::int64_t level = static_cast<std::int64_t>(m_nZeroLevelAtStart) + point.y() - m_ptStart.y();
        settings.m_nZeroLevel = static_cast<int>(std::clamp<std::int64_t>(level, 0, std::max(FirstRowSamples() - 1, 0)));
        m_ptLast = point;
        // One 1-pixel guide per shown row, placed at time zero's scrolled position inside each
        // strip.
        m_rcGuides.assign(static_cast<std::size_t>(shownRows), QRect());
        for (int k = 0; k < shownRows; ++k)
            m_rcGuides[static_cast<std::size_t>(k)] =
                QRect(v.marginX, v.marginY + settings.m_nZeroLevel - v.firstSample + k * h, v.width, 1);
        m_bGuidesDrawn = true;
        update();
    }

    if (m_bDragMarker) {
        // During a drag only the box moves on screen; the marker's data is changed in
        // EndMarkerDrag.
        m_rcMarker.translate(point - m_ptLast);
        m_ptLast = point;
        update();
    } else {
        if (!m_bDragZeroLevel)
            m_bOverZeroMark = IsOverZeroMark(v, point);
        m_bOverData = false;
        m_bOverMarker = false;
        const std::vector<ShownMarker> shown = ShownMarkers(v);
        // The scan stops at the first strip whose selected marker is under the mouse. Strips below
        // it are not tracked on that move.
        for (int k = 0; k < shownRows && !m_bOverMarker; ++k) {
            const QRect strip = StripRect(v, k);
            if (strip.contains(point)) {
                trackStrip(k);
                m_bOverData = true;
                // The hyperbola takes on the profile and clip of the strip under the mouse only
                // while no slider mode is active, the same rule FollowHyperbola is called under.
                if (m_bHyperbolaMode && m_pHyperbola && m_nSliderMode == 0) {
                    m_pHyperbola->profile = rows[static_cast<std::size_t>(k)].profile;
                    m_pHyperbola->clip = strip;
                }
            }
            // Only a selected marker can be dragged, so only those are found here.
            for (const ShownMarker& m : shown) {
                // The final argument 1 asks the main frame about this index; a reply of 0 means it
                // is not selected.
                if (m.row != k ||
                    platform::SendMessage(doc.m_pMainFrame, UM_IS_MARKER_SELECTED,
                                          static_cast<platform::WPARAM>(m.index), 1) == 0)
                    continue;
                if (m.box.contains(point)) {
                    doc.m_nCurMarker = m.index;
                    doc.m_pCurMarker = m.marker;
                    m_rcMarker = m.box;
                    m_nMarkerRow = k;
                    m_bOverMarker = true;
                    break;
                }
            }
        }
    }

    if (m_bHyperbolaMode && m_pHyperbola && m_nSliderMode == 0)
        FollowHyperbola(point, v);
    UpdateCursor();
    emit statusChanged();
}

void CQuarvisView::FollowHyperbola(QPoint point, const DataViewTransform& v)
{
    const int h = v.StripHeight();
    if (h < 1)
        return;
    HyperbolaInfo& record = *m_pHyperbola;
    // The sample is the mouse's offset within the clip's strip plus the first shown sample, found
    // the same way as the cursor sample above.
    const std::int64_t s = (static_cast<std::int64_t>(point.y()) - record.clip.top()) % h + v.firstSample;
    // The apex stays at or below time zero.
    if (s < m_pDoc->GetSettings().m_nZeroLevel)
        return;
    record.apexX = point.x();
    record.apexY = point.y();
    record.apexSample = ClampToInt(s);
    update();
}

void CQuarvisView::OnLButtonDown(Qt::KeyboardModifiers flags, QPoint point)
{
    CQuarvisDoc& doc = *m_pDoc;
    const std::vector<RadargramRow> rows = CollectRows();
    if (rows.empty())
        return;
    const DataViewTransform v = Layout();

    // Starting a zero-level drag does not return, so a marker tool or marker hit at the same point
    // is still handled below.
    if (IsOverZeroMark(v, point)) {
        m_bGuidesDrawn = false;
        m_bDragZeroLevel = true;
        m_bOverZeroMark = true;
        m_ptStart = m_ptLast = point;
        m_nZeroLevelAtStart = doc.GetSettings().m_nZeroLevel;
    }

    if (m_nMarkerTool != 0 && !m_bToolDown) {
        const int k = RowAtClick(v, point);
        if (k < 0 || k >= static_cast<int>(rows.size()))
            return;
        const int trace = TraceAt(v, k, point);
        const int sample = SampleAt(v, k, point);
        // Outside the profile's traces the click only beeps, yet the tool is still marked as down.
        // m_nCurMarker is still sent to the main frame, unchanged in that case.
        if (trace < 0 || trace >= rows[static_cast<std::size_t>(k)].profile->m_header.m_lastTrace)
            platform::Beep(300, 300);
        else
            doc.InsertMarker(static_cast<std::uint8_t>(m_nMarkerTool - 1), k, trace, sample);
        doc.m_nDragProfile = doc.m_nFirstVisibleProfile + k;
        platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(doc.m_nCurMarker), 0);
        setCursor(m_hCursorArrow);
        m_bToolDown = true;
        return;
    }

    if (m_bOverMarker) {
        StartMarkerDrag(point);
    } else {
        // Holding Ctrl keeps the existing selection and adds the hit marker to it.
        if (!(flags & Qt::ControlModifier))
            ClearSelection();
        // One hit per strip; the last one found becomes the current marker.
        const std::vector<ShownMarker> shown = ShownMarkers(v);
        for (int k = 0; k < v.rows; ++k)
            for (const ShownMarker& m : shown)
                if (m.row == k && m.box.contains(point)) {
                    SelectShownMarker(m);
                    StartMarkerDrag(point);
                    break;
                }
        doc.UpdateAllViews();
        if (!m_bDragMarker && !m_bDragZeroLevel && m_bOverData)
            setCursor(m_hCursorCross);
    }
    emit statusChanged();
}

void CQuarvisView::OnLButtonUp(Qt::KeyboardModifiers, QPoint)
{
    // A zero-level drag begun with a tool active still ends here.
    if (m_nMarkerTool != 0) {
        // Releasing the button re-arms the tool for the next click.
        m_bToolDown = false;
        if (!m_bDragZeroLevel)
            return;
    }
    if (CollectRows().empty())
        return;
    if (m_bDragZeroLevel) {
        m_bDragZeroLevel = false;
        m_bGuidesDrawn = false;
        m_rcGuides.assign(m_rcGuides.size(), QRect());
        // Migrated traces depend on time zero.
        if (m_pDoc->m_bMigration)
            LoadTraceWindow();
        update();
    }
    if (m_bDragMarker)
        EndMarkerDrag();
}

void CQuarvisView::EndMarkerDrag()
{
    CQuarvisDoc& doc = *m_pDoc;
    setCursor(m_hCursorArrow);
    m_bDragMarker = false;
    const DataViewTransform v = Layout();
    const std::vector<RadargramRow> rows = CollectRows();
    KRadarProfileSet* set = doc.GetCurrentSet();
    KMarker* marker = doc.m_pCurMarker;
    const int row = m_nMarkerRow;
    if (set && marker && row >= 0 && row < static_cast<int>(rows.size())) {
        // The marker moves within the profile it was found in.
        KRadarProfile* profile = set->m_matrix.GetProfile(doc.m_nFirstVisibleProfile + row);
        const std::vector<KMarker>* markers = profile ? &profile->m_markerList.m_markers : nullptr;
        // Checks that the current marker's address lies inside this profile's marker vector. Only
        // then is it moved through this profile; otherwise the drop is ignored.
        const bool ownsMarker = markers && !markers->empty() && marker >= markers->data() &&
                                marker < markers->data() + markers->size();
        if (ownsMarker) {
            const RadargramRow& r = rows[static_cast<std::size_t>(row)];
            const std::int64_t n = profile->m_header.m_lastTrace;
            const std::int64_t dx = m_ptLast.x() - m_ptStart.x();
            const std::int64_t dy = m_ptLast.y() - m_ptStart.y();
            // In a reversed row, moving right lowers the trace number, so the horizontal delta is
            // subtracted.
            const std::int64_t e = r.forward ? marker->m_nTrace + dx : marker->m_nTrace - dx;
            // d is the first trace shown in this row, in the marker's own numbering. For a
            // reversed row it is counted from the profile's end.
            const std::int64_t d = r.forward ? static_cast<std::int64_t>(v.firstTrace) + r.offset
                                             : n - v.firstTrace - r.offset - 1;
            const std::int64_t f = std::clamp<std::int64_t>(e, 0, std::max<std::int64_t>(n - 1, 0));
            // A drop past the data's right edge leaves the marker where it was.
            if (d + v.width >= f) {
                // Keeps the trace from landing before the first shown trace. Example: forward row,
                // marker at 100, dx 30, firstTrace 50, offset 0, width 400 and n 1000 give e =
                // 130, d = 50 and f = 130; 450 >= 130 holds, so the trace becomes 130.
                std::int64_t trace = r.forward ? std::max(f, std::max<std::int64_t>(d, 0))
                                               : std::min(std::max<std::int64_t>(d, 0), f);
                trace = std::clamp<std::int64_t>(trace, 0, std::max<std::int64_t>(n - 1, 0));
                std::int64_t sample = marker->m_nSample + dy;
                // The new sample is first held within the samples the strip shows, then within the
                // profile's own sample range.
                const std::int64_t top = v.firstSample;
                const std::int64_t bottom = static_cast<std::int64_t>(v.firstSample) + v.StripHeight() - 2;
                if (sample < top)
                    sample = top;
                else if (sample > bottom)
                    sample = bottom;
                sample = std::clamp<std::int64_t>(sample, 0, std::max(profile->m_header.GetSamples() - 1, 0));
                doc.MoveMarker(*profile, *marker, static_cast<int>(trace), static_cast<int>(sample));
            }
        }
    }
    doc.UpdateAllViews();
    // A marker put back inside the strip may lie away from the mouse now.
    m_bOverMarker = false;
    // The hover state is rebuilt from where the marker actually ended up. The cursor over it
    // therefore matches the moved marker, not the dragged box.
    for (const ShownMarker& m : ShownMarkers(v))
        if (m.marker == marker && m.box.contains(m_ptLast)) {
            m_bOverMarker = true;
            m_rcMarker = m.box;
        }
}

void CQuarvisView::OnLButtonDblClk(Qt::KeyboardModifiers, QPoint)
{
    if (m_bOverMarker && m_pDoc->m_pProject)
        m_pDoc->EditMarker();
}

void CQuarvisView::OnRButtonDown(Qt::KeyboardModifiers flags, QPoint point)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (CollectRows().empty())
        return;
    // In hyperbola mode a right click opens only the hyperbola menu; marker selection is skipped.
    if (m_bHyperbolaMode && m_pHyperbola) {
        ShowHyperbolaMenu(point);
        return;
    }
    const DataViewTransform v = Layout();
    if (!m_bOverMarker) {
        if (!(flags & Qt::ControlModifier))
            ClearSelection();
        // Unlike a left click, only the first marker hit is selected, and no drag starts.
        for (const ShownMarker& m : ShownMarkers(v))
            if (m.box.contains(point)) {
                SelectShownMarker(m);
                break;
            }
        doc.UpdateAllViews();
    }
    // The marker menu appears only when the click falls inside a strip.
    if (RowAtClick(v, point) >= 0)
        ShowMarkerMenu(point, v);
}

void CQuarvisView::OnKeyDown(int key, Qt::KeyboardModifiers flags)
{
    CQuarvisDoc& doc = *m_pDoc;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = key == Qt::Key_Right;
        if (m_bHyperbolaMode && m_pHyperbola) {
            HyperbolaInfo& record = *m_pHyperbola;
            // Shift changes the radius in steps of 0.1 with a floor of 0. Without Shift, velocity
            // changes by 1 within 0..kMaxVelocity.
            if (flags & Qt::ShiftModifier)
                record.radius = right ? record.radius + 0.1f : std::max(record.radius - 0.1f, 0.0f);
            else
                record.velocity = right ? std::min(record.velocity + 1.0f, kMaxVelocity)
                                        : std::max(record.velocity - 1.0f, 0.0f);
            repaint();
            emit statusChanged();
        } else {
            OnHScroll(right ? SB_LINEDOWN : SB_LINEUP);
            repaint();
        }
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        OnVScroll(key == Qt::Key_Down ? SB_LINEDOWN : SB_LINEUP);
        repaint();
        break;
    case Qt::Key_Delete:
        if (doc.m_nCurMarker != -1 && doc.m_pProject)
            doc.DeleteMarkers();
        break;
    default: break;
    }
}

void CQuarvisView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->modifiers(), event->position().toPoint());
}

void CQuarvisView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->modifiers(), event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->modifiers(), event->position().toPoint());
}

void CQuarvisView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->modifiers(), event->position().toPoint());
}

void CQuarvisView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->modifiers(), event->position().toPoint());
}

// Only the arrow keys and Delete are handled and accepted here. Every other key goes to QWidget's
// default handling.
void CQuarvisView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        OnKeyDown(event->key(), event->modifiers());
        event->accept();
        break;
    default: QWidget::keyPressEvent(event); break;
    }
}
