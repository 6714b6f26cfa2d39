// The site map's picture: its state, painting, printing, and the background map fetched
// for it.

#include "app/sitemap/mapview.h"

#include "app/document/quarvisdoc.h"
#include "app/export/dxfobject.h"
#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "platform/gui/waitcursor.h"
#include "views/mappickbuffer.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

MapState CMapView::BuildState() const
{
    const CQuarvisDoc& doc = *m_pDoc;
    MapState s;
    s.project = doc.m_pProject.get();
    s.settings = &doc.GetSettings();
    s.background = &m_background;
    s.client = size();
    s.offset = QPoint(m_nOffsetX, m_nOffsetY);
    s.zoom = m_dZoom;
    s.showScales = m_bShowScales != 0;
    s.showGrid = m_bShowGrid != 0;
    s.utmMode = m_bUtmMode != 0;
    s.curSet = doc.m_nCurSet;
    s.firstVisibleProfile = doc.m_nFirstVisibleProfile;
    s.maxProfile = doc.GetSettings().m_nMaxProfile;
    s.firstVisibleTrace = doc.m_nFirstVisibleTrace;
    s.visibleTraces = doc.m_nVisibleTraces;
    s.profileOffsets = &doc.m_profileOffsets;
    const CQuarvisDoc* d = m_pDoc;
    s.isForward = [d](const KRadarProfile& p) { return d->IsProfileForward(&p) != 0; };
    if (doc.m_pMainFrame) {
        s.isMarkerSelected = [d](int index) {
            return platform::SendMessage(d->m_pMainFrame, UM_IS_MARKER_SELECTED,
                                         static_cast<platform::WPARAM>(index), 1) != 0;
        };
    }
    return s;
}

QImage CMapView::RenderPicture()
{
    m_nPrintOffsetY = 0;
    QImage picture = m_renderer.Render(BuildState(), m_scaleAxis);
    m_nScaleMultiplier = m_renderer.m_nScaleMultiplier;
    return picture;
}

void CMapView::OnPreparePrinting(platform::PrintInfo& info)
{
    info.m_nMaxPage = 1;
}

void CMapView::OnPrint(QPainter& painter, const platform::PrintInfo& info)
{
    // A renderer and scales of the printout's own: the screen's keep their state.
    MapRenderer renderer;
    CScaleAxis axis;
    renderer.DrawPage(painter, BuildState(), axis, info, m_pDoc->GetPathName());
}

std::string CMapView::GetPrintTitle() const
{
    return m_pDoc->GetPrintTitle();
}

std::string CMapView::GetDefaultPdfPath() const
{
    return m_pDoc->GetPdfPath(" site map");
}

std::string CMapView::WhyNotOutputFile(const std::string& path) const
{
    return m_pDoc->WhyNotOutputFile(path);
}

void CMapView::ScheduleBackground()
{
    if (m_bFetchScheduled || !IsGps() || !m_background.NeedsDownload())
        return;
    m_bFetchScheduled = true;
    QTimer::singleShot(0, this, [this] { FetchBackground(); });
}

void CMapView::FetchBackground()
{
    if (!IsGps() || !m_background.NeedsDownload()) {
        m_bFetchScheduled = false;
        return;
    }
    m_bFetchScheduled = true;  // also while the download waits: no second one meanwhile
    {
        const platform::WaitCursor wait;
        m_background.Download();
    }
    m_bFetchScheduled = false;
    update();
}

void CMapView::paintEvent(QPaintEvent*)
{
    const QImage picture = RenderPicture();
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.drawImage(QPoint(0, 0), picture, QRect(0, 0, w - kScrollBarSize, h - kScrollBarSize));
    // The square between the two scroll bars.
    painter.fillRect(w - kScrollBarSize, h - kScrollBarSize, kScrollBarSize, kScrollBarSize,
                     palette().color(QPalette::Inactive, QPalette::Window));
    // Tips live on the window only: a paint that no mouse move asked for (a resize, a
    // tiling, an exposure, the document's update) is a redraw and removes them.
    if (!m_bTipsPending)
        m_tips.clear();
    m_bTipsPending = false;
    for (const Tip& tip : m_tips)
        MapRenderer::DrawMarkerTip(painter, tip.point, tip.text, true);
    painter.end();
    // The mouse finds what lies under it among the positions drawn now.
    m_hover.Update(BuildState());
    ScheduleBackground();
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}
