/*
 * Draws the current profile set as a radargram in which each visible profile is a horizontal
 * strip, and lets the user scroll, print, place and drag markers, drag the zero level and move a
 * hyperbola overlay. Rows come from the document through CollectRows, are handed to the trace
 * window by SyncWindowRows, and BuildState turns them into the renderer's state, reloading the
 * window whenever rows or data options no longer match what it holds; paintEvent then shows the
 * rendered image. The scroll position lives in the document's first visible trace and sample, and
 * the scroll bars only mirror it, with m_bSettingBars keeping the action handlers out while the
 * view sets them. Marker selection is held by the main frame and asked for by message, while
 * marker changes go to the document.
 */
#include "app/quarvisview.h"

#include "app/childframe.h"
#include "app/dxfobject.h"
#include "app/quarvisdoc.h"
#include "app/remotesliderdialogbar.h"
#include "app/slidetoolbar.h"
#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/filetext.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/beep.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/guimessagebox.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/windowplacement.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace {

// Saturates a 64-bit value to int: 3000000000 becomes 2147483647.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Commands of the hyperbola's context menu.
enum HyperbolaCommand : int {
    kHyperbolaColor = 1,
    kHyperbolaVelocity = 2,
    kHyperbolaRadius = 3,
    kHyperbolaAngle = 4,
    kHyperbolaSetVelocity = 5,
};
// Commands of the marker context menu.
enum MarkerMenuCommand : int {
    kMenuEditMarker = 2,
    kMenuDeleteMarker = 3,
    kMenuFilters = 4,
    kMenuInsertFirst = 10,  // marker types 0..6
    kMenuGpsHorizontal = 21,
    kMenuGpsVertical = 22,
    kMenuGpsLeft = 23,
    kMenuGpsRight = 24,
    kMenuBaselineStart = 25,
    kMenuBaselineEnd = 26,
    kMenuInsertMore = 30,  // marker types 7..13, clear of the profile-order ids
};
// Types 0..6 map to ids 10..16 and types 7..13 to ids 30..36, so type 9 has id 32.
constexpr int kMarkerTypeCount = 14;
constexpr int kFirstTypesWithIds = 7;
constexpr int kZeroMarkReach = 5;  // pixels either side of a zero-level mark
constexpr int kMarkerReach = 8;    // pixels either side of a marker's point
// Upper bound of the velocity arrow keys; the lower bound is 0.
constexpr float kMaxVelocity = 300.0f;

// Packs red into the low byte, then green, then blue: (255, 128, 0) gives 0x0080FF.
std::uint32_t ColorRefFrom(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// Unpacks the same layout; the top byte is ignored.
QColor FromColorRef(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The id is stored as the action's data; `checked` below 0 leaves the entry uncheckable, 0 or 1
// makes it checkable with that state.
QAction* AddEntry(QMenu& menu, const QString& text, int id, bool enabled = true, int checked = -1)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
    if (checked >= 0) {
        action->setCheckable(true);
        action->setChecked(checked != 0);
    }
    return action;
}

// The four-iterator std::equal also compares lengths, so rows match only with equal counts and the
// same profile, offset and direction in order.
bool SameRows(const std::vector<RadargramRow>& a, const std::vector<RadargramRow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RadargramRow& x, const RadargramRow& y) {
        return x.profile == y.profile && x.offset == y.offset && x.forward == y.forward;
    });
}

}  // namespace

// The scroll bars are children placed by resizeEvent; their actionTriggered signals run the view's
// own scroll steps.
CQuarvisView::CQuarvisView(CQuarvisDoc& doc, QWidget* parent) : QWidget(parent), m_pDoc(&doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers the client area
    m_wndHScroll = new QScrollBar(Qt::Horizontal, this);
    m_wndVScroll = new QScrollBar(Qt::Vertical, this);
    m_wndHScroll->setSingleStep(10);
    m_wndVScroll->setSingleStep(10);
    connect(m_wndHScroll, &QAbstractSlider::actionTriggered, this, &CQuarvisView::OnHorizontalAction);
    connect(m_wndVScroll, &QAbstractSlider::actionTriggered, this, &CQuarvisView::OnVerticalAction);
    // The marker tools' cursor: a cross with an open centre, hot spot in the middle.
    m_hCursorMarker = QCursor(QPixmap(QStringLiteral(":/cursors/marker.xpm")), 15, 15);
    setMouseTracking(true);  // hover, the status panes and the hyperbola follow the mouse
    setFocusPolicy(Qt::StrongFocus);
}

CQuarvisView::~CQuarvisView() = default;

// One row per visible profile from the document's first visible one, stopping at the set's end or
// the first null profile; no project or set gives no rows.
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
        // Tells the renderer which way the profile's traces run across the strip.
        row.forward = doc.IsProfileForward(row.profile) != 0;
        rows.push_back(row);
    }
    return rows;
}

