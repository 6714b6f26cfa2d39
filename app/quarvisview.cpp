#include "app/quarvisview.h"

#include "app/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"

#include <QAction>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace {

int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool SameRows(const std::vector<RadargramRow>& a, const std::vector<RadargramRow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RadargramRow& x, const RadargramRow& y) {
        return x.profile == y.profile && x.offset == y.offset && x.forward == y.forward;
    });
}

}  // namespace

CQuarvisView::CQuarvisView(CQuarvisDoc& doc, QWidget* parent) : QWidget(parent), m_pDoc(&doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers the client area
    m_wndHScroll = new QScrollBar(Qt::Horizontal, this);
    m_wndVScroll = new QScrollBar(Qt::Vertical, this);
    m_wndHScroll->setSingleStep(10);
    m_wndVScroll->setSingleStep(10);
    connect(m_wndHScroll, &QAbstractSlider::actionTriggered, this, &CQuarvisView::OnHorizontalAction);
    connect(m_wndVScroll, &QAbstractSlider::actionTriggered, this, &CQuarvisView::OnVerticalAction);
}

CQuarvisView::~CQuarvisView() = default;

std::vector<RadargramRow> CQuarvisView::CollectRows() const
{
    std::vector<RadargramRow> rows;
    const CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_pProject)
        return rows;
    KRadarProfileSet* set = doc.GetCurrentSet();
    if (!set)
        return rows;
    const int n = doc.GetVisibleProfileCount();
    const auto setIndex = static_cast<std::size_t>(doc.m_nCurSet);
    for (int i = 0; i < n; ++i) {
        const int column = doc.m_nFirstVisibleProfile + i;
        if (column < 0 || column >= set->m_matrix.GetCount())
            break;
        RadargramRow row;
        row.profile = set->m_matrix.GetProfile(column);
        if (!row.profile)
            break;
        // Offsets lag behind the profiles until the document recomputes them.
        if (setIndex < doc.m_profileOffsets.size() &&
            static_cast<std::size_t>(column) < doc.m_profileOffsets[setIndex].size())
            row.offset = doc.m_profileOffsets[setIndex][static_cast<std::size_t>(column)];
        row.forward = doc.IsProfileForward(row.profile) != 0;
        rows.push_back(row);
    }
    return rows;
}

void CQuarvisView::SyncWindowRows()
{
    m_shownRows = CollectRows();
    std::vector<TraceWindowRow> windowRows;
    for (const RadargramRow& r : m_shownRows)
        windowRows.push_back({r.profile, r.offset, r.forward});
    const AppSettings& settings = m_pDoc->GetSettings();
    m_windows.SetRows(std::move(windowRows));
    m_windows.SetOptions(&settings, settings.m_bData32 != 0, m_bFiltersEnabled, m_pDoc->m_bMigration != 0);
}

bool CQuarvisView::LoadTraceWindow()
{
    SyncWindowRows();
    const bool result = m_windows.LoadTraceWindow();
    // New traces: the next paint computes every pixel again.
    m_bRecomputeAll = true;
    return result;
}

void CQuarvisView::OnInitialUpdate()
{
    if (!m_pDoc->m_pProject)
        return;
    m_bRecomputeAll = true;
    LoadTraceWindow();
    UpdateScrollRanges();
    update();
}

void CQuarvisView::ToggleFilters()
{
    m_bFiltersEnabled = !m_bFiltersEnabled;
}

void CQuarvisView::ToggleSurfaceMarkers()
{
    m_bSurfaceMarkers = m_bSurfaceMarkers ? 0 : 1;
    update();
}

void CQuarvisView::OnUpdateFilters(QAction& action) const
{
    action.setChecked(!m_bFiltersEnabled);
    action.setText(m_bFiltersEnabled ? QStringLiteral("&Disable All Filters\tCtrl+F")
                                     : QStringLiteral("&Enable All Filters\tCtrl+F"));
}

void CQuarvisView::OnUpdateSurfaceMarkers(QAction& action) const
{
    action.setChecked(m_bSurfaceMarkers == 0);
    action.setText(m_bSurfaceMarkers ? QStringLiteral("&Hide surface markers")
                                     : QStringLiteral("&Show surface markers"));
}

void CQuarvisView::OnUpdate()
{
    UpdateScrollRanges();
    update();
}

