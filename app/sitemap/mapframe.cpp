/*
 * The site map's MDI child window. An embedded QMainWindow holds the map view and a toolbar of map
 * commands. Each button runs its view handler and then refreshes the checked buttons through
 * UpdateCommandStates, which also runs when the view emits CommandStatesChanged. CreateForDocument
 * places the frame in the MDI area, shows it, then initialises the view and the size limit.
 * Closing lets the view write its state before the sub-window closes. The free functions at the
 * end wrap construction, creation and access to the frame's widget and view.
 */
#include "app/sitemap/mapframe.h"

#include "app/document/documentwindows.h"
#include "app/shell/commandids.h"
#include "app/shell/commandprompts.h"
#include "app/sitemap/mapview.h"
#include "app/document/quarvisdoc.h"
#include "app/sitemap/spectoolbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMoveEvent>

#include <algorithm>


CMapFrame::CMapFrame(CQuarvisDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_pDoc(&doc)
{
    // Deleted on close, taking the inner window, view and toolbar with it.
    setAttribute(Qt::WA_DeleteOnClose);
    // A plain widget rather than a top-level window, so the toolbar can dock above the view inside
    // the sub-window; setWidget below reparents it.
    m_pInner = new QMainWindow(nullptr, Qt::Widget);
    m_pView = new CMapView(doc, m_pInner);
    m_pView->SetZoomTarget(this);
    m_pInner->setCentralWidget(m_pView);

    m_wndToolBar = new CSpecToolBar(m_pInner);
    // The texts are the prompts of the commands: message pane, then tooltip.
    CMapView* view = m_pView;
    AddButton(ID_MAP_DEFAULT_VIEW, "map_default", [view] { view->OnDefaultView(); });
    AddButton(ID_MAP_FIT_HORIZONTAL, "map_hfit", [view] { view->OnHorizontalFit(); });
    AddButton(ID_MAP_FIT_VERTICAL, "map_vfit", [view] { view->OnVerticalFit(); });
    m_wndToolBar->addSeparator();
    // Checkable buttons show the view's state, as read by UpdateCommandStates.
    AddButton(ID_MAP_ZOOM_IN, "map_zoomin", [view] { view->OnZoomIn(); }, true);
    AddButton(ID_MAP_ZOOM_OUT, "map_zoomout", [view] { view->OnZoomOut(); }, true);
    AddButton(ID_MAP_SHOW_SCALES, "map_scales", [view] { view->OnShowScales(); }, true);
    AddButton(ID_MAP_SHOW_GRID, "map_grid", [view] { view->OnShowGrid(); }, true);
    AddButton(ID_MAP_COORD_MODE, "map_coords", [view] { view->OnCoordinateMode(); }, true);
    m_wndToolBar->addSeparator();
    // The field shows every ratio the zoom tools can reach whole.
    m_wndToolBar->CreateZoomField(CMapView::kMaxZoom / CMapView::kMinZoom);
    m_pInner->addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    setWidget(m_pInner);
    connect(m_pView, &CMapView::CommandStatesChanged, this, &CMapFrame::UpdateCommandStates);
    OnUpdateFrameTitle();
    // The check marks start from the view's state before the frame is first shown.
    UpdateCommandStates();
}

CMapFrame::~CMapFrame() = default;

void CMapFrame::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    m_pView->RemoveTips();
}

QAction* CMapFrame::AddButton(int id, const char* icon, std::function<void()> handler, bool checkable)
{
    // The icon name maps to a resource: "map_grid" gives ":/toolbar/map_grid.xpm". The status text
    // serves as both the action's text and its status tip.
    auto* action = new QAction(QIcon(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1String(icon))),
                               CommandStatusText(id), m_wndToolBar);
    action->setStatusTip(CommandStatusText(id));
    action->setToolTip(CommandToolTip(id));
    action->setCheckable(checkable);
    // The id goes into the action and into m_actions for GetAction; a repeated id would replace
    // the map entry but keep the earlier button.
    action->setData(id);
    // States are refreshed after every command, since a command can toggle a mode or reach a zoom
    // limit.
    connect(action, &QAction::triggered, this, [this, run = std::move(handler)] {
        run();
        UpdateCommandStates();
    });
    m_wndToolBar->addAction(action);
    m_actions[id] = action;
    return action;
}

