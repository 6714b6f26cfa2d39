/*
 * Turns the document's current set and visible range into displayed rows, loads them into the
 * trace-window cache, and keeps the two scroll bars in step with the document's first visible
 * trace and sample. CollectRows is the single source of rows: SyncWindowRows and
 * UpdateScrollRanges each call it afresh, so a change to the document's set, channel or visible
 * range shows only after one of them runs. Scroll-bar actions pass through CodeFromAction into
 * OnHScroll or OnVScroll. These recompute the ranges, clamp the new position into them, write it
 * back to the document and set the bars again, with m_bSettingBars raised while they do. The tool,
 * hyperbola and channel commands end in commandStatesChanged or statusChanged, so the frame's
 * toolbar and the status panes follow the view.
 */
#include "app/dataview/quarvisview.h"

#include "app/dataview/dataviewframe.h"
#include "app/document/documentwindows.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/remotesliderdialogbar.h"
#include "app/dataview/slidetoolbar.h"
#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/filetext.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/windowplacement.h"

#include <QAction>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace {

// Saturates a 64-bit sum into the int range, so 3000000000 becomes INT_MAX instead of wrapping;
// offsets and trace counts are combined in 64 bits before they come here.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

CQuarvisView::CQuarvisView(CQuarvisDoc& doc, QWidget* parent) : QWidget(parent), m_pDoc(&doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers the client area
    m_wndHScroll = new QScrollBar(Qt::Horizontal, this);
    m_wndVScroll = new QScrollBar(Qt::Vertical, this);
    // The scales are built only here, once the bars exist; until then the members hold null bars.
    m_hScale = platform::ScrollBarScale(m_wndHScroll);
    m_vScale = platform::ScrollBarScale(m_wndVScroll);
    connect(m_wndHScroll, &QAbstractSlider::actionTriggered, this, &CQuarvisView::OnHorizontalAction);
    connect(m_wndVScroll, &QAbstractSlider::actionTriggered, this, &CQuarvisView::OnVerticalAction);
    // The marker tools' cursor: a cross with an open centre, hot spot in the middle.
    m_hCursorMarker = QCursor(QPixmap(QStringLiteral(":/cursors/marker.xpm")), 15, 15);
    setMouseTracking(true);  // hover, the status panes and the hyperbola follow the mouse
    setFocusPolicy(Qt::StrongFocus);
}

CQuarvisView::~CQuarvisView() = default;

// Rows start at the document's first visible profile and run for at most its visible count. They
// stop at the first column past the matrix or at a null profile, so fewer rows can come back. For
// example, first visible 3, count 4 and a matrix of 5 profiles give columns 3 and 4 only. The
// result is empty without a project or a current set.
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
        // The document answers with an int; any nonzero value means forward.
        row.forward = doc.IsProfileForward(row.profile) != 0;
        rows.push_back(row);
    }
    return rows;
}

// Replaces the shown rows and resets one guide rectangle per row. Any guide rectangles of a
// running zero-level drag are therefore dropped. The cache gets the rows together with the
// data-width, filter and migration switches as they stand now.
void CQuarvisView::SyncWindowRows()
{
    m_shownRows = CollectRows();
    m_rcGuides.assign(m_shownRows.size(), QRect());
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
    // The cache's answer is passed on, but the full recompute is flagged whether it succeeded or
    // not.
    const bool result = m_windows.LoadTraceWindow();
    // New traces: the next paint computes every pixel again.
    m_bRecomputeAll = true;
    return result;
}