// Keeps m_shownRows equal to what the trace window is loaded with, so BuildState can detect a
// stale window; guides reset to one empty rectangle per row.
void CQuarvisView::SyncWindowRows()
{
    m_shownRows = CollectRows();
    m_rcGuides.assign(m_shownRows.size(), QRect());
    std::vector<TraceWindowRow> windowRows;
    for (const RadargramRow& r : m_shownRows)
        windowRows.push_back({r.profile, r.offset, r.forward});
    const AppSettings& settings = m_pDoc->GetSettings();
    m_windows.SetRows(std::move(windowRows));
    // The options are stored with the rows so the next BuildState can compare them too.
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

// Restores the frame's stored placement, tracks the first profile for the status panes, clears any
// marker tool and loads traces before the scroll ranges, which need the rows.
void CQuarvisView::OnInitialUpdate()
{
    CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_pProject)
        return;
    if (CChildFrame* frame = GetParentFrame()) {
        const platform::Settings store;
        std::string bytes;
        platform::WindowPlacement placement;
        // A stored place on a screen that is no longer there is not taken.
        if (store.GetBinary(AppSettings::kDataView, bytes) && placement.FromBytes(bytes))
            placement.Apply(*frame);
    }
    m_bRecomputeAll = true;
    const KRadarProfileSet* set = doc.GetCurrentSet();
    m_pCursorProfile = set && set->m_matrix.GetChannelCount() > 0 && set->m_matrix.GetCount() > 0
                           ? set->m_matrix.GetProfile(0)
                           : nullptr;
    m_nMarkerTool = 0;
    LoadTraceWindow();
    UpdateScrollRanges();
    const KQuarvisProject& project = *doc.m_pProject;
    // A single channel or no sets gives kSingleChannel, which leaves the toolbar image as it is.
    const bool oneChannel = project.m_nChannels == 1 || project.m_sets.empty();
    UpdateChannelButton(oneChannel ? kSingleChannel : project.m_sets.front()->m_matrix.m_nCurChannel);
    update();
    emit commandStatesChanged();
}

// Placement and map visibility are stored only while a project is open.
void CQuarvisView::OnDestroy()
{
    CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_bProjectOpen)
        return;
    platform::Settings store;
    if (const CChildFrame* frame = GetParentFrame())
        store.WriteBinary(AppSettings::kDataView, platform::WindowPlacement::Get(*frame).ToBytes());
    store.WriteInt(AppSettings::kMapVisible, doc.m_bMapVisible);
}

// Walks up the parent chain to the first CChildFrame; null when the view sits in none.
CChildFrame* CQuarvisView::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame;
    return nullptr;
}

// Only flips the flag; the next BuildState finds it differs from the window's and reloads.
void CQuarvisView::ToggleFilters()
{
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
    action.setChecked(m_bSurfaceMarkers == 0);
    action.setText(m_bSurfaceMarkers ? QStringLiteral("&Hide surface markers")
                                     : QStringLiteral("&Show surface markers"));
}

// Scroll ranges come first, since they may move the first visible trace before the repaint.
void CQuarvisView::OnUpdate()
{
    UpdateScrollRanges();
    update();
    emit commandStatesChanged();
}

// Choosing the active tool again turns it off; any tool choice ends the hyperbola overlay.
void CQuarvisView::SetMarkerTool(int k)
{
    if (m_bHyperbolaMode) {
        // A tool ends the overlay; the slider bar is left as it is.
        m_pHyperbola.reset();
        m_bHyperbolaMode = false;
        update();
    }
    m_nMarkerTool = m_nMarkerTool == k ? 0 : k;
    emit commandStatesChanged();
}

// Turning the overlay on starts it at the settings' velocity with no slider; turning it off also
// asks the main frame to hide the slider bar. Any marker tool is dropped either way.
void CQuarvisView::OnInsertHyperbola()
{
    m_nMarkerTool = 0;
    m_bHyperbolaMode = !m_bHyperbolaMode;
    if (!m_bHyperbolaMode) {
        m_pHyperbola.reset();
        platform::SendMessage(m_pDoc->m_pMainFrame, UM_SHOW_SLIDER_BAR, 0, 0);
    } else {
        m_nSliderMode = 0;
        m_pHyperbola = std::make_unique<HyperbolaInfo>();
        m_pHyperbola->velocity = static_cast<float>(m_pDoc->GetSettings().m_dVelocity);
    }
    update();
    emit commandStatesChanged();
    emit statusChanged();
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

// Only the slider-bar-hidden message is acted on; every message returns 0.
platform::LRESULT CQuarvisView::OnMessage(std::uint32_t msg, platform::WPARAM, platform::LPARAM)
{
    if (msg == UM_SLIDER_BAR_HIDDEN)
        OnSliderBarHidden();
    return 0;
}

bool CQuarvisView::HasSeveralChannels() const
{
    return m_pDoc->m_pProject && m_pDoc->m_pProject->m_nChannels > 1;
}

// Flips every set between channels 0 and 1 from the first set's current channel, copying markers
// to the other channel first; a current channel above 1 gives a negative channel and nothing
// changes.
void CQuarvisView::OnChangeChannel()
{
    CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_pProject || doc.m_pProject->m_sets.empty() || !HasSeveralChannels())
        return;
    const int channel = 1 - doc.m_pProject->m_sets.front()->m_matrix.m_nCurChannel;
    if (channel < 0)
        return;
    for (const auto& set : doc.m_pProject->m_sets) {
        KProfileMatrix& matrix = set->m_matrix;
        // A set without that channel keeps its own rather than pointing past its rows.
        if (matrix.GetChannelCount() <= channel)
            continue;
        matrix.CopyMarkersToOtherChannel();
        matrix.m_nCurChannel = channel;
    }
    // The list numbers the markers of the current channel: it is built again, and the
    // current marker (of the other channel) is no longer current.
    doc.m_nCurMarker = -1;
    doc.m_pCurMarker = nullptr;
    platform::SendMessage(doc.m_pMarkerList, UM_FILL_MARKER_LIST, 0, reinterpret_cast<platform::LPARAM>(&doc));
    UpdateChannelButton(channel);
    LoadTraceWindow();
    // The status panes move to the new channel's first profile only when a profile was being
    // tracked.
    const KRadarProfileSet* set = doc.GetCurrentSet();
    if (m_pCursorProfile && set && set->m_matrix.GetCount() > 0)
        m_pCursorProfile = set->m_matrix.GetProfile(0);
    UpdateScrollRanges();
    update();
    emit commandStatesChanged();
    doc.UpdateAllViews();
}