QAction* CMapFrame::GetAction(int id) const
{
    const auto it = m_actions.find(id);
    // Null for an id that was never added.
    return it == m_actions.end() ? nullptr : it->second;
}

bool CMapFrame::CreateForDocument(QMdiArea* area)
{
    if (area) {
        area->addSubWindow(this);
        const QSize room = area->viewport()->size();
        // Half the area's width and its full height, each at least 300: a 1000x700 viewport gives
        // 500x700, and 400x250 gives 300x300.
        resize(std::max(room.width() / 2, 300), std::max(room.height(), 300));
    } else {
        resize(640, 560);
    }
    show();
    m_pView->OnInitialUpdate();
    // Run after show(), so the difference between the frame and inner window sizes is the frame's
    // border.
    OnGetMinMaxInfo();
    // Reports whether the frame actually ended up visible.
    return isVisible();
}

void CMapFrame::OnUpdateFrameTitle()
{
    setWindowTitle(QStringLiteral("Site Map"));
}

void CMapFrame::OnSetZoomText(float zoom)
{
    m_wndToolBar->m_wndZoom->setText(CSpecToolBar::ZoomText(zoom));
}

void CMapFrame::UpdateCommandStates()
{
    const std::pair<int, bool> states[] = {
        {ID_MAP_ZOOM_IN, m_pView->OnUpdateZoomIn()},
        {ID_MAP_ZOOM_OUT, m_pView->OnUpdateZoomOut()},
        {ID_MAP_SHOW_SCALES, m_pView->OnUpdateShowScales()},
        {ID_MAP_SHOW_GRID, m_pView->OnUpdateShowGrid()},
        {ID_MAP_COORD_MODE, m_pView->OnUpdateCoordinateMode()},
    };
    for (const auto& [id, checked] : states)
        if (QAction* action = GetAction(id))
            action->setChecked(checked);
}

void CMapFrame::OnGetMinMaxInfo()
{
    // Without GPS the cap is lifted, so an earlier limit does not linger.
    if (!m_pView->IsGps()) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    // The frame's own borders and caption come on top of the client.
    const QSize border = size() - m_pInner->size();
    // With a border of 8 by 30 pixels, the maximum is kGpsMaxClientWidth+8 by
    // kGpsMaxClientHeight+30; a negative difference counts as 0.
    setMaximumSize(kGpsMaxClientWidth + std::max(border.width(), 0), kGpsMaxClientHeight + std::max(border.height(), 0));
}

platform::LRESULT CMapFrame::OnMessage(std::uint32_t msg, platform::WPARAM, platform::LPARAM lParam)
{
    // lParam carries the address of a float zoom; a zero lParam is ignored, and every message
    // returns 0.
    if (msg == UM_SET_ZOOM_TEXT && lParam != 0)
        OnSetZoomText(*reinterpret_cast<const float*>(lParam));
    return 0;
}

void CMapFrame::closeEvent(QCloseEvent* event)
{
    // The placement is written and the document forgets the map now; the widgets go later.
    m_pView->OnDestroy();
    QMdiSubWindow::closeEvent(event);
}

CMapFrame* NewMapFrame(CQuarvisDoc& doc)
{
    return new CMapFrame(doc);
}

bool CreateMapFrameForDocument(CMapFrame& frame, QMdiArea* area)
{
    return frame.CreateForDocument(area);
}

QWidget* MapFrameWindow(CMapFrame* frame)
{
    return frame;
}

CMapView* MapFrameView(const CMapFrame& frame)
{
    return frame.GetView();
}