void CQuarvisView::OnInitialUpdate()
{
    CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_pProject)
        return;
    // The placement is restored only when a frame is found among the ancestors.
    if (CDataViewFrame* frame = GetParentFrame()) {
        const platform::Settings store;
        std::string bytes;
        platform::WindowPlacement placement;
        // A stored place is fitted into the main window's window area; one that is no sane
        // rectangle is not taken.
        if (store.GetBinary(AppSettings::kDataView, bytes) && placement.FromBytes(bytes))
            placement.Apply(*frame->GetFrameWindow());
    }
    m_bRecomputeAll = true;
    const KRadarProfileSet* set = doc.GetCurrentSet();
    // The cursor profile starts as the current set's first profile, or null when the set has no
    // channel or no profile.
    m_pCursorProfile = set && set->m_matrix.GetChannelCount() > 0 && set->m_matrix.GetCount() > 0
                           ? set->m_matrix.GetProfile(0)
                           : nullptr;
    // No trace is under the mouse until it moves over a strip: the position pane stays
    // empty, the profile pane names the first profile.
    m_nCursorTrace = -1;
    m_nCursorSample = 0;
    m_nMarkerTool = 0;
    LoadTraceWindow();
    UpdateScrollRanges();
    const KQuarvisProject& project = *doc.m_pProject;
    // One channel, or no set at all, gives kSingleChannel, which UpdateChannelButton ignores;
    // otherwise the button shows the first set's current channel.
    const bool oneChannel = project.m_nChannels == 1 || project.m_sets.empty();
    UpdateChannelButton(oneChannel ? kSingleChannel : project.m_sets.front()->m_matrix.m_nCurChannel);
    update();
    emit commandStatesChanged();
    // The panes name the profile shown now, not one of a project that went.
    emit statusChanged();
}

// Nothing is stored without an open project. "MapVisible" is written whenever one is open, and the
// placement only when a frame is found.
void CQuarvisView::OnDestroy()
{
    CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_bProjectOpen)
        return;
    platform::Settings store;
    if (CDataViewFrame* frame = GetParentFrame())
        store.WriteBinary(AppSettings::kDataView, platform::WindowPlacement::Get(*frame->GetFrameWindow()).ToBytes());
    store.WriteInt(AppSettings::kMapVisible, doc.m_bMapVisible);
}

CDataViewFrame* CQuarvisView::GetParentFrame() const
{
    // With the child frame's layout, the view's parent is the frame's inner main window, so the
    // frame is found as the next ancestor.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CDataViewFrame*>(w))
            return frame;
    return nullptr;
}

void CQuarvisView::ToggleFilters()
{
    // Only the flag flips: the trace windows take it at the next SyncWindowRows, and no repaint is
    // asked for here.
    m_bFiltersEnabled = !m_bFiltersEnabled;
    emit commandStatesChanged();
}

void CQuarvisView::ToggleSurfaceMarkers()
{
    m_bSurfaceMarkers = m_bSurfaceMarkers ? 0 : 1;
    update();
}

void CQuarvisView::OnUpdateSurfaceMarkers(QAction& action) const
{
    // The check mark stands while the markers are off, and the text offers the opposite of the
    // current state.
    action.setChecked(m_bSurfaceMarkers == 0);
    action.setText(m_bSurfaceMarkers ? QStringLiteral("&Hide surface markers")
                                     : QStringLiteral("&Show surface markers"));
}

void CQuarvisView::OnUpdate()
{
    UpdateScrollRanges();
    update();
    emit commandStatesChanged();
}

void CQuarvisView::SetMarkerTool(int k)
{
    // Setting a tool always ends the overlay and frees its record.
    if (m_bHyperbolaMode) {
        // A tool ends the overlay; the slider bar is left as it is.
        m_pHyperbola.reset();
        m_bHyperbolaMode = false;
        update();
    }
    // Picking the active tool again turns tools off: with tool 3 active, k = 3 gives 0 and k = 5
    // gives 5.
    m_nMarkerTool = m_nMarkerTool == k ? 0 : k;
    emit commandStatesChanged();
}