void CQuarvisView::UpdateChannelButton(int channel)
{
    if (channel == kSingleChannel)
        return;
    if (CChildFrame* frame = GetParentFrame())
        frame->GetToolBar()->SetChannelImage(channel);
}

// Builds the renderer's state for a client size: rows, settings, the laid-out data area, the
// selection callback, the hyperbola and the set's offsets. It also reloads a stale trace window,
// so every draw and layout query goes through here.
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

    bool clamped = false;
    state.view = RadargramRenderer::LayOutDataArea(state, doc.m_nFirstVisibleTrace, doc.m_nFirstVisibleSample,
                                                   &clamped);
    // A clamped position leaves the kept pixels showing another place, so the next draw computes
    // them all.
    if (clamped) {
        m_bRecomputeAll = true;
    }
    // The document learns how many traces fit across the data area.
    doc.m_nVisibleTraces = state.view.width;
    // Selected markers get their squares: the marker list holds the selection.
    if (platform::MessageTarget* mainFrame = doc.m_pMainFrame)
        state.isMarkerSelected = [mainFrame](int index) {
            return index >= 0 &&
                   platform::SendMessage(mainFrame, UM_IS_MARKER_SELECTED, static_cast<platform::WPARAM>(index), 1) != 0;
        };
    if (m_bHyperbolaMode && m_pHyperbola) {
        // The strip's profile may have gone with a reload of the project.
        if (m_pHyperbola->profile && !IsProjectProfile(m_pHyperbola->profile))
            m_pHyperbola->profile = nullptr;
        state.hyperbola = m_pHyperbola.get();
    }
    if (state.hasSet) {
        const auto setIndex = static_cast<std::size_t>(doc.m_nCurSet);
        if (setIndex < doc.m_setOffsets.size())
            state.setOffset = doc.m_setOffsets[setIndex];
        // The starting global marker index of the visible rows, the same one ShownMarkers counts
        // from.
        if (!state.rows.empty())
            state.markerIndexOffset = doc.GetMarkerIndexOffset();
    }
    return state;
}

// The image is at least one pixel each way and stays white when no project is open.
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
    // With a 400-trace-wide area, moving the first trace by 500 leaves no overlap.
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
    // What a drag shows on top: the zero-level guides inverted, the marker's box outlined.
    if (m_bDragZeroLevel && m_bGuidesDrawn) {
        // XOR with white inverts the pixels under each guide line.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (const QRect& guide : m_rcGuides)
            if (!guide.isEmpty())
                painter.fillRect(guide, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_bDragMarker) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // Shrinking by one keeps the one-pixel outline on the box's own 2*kMarkerReach square.
        painter.drawRect(m_rcMarker.adjusted(0, 0, -1, -1));
    }
    return picture;
}

// Gathers what printing needs: rows, the data height and first sample as the screen layout gives
// them, and the set's offset.
RadargramPageState CQuarvisView::BuildPageState() const
{
    const CQuarvisDoc& doc = *m_pDoc;
    RadargramPageState page;
    page.settings = &doc.GetSettings();
    page.filtersEnabled = m_bFiltersEnabled;
    page.migration = doc.m_bMigration != 0;
    page.documentPath = doc.GetPathName();
    const std::vector<RadargramRow> rows = CollectRows();
    std::vector<DataRowExtent> extents;
    for (const RadargramRow& r : rows) {
        page.rows.push_back({r.profile, r.offset, r.forward});
        extents.push_back({r.profile->m_header.m_lastTrace, r.offset});
    }
    // The screen's layout, worked out on copies: printing moves nothing on the screen.
    int firstTrace = doc.m_nFirstVisibleTrace;
    int firstSample = doc.m_nFirstVisibleSample;
    const int samples0 = rows.empty() ? 0 : rows.front().profile->m_header.GetSamples();
    const DataViewTransform v =
        ComputeDataRect(width(), height(), extents, samples0, firstTrace, firstSample);
    page.dataHeight = rows.empty() ? 0 : v.height;
    page.firstSample = v.firstSample;
    const auto setIndex = static_cast<std::size_t>(doc.m_nCurSet);
    if (doc.GetCurrentSet() && setIndex < doc.m_setOffsets.size())
        page.setOffset = doc.m_setOffsets[setIndex];
    return page;
}

void CQuarvisView::OnPreparePrinting(platform::PrintInfo& info)
{
    // The page count comes from the layout for the printer's page, the data height and the rows.
    const RadargramPageState page = BuildPageState();
    const RadargramPage::Layout layout =
        RadargramPage::ComputeLayout(info, page.dataHeight, static_cast<int>(page.rows.size()));
    info.m_nMaxPage = RadargramPage::PageCount(layout, page.rows);
}

void CQuarvisView::OnPrint(QPainter& painter, const platform::PrintInfo& info)
{
    m_page.Draw(painter, BuildPageState(), info);
}

std::string CQuarvisView::GetPrintTitle() const
{
    return m_pDoc->GetPrintTitle();
}

std::string CQuarvisView::GetDefaultPdfPath() const
{
    return m_pDoc->GetPdfPath("");
}

