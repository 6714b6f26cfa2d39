// The data view's picture: the radargram's state, painting, printing and the PDF it offers.

#include "app/dataview/quarvisview.h"

#include "app/export/dxfobject.h"
#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace {

bool SameRows(const std::vector<RadargramRow>& a, const std::vector<RadargramRow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RadargramRow& x, const RadargramRow& y) {
        return x.profile == y.profile && x.offset == y.offset && x.forward == y.forward;
    });
}

}  // namespace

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
    if (clamped) {
        m_bRecomputeAll = true;
    }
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
    // What a drag shows on top: the zero-level guides inverted, the marker's box outlined.
    if (m_bDragZeroLevel && m_bGuidesDrawn) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (const QRect& guide : m_rcGuides)
            if (!guide.isEmpty())
                painter.fillRect(guide, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_bDragMarker) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_rcMarker.adjusted(0, 0, -1, -1));
    }
    return picture;
}

RadargramPageState CQuarvisView::BuildPageState() const
{
    const CQuarvisDoc& doc = *m_pDoc;
    RadargramPageState page;
    page.settings = &doc.GetSettings();
    page.filtersEnabled = m_bFiltersEnabled;
    page.migration = doc.m_bMigration != 0;
    page.windowTraces = m_windows.WindowTraces();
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
    page.screenTraces = v.width;
    page.firstSample = v.firstSample;
    const auto setIndex = static_cast<std::size_t>(doc.m_nCurSet);
    if (doc.GetCurrentSet() && setIndex < doc.m_setOffsets.size())
        page.setOffset = doc.m_setOffsets[setIndex];
    return page;
}

void CQuarvisView::OnPreparePrinting(platform::PrintInfo& info)
{
    m_printState = BuildPageState();
    const RadargramPageState& page = *m_printState;
    const RadargramPage::Layout layout =
        RadargramPage::ComputeLayout(info, page.dataHeight, static_cast<int>(page.rows.size()));
    info.m_nMaxPage = RadargramPage::PageCount(layout, page.rows);
}

void CQuarvisView::OnPrint(QPainter& painter, const platform::PrintInfo& info)
{
    if (!m_printState)
        m_printState = BuildPageState();
    m_page.Draw(painter, *m_printState, info);
}

void CQuarvisView::OnEndPrinting()
{
    m_printState.reset();
    m_page.ReleaseWindow();
}

std::string CQuarvisView::GetPrintTitle() const
{
    return m_pDoc->GetPrintTitle();
}

std::string CQuarvisView::GetDefaultPdfPath() const
{
    return m_pDoc->GetPdfPath("");
}

std::string CQuarvisView::WhyNotOutputFile(const std::string& path) const
{
    return m_pDoc->WhyNotOutputFile(path);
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

void CQuarvisView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    m_wndHScroll->setGeometry(0, cy - kScrollBarSize, std::max(cx - kScrollBarSize, 0), kScrollBarSize);
    m_wndVScroll->setGeometry(cx - kScrollBarSize, 0, kScrollBarSize, std::max(cy - kScrollBarSize, 0));
    UpdateScrollRanges();
}