RadargramState CQuarvisView::BuildState(QSize client)
{
    CQuarvisDoc& doc = *m_pDoc;
    RadargramState state;
    state.client = client;
    state.settings = &doc.GetSettings();
    state.rows = CollectRows();
    state.hasSet = doc.m_pProject && doc.GetCurrentSet();

    // Rows or options changed behind the view's back (set, channel, order): reload
    // rather than read through profiles the window no longer describes.
    const AppSettings& settings = doc.GetSettings();
    if (m_windows.m_bData32 != (settings.m_bData32 != 0) || m_windows.m_bFiltersEnabled != m_bFiltersEnabled ||
        m_windows.m_bMigration != (doc.m_bMigration != 0) || !SameRows(state.rows, m_shownRows))
        LoadTraceWindow();

    std::vector<DataRowExtent> extents;
    for (const RadargramRow& r : state.rows)
        extents.push_back({r.profile->m_header.m_lastTrace, r.offset});
    const int samples0 = state.rows.empty() ? 0 : state.rows.front().profile->m_header.GetSamples();
    bool clamped = false;
    state.view = ComputeDataRect(client.width(), client.height(), extents, samples0, doc.m_nFirstVisibleTrace,
                                 doc.m_nFirstVisibleSample, &clamped);
    if (clamped) {
        m_bRecomputeAll = true;
    }
    doc.m_nVisibleTraces = state.view.width;
    if (state.hasSet) {
        const auto setIndex = static_cast<std::size_t>(doc.m_nCurSet);
        if (setIndex < doc.m_setOffsets.size())
            state.setOffset = doc.m_setOffsets[setIndex];
        if (!state.rows.empty())
            state.markerIndexOffset = doc.GetMarkerIndexOffset();
    }
    return state;
}

QImage CQuarvisView::RenderPicture()
{
    QImage picture(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (!m_pDoc->m_pProject)
        return picture;
    const RadargramState state = BuildState(size());
    // A jump past the data area on one axis leaves nothing to reuse on the other either.
    const std::int64_t dx = static_cast<std::int64_t>(state.view.firstTrace) - m_renderer.m_nLastFirstTrace;
    const std::int64_t dy = static_cast<std::int64_t>(state.view.firstSample) - m_renderer.m_nLastFirstSample;
    if (std::abs(dx) > state.view.width || std::abs(dy) > state.view.StripHeight())
        m_bRecomputeAll = true;
    if (m_bRecomputeAll) {
        // The kept pixels show another position than the last paint's: compute them all.
        m_renderer.m_nLastFirstTrace = state.view.firstTrace;
        m_renderer.m_nLastFirstSample = state.view.firstSample;
        m_bRecomputeAll = false;
    }
    QPainter painter(&picture);
    m_renderer.Draw(painter, state, m_windows, m_axis);
    return picture;
}

void CQuarvisView::paintEvent(QPaintEvent*)
{
    const QImage picture = RenderPicture();
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
    // The square between the two scroll bars.
    painter.fillRect(width() - kScrollBarSize, height() - kScrollBarSize, kScrollBarSize, kScrollBarSize,
                     palette().window());
}

void CQuarvisView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    m_wndHScroll->setGeometry(0, cy - kScrollBarSize, std::max(cx - kScrollBarSize, 0), kScrollBarSize);
    m_wndVScroll->setGeometry(cx - kScrollBarSize, 0, kScrollBarSize, std::max(cy - kScrollBarSize, 0));
    UpdateScrollRanges();
}

void CQuarvisView::UpdateScrollRanges()
{
    CQuarvisDoc& doc = *m_pDoc;
    const std::vector<RadargramRow> rows = CollectRows();
    if (rows.empty())
        return;
    std::int64_t before = rows.front().offset;  // A
    std::int64_t longest = 0;                   // L
    for (const RadargramRow& r : rows) {
        before = std::max<std::int64_t>(before, r.offset);
        longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(r.profile->m_header.m_lastTrace) - r.offset);
    }
    if (doc.m_nFirstVisibleTrace < -before || doc.m_nFirstVisibleTrace > longest) {
        doc.m_nFirstVisibleTrace = ClampToInt(-before);
        m_bRecomputeAll = true;
    }

    const DataViewTransform v = BuildState(size()).view;
    const int strip = std::max(v.StripHeight(), 1);
    const int samples0 = rows.front().profile->m_header.GetSamples();
    m_bSettingBars = true;
    // Qt's range is that of the first visible position, the designed one that of the data.
    const int hMin = ClampToInt(-before);
    m_wndHScroll->setRange(hMin, std::max(hMin, ClampToInt(longest - v.width)));
    m_wndHScroll->setPageStep(std::max(v.width, 1));
    m_wndHScroll->setValue(doc.m_nFirstVisibleTrace);
    m_wndVScroll->setRange(0, std::max(0, samples0 - strip));
    m_wndVScroll->setPageStep(strip);
    m_wndVScroll->setValue(doc.m_nFirstVisibleSample);
    m_bSettingBars = false;
}