void CQuarvisView::OnInsertHyperbola()
{
    // Either way the overlay leaves no marker tool active.
    m_nMarkerTool = 0;
    m_bHyperbolaMode = !m_bHyperbolaMode;
    if (!m_bHyperbolaMode) {
        m_pHyperbola.reset();
        // Turning the overlay off frees its record and sends the main frame UM_SHOW_SLIDER_BAR
        // with zero arguments.
        platform::SendMessage(m_pDoc->m_pMainFrame, UM_SHOW_SLIDER_BAR, 0, 0);
    } else {
        // A new overlay starts with the slider bar editing nothing and with the settings' velocity
        // narrowed to float.
        m_nSliderMode = 0;
        m_pHyperbola = std::make_unique<HyperbolaInfo>();
        m_pHyperbola->velocity = static_cast<float>(m_pDoc->GetSettings().m_dVelocity);
    }
    update();
    emit commandStatesChanged();
    emit statusChanged();
}

void CQuarvisView::RedrawEditedHyperbola()
{
    // Reads the record's clip, so this is only for while the overlay is on; the full repaint and
    // status report follow anyway.
    update(m_pHyperbola->clip);
    RedrawHyperbola();
}

void CQuarvisView::RedrawHyperbola()
{
    update();
    emit statusChanged();
}

void CQuarvisView::OnSliderBarHidden()
{
    m_nSliderMode = 0;
    update();
}

platform::LRESULT CQuarvisView::OnMessage(std::uint32_t msg, platform::WPARAM, platform::LPARAM)
{
    // Only this message is handled; every message answers 0.
    if (msg == UM_SLIDER_BAR_HIDDEN)
        OnSliderBarHidden();
    return 0;
}

bool CQuarvisView::HasSeveralChannels() const
{
    return m_pDoc->m_pProject && m_pDoc->m_pProject->m_nChannels > 1;
}

void CQuarvisView::OnChangeChannel()
{
    CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_pProject || doc.m_pProject->m_sets.empty() || !HasSeveralChannels())
        return;
    // Flips between the two channels, 0 to 1 and 1 to 0, taking the first set's channel as the one
    // for all sets; a current channel above 1 would go negative and end the switch.
    const int channel = 1 - doc.m_pProject->m_sets.front()->m_matrix.m_nCurChannel;
    if (channel < 0)
        return;
    // Asked first where the other channel has markers of its own.
    const bool mirror = doc.MayCopyMarkersToOtherChannel(true);
    // Each set that has the target channel switches; with mirroring on, it first copies its
    // current channel's markers across.
    for (const auto& set : doc.m_pProject->m_sets) {
        KProfileMatrix& matrix = set->m_matrix;
        // A set without that channel keeps its own rather than pointing past its rows.
        if (matrix.GetChannelCount() <= channel)
            continue;
        if (mirror)
            matrix.CopyMarkersToOtherChannel();
        matrix.m_nCurChannel = channel;
    }
    // The list numbers the markers of the current channel: it is built again, and the
    // current marker (of the other channel) is no longer current.
    doc.m_nCurMarker = -1;
    doc.m_pCurMarker = nullptr;
    // The marker list is refilled with the document's address as the message's argument.
    platform::SendMessage(doc.m_pMarkerList, UM_FILL_MARKER_LIST, 0, reinterpret_cast<platform::LPARAM>(&doc));
    UpdateChannelButton(channel);
    LoadTraceWindow();
    const KRadarProfileSet* set = doc.GetCurrentSet();
    // The cursor moves to the new channel's first profile only when a cursor profile was set.
    if (m_pCursorProfile && set && set->m_matrix.GetCount() > 0)
        m_pCursorProfile = set->m_matrix.GetProfile(0);
    UpdateScrollRanges();
    update();
    emit commandStatesChanged();
    // The status panes name the new channel's profile at once.
    emit statusChanged();
    // The other views of the document follow the new channel.
    doc.UpdateAllViews();
}

void CQuarvisView::UpdateChannelButton(int channel)
{
    if (channel == kSingleChannel)
        return;
    if (CDataViewFrame* frame = GetParentFrame())
        frame->SetChannelImage(channel);
}