void CQuarvisView::paintEvent(QPaintEvent*)
{
    const QImage picture = RenderPicture();
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
    // The square between the two scroll bars.
    painter.fillRect(width() - kScrollBarSize, height() - kScrollBarSize, kScrollBarSize, kScrollBarSize,
                     palette().window());
    // A sample file found shortened while its traces were read is told of after the
    // paint: no box opens in the middle of one.
    if (!m_bChangeReportQueued && m_pDoc->HasUntoldDataFileChanges()) {
        // The flag keeps a second report from being queued until the queued one has run.
        m_bChangeReportQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bChangeReportQueued = false;
                m_pDoc->ReportChangedDataFiles();
            },
            Qt::QueuedConnection);
    }
}

// The bars take the bottom and right kScrollBarSize pixels with widths never below 0; ranges then
// follow the new size.
void CQuarvisView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    m_wndHScroll->setGeometry(0, cy - kScrollBarSize, std::max(cx - kScrollBarSize, 0), kScrollBarSize);
    m_wndVScroll->setGeometry(cx - kScrollBarSize, 0, kScrollBarSize, std::max(cy - kScrollBarSize, 0));
    UpdateScrollRanges();
}

// The horizontal range runs from minus the largest offset to the longest extent past its offset,
// less one screen width; the vertical one covers the first row's samples less one strip. A first
// visible trace outside the span resets to the leftmost place. Offsets 0 and 50 with last traces
// 1000 and 800 give before 50 and longest max(1000, 750) = 1000, so -50 to 1000 minus the width.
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
    // While set, the action handlers return at once.
    m_bSettingBars = true;
    // Qt's range is that of the first visible position, the designed one that of the data.
    const int hMin = ClampToInt(-before);
    m_wndHScroll->setRange(hMin, std::max(hMin, ClampToInt(longest - v.width)));
    m_wndHScroll->setPageStep(std::max(v.width, 1));
    m_wndHScroll->setValue(doc.m_nFirstVisibleTrace);
    // 512 samples and a 100-pixel strip give a vertical range of 0 to 412.
    m_wndVScroll->setRange(0, std::max(0, samples0 - strip));
    m_wndVScroll->setPageStep(strip);
    m_wndVScroll->setValue(doc.m_nFirstVisibleSample);
    m_bSettingBars = false;
}

// A maximum below the minimum counts as the minimum: ClampScroll(5, 10, 3) is 10.
int CQuarvisView::ClampScroll(int value, int minimum, int maximum)
{
    return std::max(minimum, std::min(value, std::max(minimum, maximum)));
}

// Moves the first visible trace 10 per line and half the visible width per page, or to the thumb
// position; other views follow through UpdateAllViews.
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
    // The bar's ends go half a page, as the page keys do.
    case SB_TOP: p -= width / 2; break;
    case SB_BOTTOM: p += width / 2; break;
    case SB_ENDSCROLL: return;
    }
    // Ranges are brought up to date before the clamp so a changed data area is respected.
    UpdateScrollRanges();
    doc.m_nFirstVisibleTrace = ClampScroll(ClampToInt(p), m_wndHScroll->minimum(), m_wndHScroll->maximum());
    m_bSettingBars = true;
    m_wndHScroll->setValue(doc.m_nFirstVisibleTrace);
    m_bSettingBars = false;
    update();
    doc.UpdateAllViews();
}

// The vertical counterpart, stepping in samples with half the data height per page; only this view
// repaints.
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
    doc.m_nFirstVisibleSample = ClampScroll(ClampToInt(p), m_wndVScroll->minimum(), m_wndVScroll->maximum());
    m_bSettingBars = true;
    m_wndVScroll->setValue(doc.m_nFirstVisibleSample);
    m_bSettingBars = false;
    update();
}

// Scrolls horizontally by the raw wheel delta in traces: one 120-unit notch moves 120 traces.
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
    // A horizontal wheel is used only when there is no vertical delta.
    OnMouseWheel(delta.y() != 0 ? delta.y() : delta.x());
    event->accept();
}

// SliderNoAction and any other action map to SB_ENDSCROLL, which both scroll handlers ignore.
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
    // The bar's own position is used only for thumb moves; afterwards the bar is put back on the
    // document's value.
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

// --- Mouse, keys, menus and status panes -------------------------------------------

DataViewTransform CQuarvisView::Layout()
{
    // Goes through BuildState, so it can reload a stale trace window.
    return BuildState(size()).view;
}

// True only for a profile the project holds now; a pointer kept from before a reload is compared,
// never dereferenced.
bool CQuarvisView::IsProjectProfile(const KRadarProfile* profile) const
{
    if (!profile || !m_pDoc->m_pProject)
        return false;
    for (const auto& set : m_pDoc->m_pProject->m_sets) {
        const KProfileMatrix& matrix = set->m_matrix;
        const int count = matrix.GetChannelCount() > 0 ? matrix.GetCount() : 0;
        for (int column = 0; column < count; ++column)
            if (matrix.GetProfile(column) == profile)
                return true;
    }
    return false;
}

int CQuarvisView::FirstRowSamples() const
{
    const std::vector<RadargramRow> rows = CollectRows();
    return rows.empty() ? 0 : rows.front().profile->m_header.GetSamples();
}