int CQuarvisView::ClampScroll(int value, int minimum, int maximum)
{
    return std::max(minimum, std::min(value, std::max(minimum, maximum)));
}

void CQuarvisView::OnHScroll(ScrollCode code, int trackPos)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (CollectRows().empty())
        return;
    const int width = BuildState(size()).view.width;
    std::int64_t p = doc.m_nFirstVisibleTrace;
    switch (code) {
    case SB_LINEUP: p -= 10; break;
    case SB_LINEDOWN: p += 10; break;
    case SB_PAGEUP: p -= width / 2; break;
    case SB_PAGEDOWN: p += width / 2; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = trackPos; break;
    // The ends of the bar's range, not half a page as for the page keys.
    case SB_TOP: p = m_wndHScroll->minimum(); break;
    case SB_BOTTOM: p = m_wndHScroll->maximum(); break;
    case SB_ENDSCROLL: return;
    }
    UpdateScrollRanges();
    doc.m_nFirstVisibleTrace = ClampScroll(ClampToInt(p), m_wndHScroll->minimum(), m_wndHScroll->maximum());
    m_bSettingBars = true;
    m_wndHScroll->setValue(doc.m_nFirstVisibleTrace);
    m_bSettingBars = false;
    update();
    doc.UpdateAllViews();
}

void CQuarvisView::OnVScroll(ScrollCode code, int trackPos)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (code == SB_ENDSCROLL || CollectRows().empty())
        return;
    const int height = BuildState(size()).view.height;
    std::int64_t p = doc.m_nFirstVisibleSample;
    switch (code) {
    case SB_LINEUP: p -= 10; break;
    case SB_LINEDOWN: p += 10; break;
    case SB_PAGEUP: p -= height / 2; break;
    case SB_PAGEDOWN: p += height / 2; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = trackPos; break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = m_wndVScroll->maximum(); break;
    case SB_ENDSCROLL: return;
    }
    UpdateScrollRanges();
    doc.m_nFirstVisibleSample = ClampScroll(ClampToInt(p), m_wndVScroll->minimum(), m_wndVScroll->maximum());
    m_bSettingBars = true;
    m_wndVScroll->setValue(doc.m_nFirstVisibleSample);
    m_bSettingBars = false;
    update();
}

void CQuarvisView::OnMouseWheel(int delta)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (CollectRows().empty())
        return;
    UpdateScrollRanges();
    doc.m_nFirstVisibleTrace = ClampScroll(ClampToInt(static_cast<std::int64_t>(doc.m_nFirstVisibleTrace) + delta),
                                           m_wndHScroll->minimum(), m_wndHScroll->maximum());
    m_bSettingBars = true;
    m_wndHScroll->setValue(doc.m_nFirstVisibleTrace);
    m_bSettingBars = false;
    update();
    doc.UpdateAllViews();
}

void CQuarvisView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    OnMouseWheel(delta.y() != 0 ? delta.y() : delta.x());
    event->accept();
}

CQuarvisView::ScrollCode CQuarvisView::CodeFromAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

// The bar has already moved by its own step; the designed step replaces it.
void CQuarvisView::OnHorizontalAction(int action)
{
    if (m_bSettingBars)
        return;
    OnHScroll(CodeFromAction(action), m_wndHScroll->sliderPosition());
    m_wndHScroll->setSliderPosition(m_pDoc->m_nFirstVisibleTrace);
}

void CQuarvisView::OnVerticalAction(int action)
{
    if (m_bSettingBars)
        return;
    OnVScroll(CodeFromAction(action), m_wndVScroll->sliderPosition());
    m_wndVScroll->setSliderPosition(m_pDoc->m_nFirstVisibleSample);
}