void CQuarvisView::UpdateScrollRanges()
{
    CQuarvisDoc& doc = *m_pDoc;
    const std::vector<RadargramRow> rows = CollectRows();
    // Without rows the bars keep their old ranges and the document's position is not checked.
    if (rows.empty())
        return;
    // A is the largest offset among the rows, L the longest reach past an offset. Offsets 0 and 50
    // with last traces 200 and 300 give A = 50 and L = max(200, 250) = 250. The first trace must
    // then lie within −50..250, or it is reset to −50.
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
    // The strip height is at least 1, so the page step and the vertical range never use zero.
    const int strip = std::max(v.StripHeight(), 1);
    const int samples0 = rows.front().profile->m_header.GetSamples();
    m_bSettingBars = true;
    // Qt's range is that of the first visible position, the designed one that of the data.
    // Profiles placed absurdly far apart give a range too wide for the widget: it is
    // shown in coarser steps, the first visible trace stays exact.
    const int hMin = ClampToInt(-before);
    // The maximum L − width may fall below the minimum for short data; ClampScroll then settles on
    // the minimum.
    m_hScale.SetRange(hMin, ClampToInt(longest - v.width), v.width, 10);
    m_hScale.SetValue(doc.m_nFirstVisibleTrace);
    // The vertical range comes from the first row only: 512 samples and a strip of 200 give 0..312
    // with a page of 200.
    m_vScale.SetRange(0, samples0 - strip, strip, 10);
    m_vScale.SetValue(doc.m_nFirstVisibleSample);
    m_bSettingBars = false;
}

int CQuarvisView::ClampScroll(int value, int minimum, int maximum)
{
    // When maximum lies below minimum, minimum wins: (30, −50, −80) gives −50.
    return std::max(minimum, std::min(value, std::max(minimum, maximum)));
}

void CQuarvisView::OnHScroll(ScrollCode code, int trackPos)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (CollectRows().empty())
        return;
    const int width = BuildState(size()).view.width;
    // Computed in 64 bits so a step near the int limits cannot overflow before ClampToInt.
    std::int64_t p = doc.m_nFirstVisibleTrace;
    switch (code) {
    // A line step is 10 traces, and a page step is half the data width.
    case SB_LINEUP: p -= 10; break;
    case SB_LINEDOWN: p += 10; break;
    case SB_PAGEUP: p -= width / 2; break;
    case SB_PAGEDOWN: p += width / 2; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = trackPos; break;
    // The bar's ends go half a page, as the page keys do.
    case SB_TOP: p -= width / 2; break;
    case SB_BOTTOM: p += width / 2; break;
    case SB_ENDSCROLL: return;
    }
    // Ranges are recomputed before the clamp, since the rows or the size may have changed since
    // they were last set.
    UpdateScrollRanges();
    doc.m_nFirstVisibleTrace = ClampScroll(ClampToInt(p), m_hScale.Minimum(), m_hScale.Maximum());
    m_bSettingBars = true;
    m_hScale.SetValue(doc.m_nFirstVisibleTrace);
    m_bSettingBars = false;
    update();
    // Horizontal moves reach the other views; vertical ones below repaint this view only.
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
    case SB_TOP: p -= height / 2; break;
    case SB_BOTTOM: p += height / 2; break;
    case SB_ENDSCROLL: return;
    }
    UpdateScrollRanges();
    doc.m_nFirstVisibleSample = ClampScroll(ClampToInt(p), m_vScale.Minimum(), m_vScale.Maximum());
    m_bSettingBars = true;
    m_vScale.SetValue(doc.m_nFirstVisibleSample);
    m_bSettingBars = false;
    update();
}

void CQuarvisView::OnMouseWheel(int delta)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (CollectRows().empty())
        return;
    UpdateScrollRanges();
    // The wheel's delta moves the first trace by that many traces: one 120-unit notch forward
    // moves it 120 traces on.
    doc.m_nFirstVisibleTrace = ClampScroll(ClampToInt(static_cast<std::int64_t>(doc.m_nFirstVisibleTrace) + delta),
                                           m_hScale.Minimum(), m_hScale.Maximum());
    m_bSettingBars = true;
    m_hScale.SetValue(doc.m_nFirstVisibleTrace);
    m_bSettingBars = false;
    update();
    doc.UpdateAllViews();
}