// Markers of the visible rows that land in the data area, each with its global index and a
// 16-pixel box; indexes count every marker of a row, drawn or not, starting at the document's
// offset.
std::vector<CQuarvisView::ShownMarker> CQuarvisView::ShownMarkers(const DataViewTransform& v)
{
    std::vector<ShownMarker> shown;
    CQuarvisDoc& doc = *m_pDoc;
    KRadarProfileSet* set = doc.GetCurrentSet();
    if (!set)
        return shown;
    const std::vector<RadargramRow> rows = CollectRows();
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

// A strip is StripHeight tall less a two-pixel gap: with height 100, strip 2 starts at marginY +
// 200 and spans 98 pixels.
QRect CQuarvisView::StripRect(const DataViewTransform& v, int k)
{
    const int h = v.StripHeight();
    return QRect(v.marginX, v.marginY + k * h, v.width, std::max(h - 2, 0));
}

// With marginY 10, strip height 100 and three rows, y 215 gives (215 - 10) / 100 = strip 2; the
// data area's bottom pixel row gives -1.
int CQuarvisView::RowAtClick(const DataViewTransform& v, QPoint point)
{
    const int h = v.StripHeight();
    if (h < 1 || point.x() < v.marginX || point.x() >= v.marginX + v.width || point.y() < v.marginY ||
        point.y() >= v.marginY + v.height - 1)
        return -1;
    const int k = (point.y() - v.marginY) / h;
    // The pixel rows below the last strip (the data height shared out by the rows
    // leaves a remainder) belong to no strip.
    return k < v.rows ? k : -1;
}

// Trace in the row's own numbering: x from the data area's left, plus the first visible trace and
// the row's offset.
int CQuarvisView::TraceAt(const DataViewTransform& v, int row, QPoint point) const
{
    const std::vector<RadargramRow> rows = CollectRows();
    const std::int64_t offset = row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].offset : 0;
    return ClampToInt(static_cast<std::int64_t>(point.x()) - v.marginX + v.firstTrace + offset);
}

// Sample within strip `row`: the y distance into that strip plus the first visible sample.
int CQuarvisView::SampleAt(const DataViewTransform& v, int row, QPoint point)
{
    return ClampToInt(static_cast<std::int64_t>(point.y()) - v.marginY + v.firstSample -
                      static_cast<std::int64_t>(row) * v.StripHeight());
}

// True only beside the data area, within kZeroMarkReach pixels of a strip's zero-level row. With
// zero level 30, first sample 10, strip height 100 and marginY 5, marks sit at y 25, 125, 225 and
// y 28 hits.
bool CQuarvisView::IsOverZeroMark(const DataViewTransform& v, QPoint point) const
{
    const int h = v.StripHeight();
    if (h < 1 || v.width < 1 || (point.x() >= v.marginX && point.x() < v.marginX + v.width))
        return false;
    // The marks sit where the axes draw them: at the zero level's row of the strips as
    // they are scrolled.
    const std::int64_t z = static_cast<std::int64_t>(m_pDoc->GetSettings().m_nZeroLevel) - v.firstSample;
    if (z < 0 || z >= h)
        return false;
    for (int k = 0; k < v.rows; ++k) {
        const std::int64_t row = v.marginY + z + static_cast<std::int64_t>(k) * h;
        if (std::llabs(point.y() - row) < kZeroMarkReach)
            return true;
    }
    return false;
}

// Clears the document's current marker and sends the select message with index -1.
void CQuarvisView::ClearSelection()
{
    CQuarvisDoc& doc = *m_pDoc;
    doc.m_nCurMarker = -1;
    doc.m_pCurMarker = nullptr;
    platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(-1), 0);
}

// Selects the marker in the list, makes it current in the document and keeps its box and row for a
// drag.
void CQuarvisView::SelectShownMarker(const ShownMarker& shown)
{
    CQuarvisDoc& doc = *m_pDoc;
    platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(shown.index), 0);
    doc.m_nCurMarker = shown.index;
    doc.m_pCurMarker = shown.marker;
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
    // The press point and the last point give the pixel movement applied at release.
    m_ptStart = m_ptLast = point;
    // The marker's own profile is the one the drag moves it in.
    if (m_nMarkerRow >= 0)
        m_pDoc->m_nCurProfile = m_pDoc->m_nFirstVisibleProfile + m_nMarkerRow;
}

// Markers take precedence over the zero-level marks.
void CQuarvisView::UpdateCursor()
{
    if (m_bOverMarker || m_bDragMarker)
        setCursor(m_hCursorSizeAll);
    else if (m_bOverZeroMark || m_bDragZeroLevel)
        setCursor(m_hCursorSizeNS);
    else
        setCursor(m_hCursorArrow);
}

// Tracks the mouse for the status panes, then handles either a marker tool's tracking, a
// zero-level drag, a marker drag or hovering over selected markers; the hyperbola apex follows
// when no slider is shown.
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
        // With marginY 10 and strip height 100, y 235 gives sample 25 plus the first visible
        // sample.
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
        // The new level is the start level plus the vertical movement: level 40 dragged 15 pixels
        // up gives 25, kept within the first row's samples.
        const std::int64_t level = static_cast<std::int64_t>(m_nZeroLevelAtStart) + point.y() - m_ptStart.y();
        settings.m_nZeroLevel = static_cast<int>(std::clamp<std::int64_t>(level, 0, std::max(FirstRowSamples() - 1, 0)));
        m_ptLast = point;
        // Guides are rebuilt at the new level in every shown strip; RenderPicture inverts them.
        m_rcGuides.assign(static_cast<std::size_t>(shownRows), QRect());
        for (int k = 0; k < shownRows; ++k)
            m_rcGuides[static_cast<std::size_t>(k)] =
                QRect(v.marginX, v.marginY + settings.m_nZeroLevel - v.firstSample + k * h, v.width, 1);
        m_bGuidesDrawn = true;
        update();
    }

    if (m_bDragMarker) {
        // The box follows the mouse; the marker itself moves only at release.
        m_rcMarker.translate(point - m_ptLast);
        m_ptLast = point;
        update();
    } else {
        if (!m_bDragZeroLevel)
            m_bOverZeroMark = IsOverZeroMark(v, point);
        m_bOverData = false;
        m_bOverMarker = false;
        const std::vector<ShownMarker> shown = ShownMarkers(v);
        // The search stops at the first selected marker under the mouse.
        for (int k = 0; k < shownRows && !m_bOverMarker; ++k) {
            const QRect strip = StripRect(v, k);
            if (strip.contains(point)) {
                trackStrip(k);
                m_bOverData = true;
                // The hovered strip becomes the overlay's profile and clip while no slider is
                // shown.
                if (m_bHyperbolaMode && m_pHyperbola && m_nSliderMode == 0) {
                    m_pHyperbola->profile = rows[static_cast<std::size_t>(k)].profile;
                    m_pHyperbola->clip = strip;
                }
            }
            // Only a selected marker can be dragged, so only those are found here.
            for (const ShownMarker& m : shown) {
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
    // The apex sample, measured from the top of the strip the overlay clips to.
    const std::int64_t s = (static_cast<std::int64_t>(point.y()) - record.clip.top()) % h + v.firstSample;
    // The apex stays at or below time zero.
    if (s < m_pDoc->GetSettings().m_nZeroLevel)
        return;
    record.apexX = point.x();
    record.apexY = point.y();
    record.apexSample = ClampToInt(s);
    update();
}

// A press on a zero mark starts the level drag; with a marker tool the press inserts a marker,
// otherwise it drags the hovered marker or selects those under the point.
void CQuarvisView::OnLButtonDown(Qt::KeyboardModifiers flags, QPoint point)
{
    CQuarvisDoc& doc = *m_pDoc;
    const std::vector<RadargramRow> rows = CollectRows();
    if (rows.empty())
        return;
    const DataViewTransform v = Layout();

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
        // A press off the profile's traces only beeps; the drag profile and select message still
        // go out with the current marker as it stands.
        if (trace < 0 || trace >= rows[static_cast<std::size_t>(k)].profile->m_header.m_lastTrace)
            platform::Beep(300, 300);
        else
            doc.InsertMarker(static_cast<std::uint8_t>(m_nMarkerTool - 1), k, trace, sample);
        doc.m_nDragProfile = doc.m_nFirstVisibleProfile + k;
        platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(doc.m_nCurMarker), 0);
        setCursor(m_hCursorArrow);
        // Blocks further inserts and the tool's tracking until the button comes up.
        m_bToolDown = true;
        return;
    }

    if (m_bOverMarker) {
        StartMarkerDrag(point);
    } else {
        // Ctrl adds to the selection; without it the old selection is cleared first.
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

// Ends the tool press, a zero-level drag or a marker drag.
void CQuarvisView::OnLButtonUp(Qt::KeyboardModifiers, QPoint)
{
    // A zero-level drag begun with a tool active still ends here.
    if (m_nMarkerTool != 0) {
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

// Applies the drag to the current marker: the pixel movement counts as traces and samples,
// reversed horizontally for a backward profile, then kept within the profile's traces, the visible
// traces and the visible strip.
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
        // The current marker must lie in this profile's own marker storage; a marker of another
        // profile is not moved.
        const bool ownsMarker = markers && !markers->empty() && marker >= markers->data() &&
                                marker < markers->data() + markers->size();
        if (ownsMarker) {
            const RadargramRow& r = rows[static_cast<std::size_t>(row)];
            const std::int64_t n = profile->m_header.m_lastTrace;
            const std::int64_t dx = m_ptLast.x() - m_ptStart.x();
            const std::int64_t dy = m_ptLast.y() - m_ptStart.y();
            // e is the dragged trace and d the first visible trace in file numbering: forward,
            // first trace 100, offset 0, a marker at 150 moved 30 pixels right gives e 180, d 100,
            // and 180 is kept.
            const std::int64_t e = r.forward ? marker->m_nTrace + dx : marker->m_nTrace - dx;
            const std::int64_t d = r.forward ? static_cast<std::int64_t>(v.firstTrace) + r.offset
                                             : n - v.firstTrace - r.offset - 1;
            const std::int64_t f = std::clamp<std::int64_t>(e, 0, std::max<std::int64_t>(n - 1, 0));
            // A drop past the data's right edge leaves the marker where it was.
            if (d + v.width >= f) {
                std::int64_t trace = r.forward ? std::max(f, std::max<std::int64_t>(d, 0))
                                               : std::min(std::max<std::int64_t>(d, 0), f);
                trace = std::clamp<std::int64_t>(trace, 0, std::max<std::int64_t>(n - 1, 0));
                // Samples move by dy and stay within the visible strip (first sample up to first
                // sample plus strip height less two), then within the profile's samples.
                std::int64_t sample = marker->m_nSample + dy;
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
    for (const ShownMarker& m : ShownMarkers(v))
        if (m.marker == marker && m.box.contains(m_ptLast)) {
            m_bOverMarker = true;
            m_rcMarker = m.box;
        }
}

// A double-click over a hovered selected marker opens its edit dialog.
void CQuarvisView::OnLButtonDblClk(Qt::KeyboardModifiers, QPoint)
{
    if (m_bOverMarker && m_pDoc->m_pProject)
        m_pDoc->EditMarker();
}

// In hyperbola mode shows the overlay's menu; otherwise selects the marker under the point unless
// one is hovered, then shows the marker menu over a strip.
void CQuarvisView::OnRButtonDown(Qt::KeyboardModifiers flags, QPoint point)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (CollectRows().empty())
        return;
    if (m_bHyperbolaMode && m_pHyperbola) {
        ShowHyperbolaMenu(point);
        return;
    }
    const DataViewTransform v = Layout();
    if (!m_bOverMarker) {
        if (!(flags & Qt::ControlModifier))
            ClearSelection();
        for (const ShownMarker& m : ShownMarkers(v))
            if (m.box.contains(point)) {
                SelectShownMarker(m);
                break;
            }
        doc.UpdateAllViews();
    }
    if (RowAtClick(v, point) >= 0)
        ShowMarkerMenu(point, v);
}

// Insert entries are enabled only over an existing trace, edit and delete only with a current
// marker; unnamed types show as Marker 1 to Marker 14.
void CQuarvisView::ShowMarkerMenu(QPoint point, const DataViewTransform& v)
{
    CQuarvisDoc& doc = *m_pDoc;
    const std::vector<RadargramRow> rows = CollectRows();
    const int k = RowAtClick(v, point);
    if (k < 0 || k >= static_cast<int>(rows.size()))
        return;
    const int trace = TraceAt(v, k, point);
    const int sample = SampleAt(v, k, point);
    const bool onTrace = trace >= 0 && trace < rows[static_cast<std::size_t>(k)].profile->m_header.m_lastTrace;
    const AppSettings& settings = doc.GetSettings();

    QMenu menu(this);
    QMenu* insert = menu.addMenu(QStringLiteral("Insert marker"));
    for (int type = 0; type < kMarkerTypeCount; ++type) {
        const std::string& name = settings.m_strMarkerTypes[static_cast<std::size_t>(type)];
        const QString text = name.empty() ? QStringLiteral("Marker %1").arg(type + 1) : platform::DecodeText(name);
        const int id = type < kFirstTypesWithIds ? kMenuInsertFirst + type : kMenuInsertMore + type - kFirstTypesWithIds;
        AddEntry(*insert, text, id);
    }
    insert->menuAction()->setEnabled(onTrace);
    const bool current = doc.m_nCurMarker != -1;
    AddEntry(menu, QStringLiteral("Edit marker"), kMenuEditMarker, current);
    AddEntry(menu, QStringLiteral("Delete marker"), kMenuDeleteMarker, current);
    menu.addSeparator();
    AddEntry(menu, QStringLiteral("Filters"), kMenuFilters);
    // Versions 2 and 4 get the GPS options; any other version, and no project (taken as 1), the
    // baseline order.
    const int version = doc.m_pProject ? doc.m_pProject->m_nVersion : 1;
    if (version == 2 || version == 4) {
        QMenu* direction = menu.addMenu(QStringLiteral("Direction for GPS profiles"));
        AddEntry(*direction, QStringLiteral("Horizontal projection"), kMenuGpsHorizontal, true,
                 doc.m_bGpsVerticalProjection ? 0 : 1);
        AddEntry(*direction, QStringLiteral("Vertical projection"), kMenuGpsVertical, true,
                 doc.m_bGpsVerticalProjection ? 1 : 0);
        QMenu* alignment = menu.addMenu(QStringLiteral("Horizontal alignment for GPS profiles"));
        AddEntry(*alignment, QStringLiteral("Left"), kMenuGpsLeft, true, doc.m_bGpsAlignRight ? 0 : 1);
        AddEntry(*alignment, QStringLiteral("Right"), kMenuGpsRight, true, doc.m_bGpsAlignRight ? 1 : 0);
    } else {
        QMenu* order = menu.addMenu(QStringLiteral("Order for baseline profiles"));
        AddEntry(*order, QStringLiteral("From baseline start"), kMenuBaselineStart, true,
                 doc.m_bBaselineFromEnd ? 0 : 1);
        AddEntry(*order, QStringLiteral("From baseline end"), kMenuBaselineEnd, true, doc.m_bBaselineFromEnd ? 1 : 0);
    }
    const int id = platform::TrackPopupMenu(menu, mapToGlobal(point));
    OnMarkerMenuCommand(id, k, trace, sample);
}

// Insert ids decode back to types: 10..16 give 0..6 and 30..36 give 7..13. GPS projection only
// reloads traces; alignment and baseline order recompute profile offsets before reloading, so
// traces are read at the new offsets.
void CQuarvisView::OnMarkerMenuCommand(int id, int row, int trace, int sample)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (id >= kMenuInsertFirst && id < kMenuInsertFirst + kFirstTypesWithIds) {
        doc.InsertMarker(static_cast<std::uint8_t>(id - kMenuInsertFirst), row, trace, sample);
        return;
    }
    if (id >= kMenuInsertMore && id < kMenuInsertMore + kMarkerTypeCount - kFirstTypesWithIds) {
        doc.InsertMarker(static_cast<std::uint8_t>(id - kMenuInsertMore + kFirstTypesWithIds), row, trace, sample);
        return;
    }
    switch (id) {
    case kMenuEditMarker: doc.EditMarker(); break;
    case kMenuDeleteMarker: doc.DeleteMarkers(); break;
    case kMenuFilters: doc.EditProfileFilter(); break;
    case kMenuGpsHorizontal:
    case kMenuGpsVertical:
        doc.m_bGpsVerticalProjection = id == kMenuGpsVertical ? 1 : 0;
        LoadTraceWindow();
        OnUpdate();
        break;
    case kMenuGpsLeft:
    case kMenuGpsRight:
        doc.m_bGpsAlignRight = id == kMenuGpsRight ? 1 : 0;
        doc.ComputeProfileOffsets(0, 0);
        LoadTraceWindow();
        doc.UpdateAllViews();
        break;
    case kMenuBaselineStart:
    case kMenuBaselineEnd:
        doc.m_bBaselineFromEnd = id == kMenuBaselineEnd ? 1 : 0;
        doc.ComputeProfileOffsets(0, 0);
        LoadTraceWindow();
        OnUpdate();
        break;
    default: break;
    }
}

// The slider value for velocity, radius or else angle, clamped to 0..65535 and truncated; a
// non-finite value gives 0. The hyperbola must exist.
platform::WPARAM CQuarvisView::SliderValue(int mode) const
{
    const float value = mode == CRemoteSliderDialogBar::kVelocity ? m_pHyperbola->velocity
                        : mode == CRemoteSliderDialogBar::kRadius ? m_pHyperbola->radius
                                                                  : m_pHyperbola->angle;
    // The bar reads the low 16 bits.
    return static_cast<platform::WPARAM>(std::isfinite(value) ? std::clamp(value, 0.0f, 65535.0f) : 0.0f);
}

// The slider entries toggle which value the slider bar edits (choosing the active one closes it
// with mode 0); Set current velocity copies the overlay's velocity into the settings.
void CQuarvisView::ShowHyperbolaMenu(QPoint point)
{
    CQuarvisDoc& doc = *m_pDoc;
    HyperbolaInfo& record = *m_pHyperbola;
    QMenu menu(this);
    AddEntry(menu, QStringLiteral("Change color"), kHyperbolaColor);
    AddEntry(menu, QStringLiteral("Change velocity"), kHyperbolaVelocity, true,
             m_nSliderMode == CRemoteSliderDialogBar::kVelocity ? 1 : 0);
    AddEntry(menu, QStringLiteral("Change raduis"), kHyperbolaRadius, true,
             m_nSliderMode == CRemoteSliderDialogBar::kRadius ? 1 : 0);
    AddEntry(menu, QStringLiteral("Change angle (0-90)"), kHyperbolaAngle, true,
             m_nSliderMode == CRemoteSliderDialogBar::kAngle ? 1 : 0);
    menu.addSeparator();
    AddEntry(menu, QStringLiteral("Set current velocity"), kHyperbolaSetVelocity);
    const int id = platform::TrackPopupMenu(menu, mapToGlobal(point));
    switch (id) {
    case kHyperbolaColor: {
        QColor chosen;
        if (platform::RunColorDialog(FromColorRef(record.color), platform::HandleFromWidget(this), chosen)) {
            record.color = ColorRefFrom(chosen);
            update();
        }
        break;
    }
    case kHyperbolaVelocity:
    case kHyperbolaRadius:
    case kHyperbolaAngle: {
        // Menu ids 2..4 map onto the slider modes in order, starting at kVelocity.
        const int wanted = id - kHyperbolaVelocity + CRemoteSliderDialogBar::kVelocity;
        m_nSliderMode = m_nSliderMode == wanted ? 0 : wanted;
        platform::SendMessage(doc.m_pMainFrame, UM_SHOW_SLIDER_BAR, SliderValue(wanted), m_nSliderMode);
        break;
    }
    case kHyperbolaSetVelocity:
        doc.GetSettings().m_dVelocity = record.velocity;
        // The depth axis follows at once, migrated traces at their next load.
        if (doc.m_bMigration)
            LoadTraceWindow();
        doc.UpdateAllViews();
        break;
    default: break;
    }
}

// Left and Right change the overlay (Shift: radius by 0.1 down to 0, else velocity by 1 within
// 0..300) or scroll by a line; Up and Down always scroll; Delete removes the selected markers when
// one is current.
void CQuarvisView::OnKeyDown(int key, Qt::KeyboardModifiers flags)
{
    CQuarvisDoc& doc = *m_pDoc;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = key == Qt::Key_Right;
        if (m_bHyperbolaMode && m_pHyperbola) {
            HyperbolaInfo& record = *m_pHyperbola;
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

// Sets the first visible trace to 10000 over the first profile's trace interval, truncated and
// saturated to int: interval 0.05 gives 200000, which UpdateScrollRanges resets when out of range.
void CQuarvisView::OnCommand32808()
{
    CQuarvisDoc& doc = *m_pDoc;
    const KRadarProfileSet* set = doc.GetCurrentSet();
    if (!set || set->m_matrix.GetChannelCount() == 0 || set->m_matrix.GetCount() == 0)
        return;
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

// In hyperbola mode shows velocity and radius; otherwise the tracked profile's file name and data
// width, or nothing once that profile is gone.
QString CQuarvisView::OnUpdateStatusProfile() const
{
    if (m_bHyperbolaMode && m_pHyperbola)
        return QString::fromUtf8(platform::Format("Velocity: %5.2f m/\xC2\xB5s  Radius: %5.2f m",
                                                  static_cast<double>(m_pHyperbola->velocity),
                                                  static_cast<double>(m_pHyperbola->radius)));
    if (!IsProjectProfile(m_pCursorProfile))
        return QString();
    return QStringLiteral("Profile: ") + platform::DecodeText(GetFileNameFromPath(m_pCursorProfile->GetDataPath())) +
           (m_pDoc->GetSettings().m_bData32 ? QStringLiteral(" (32 bits)") : QStringLiteral(" (16 bits)"));
}

// Trace in file numbering: a reversed profile with last trace 500 shows screen trace 10 as 489.
QString CQuarvisView::OnUpdateStatusPosition() const
{
    if (!IsProjectProfile(m_pCursorProfile))
        return QString();
    const int n = m_pCursorProfile->m_header.m_lastTrace;
    if (m_nCursorTrace < 0 || m_nCursorTrace >= n)
        return QString();
    const int trace = m_pDoc->IsProfileForward(m_pCursorProfile) ? m_nCursorTrace : n - m_nCursorTrace - 1;
    return QString::fromStdString(platform::Format("Trace: %i   Sample: %i", trace, m_nCursorSample));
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

// Only the arrows and Delete are taken here; other keys go to QWidget.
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