void CQuarvisView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The vertical wheel is used when it turned, the horizontal one otherwise.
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
    // Any other action, SliderNoAction included, maps to SB_ENDSCROLL.
    default: return SB_ENDSCROLL;
    }
}

// The bar has already moved by its own step; the designed step replaces it.
void CQuarvisView::OnHorizontalAction(int action)
{
    if (m_bSettingBars)
        return;
    OnHScroll(CodeFromAction(action), m_hScale.SliderPosition());
    // The thumb is put back on the document's clamped position, so the bar shows the designed step
    // and not its own.
    m_hScale.ShowSliderPosition(m_pDoc->m_nFirstVisibleTrace);
}

void CQuarvisView::OnVerticalAction(int action)
{
    if (m_bSettingBars)
        return;
    OnVScroll(CodeFromAction(action), m_vScale.SliderPosition());
    m_vScale.ShowSliderPosition(m_pDoc->m_nFirstVisibleSample);
}

// --- Mouse, keys, menus and status panes -------------------------------------------

void CQuarvisView::OnCommand32808()
{
    CQuarvisDoc& doc = *m_pDoc;
    const KRadarProfileSet* set = doc.GetCurrentSet();
    if (!set || set->m_matrix.GetChannelCount() == 0 || set->m_matrix.GetCount() == 0)
        return;
    // 10000 divided by the first profile's trace interval, truncated: an interval of 0.05 gives
    // trace 200000. A zero interval gives infinity, which the clamp turns into INT_MAX.
    // UpdateScrollRanges then puts any first trace past the data back to the start.
    const double trace = std::trunc(10000.0 / set->m_matrix.GetProfile(0)->m_header.GetTraceInterval());
    // A header without a trace interval gives no place to go.
    if (std::isnan(trace))
        return;
    doc.m_nFirstVisibleTrace = static_cast<int>(std::clamp<double>(trace, std::numeric_limits<int>::min(),
                                                                   std::numeric_limits<int>::max()));
    UpdateScrollRanges();
    update();
    doc.UpdateAllViews();
}

QString CQuarvisView::OnUpdateStatusProfile() const
{
    // While the overlay is on, the profile pane shows its velocity and radius instead of the
    // profile.
    if (m_bHyperbolaMode && m_pHyperbola)
        return QString::fromUtf8(platform::Format("Velocity: %5.2f m/\xC2\xB5s  Radius: %5.2f m",
                                                  static_cast<double>(m_pHyperbola->velocity),
                                                  static_cast<double>(m_pHyperbola->radius)));
    if (!IsProjectProfile(m_pCursorProfile))
        return QString();
    return QStringLiteral("Profile: ") + platform::DecodeText(GetFileNameFromPath(m_pCursorProfile->GetDataPath())) +
           (m_pDoc->GetSettings().m_bData32 ? QStringLiteral(" (32 bits)") : QStringLiteral(" (16 bits)"));
}

QString CQuarvisView::OnUpdateStatusPosition() const
{
    if (!IsProjectProfile(m_pCursorProfile))
        return QString();
    const int n = m_pCursorProfile->m_header.m_lastTrace;
    if (m_nCursorTrace < 0 || m_nCursorTrace >= n)
        return QString();
    // A reversed profile counts from its other end: with 100 traces, cursor trace 10 shows as 89.
    const int trace = m_pDoc->IsProfileForward(m_pCursorProfile) ? m_nCursorTrace : n - m_nCursorTrace - 1;
    return QString::fromStdString(platform::Format("Trace: %i   Sample: %i", trace, m_nCursorSample));
}

// Gives other code the view as a plain widget.
QWidget* ProfileViewWindow(CQuarvisView* view)
{
    return view;
}

void ProfileViewInitialUpdate(CQuarvisView& view)
{
    view.OnInitialUpdate();
}
