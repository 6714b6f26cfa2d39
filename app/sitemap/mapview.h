#pragma once

#include "platform/core/messagetarget.h"
#include "platform/gui/printableview.h"
#include "platform/gui/scrollbarscale.h"
#include "views/backgroundmap.h"
#include "views/latlng.h"
#include "views/maphover.h"
#include "views/maprenderer.h"
#include "views/scaleaxis.h"

#include "model/point3d.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQuarvisDoc;
class QMenu;
class QScrollBar;

// Sent by the site map to its frame after a default view, a fit or a zoom click: lParam
// points to a float zoom ratio (1.0 = 100 %).
inline constexpr std::uint32_t UM_SET_ZOOM_TEXT = 0x469;

// Commands of the site map's context menu.
enum MapMenuCommand : int {
    ID_MAP_EDIT_MARKER = 1,
    ID_MAP_PROPERTIES = 2,
    ID_MAP_EXPORT_DXF = 3,
    ID_MAP_EXPORT_ASCII = 4,
    ID_MAP_EXPORT_TRACKFOLD = 5,
    ID_MAP_REVERSE_PROFILE = 6,
    ID_MAP_TYPE_ROADMAP = 7,  // to 10: map types 0 to 3
    ID_MAP_TYPE_HYBRID = 10,
    ID_MAP_OPACITY_OFF = 11,  // 12 to 16: 20 % to 100 %
    ID_MAP_OPACITY_100 = 16,
};

// The site map: a plan view of every profile set, profile and marker of the document's
// project, in local baseline coordinates or, for GPS projects, over the static map. It
// keeps the zoom and offsets of its picture, lays out its two scroll bars, and zooms,
// moves and scrolls; the picture itself comes from MapRenderer.
//
// World units are metres for baseline projects and degrees x 100000 for GPS projects;
// a world coordinate u maps to u x zoom - offset before the vertical flip.
class CMapView : public QWidget, public platform::PrintableView {
    Q_OBJECT
public:
    static constexpr int kScrollBarSize = 16;
    static constexpr int kFrame = 50;
    // Limits of the zoom (pixels per world unit): a tiny client or a far zoom-out
    // never gives zero, and zooming in stops before the offsets overflow.
    static constexpr double kMinZoom = 1.0e-6;
    static constexpr double kMaxZoom = 1.0e6;

    // Scroll codes of the bars, with the values of the Windows scroll messages (line up
    // 0 to end scroll 8), by which the handlers and their callers name them.
    enum ScrollCode { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
                      SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8 };
    // The designed state of one scroll bar; the widget bar mirrors it.
    struct ScrollInfo {
        int nMin = 0;
        int nMax = 0;
        unsigned nPage = 0;
        int nPos = 0;
        int nTrackPos = 0;
    };
    // An extent in world units; top is the smaller (southern) value.
    struct Extent {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    explicit CMapView(CQuarvisDoc& doc, QWidget* parent = nullptr);
    ~CMapView() override;

    CQuarvisDoc& GetDocument() const { return *m_pDoc; }
    // Receives UM_SET_ZOOM_TEXT (the frame).
    void SetZoomTarget(platform::MessageTarget* target) { m_pZoomTarget = target; }
    bool IsGps() const;

    Extent ComputeExtent(bool setOrigin);
    void RecalcLayout();
    QPoint WorldToScreen(const point3D& p) const;
    point3D ScreenToWorld(int x, int y) const;
    void ClampViewToBounds(const LatLngRect& requested);
    void OnInitialUpdate();
    // The first initial update put the frame where it was stored ("MapView").
    bool PlacementRestored() const { return m_bPlacementRestored; }
    void OnSize(int cx, int cy);
    // Writes the frame's placement ("MapView") and lets the document forget the map.
    void OnDestroy();

    void OnMoveDown();
    void OnMoveLeft();
    void OnMoveRight();
    void OnMoveUp();
    void OnZoomIn();
    void OnZoomOut();
    void OnDefaultView();
    void OnHorizontalFit();
    void OnVerticalFit();
    void OnShowScales();
    void OnShowGrid();
    void OnCoordinateMode();
    bool OnUpdateZoomIn() const { return m_nZoomTool == 1; }
    bool OnUpdateZoomOut() const { return m_nZoomTool == 2; }
    bool OnUpdateShowScales() const { return m_bShowScales != 0; }
    bool OnUpdateShowGrid() const { return m_bShowGrid != 0; }
    bool OnUpdateCoordinateMode() const { return m_bUtmMode != 0; }

    void OnHScroll(ScrollCode code, int trackPos = 0);
    void OnVScroll(ScrollCode code, int trackPos = 0);
    void OnKeyDown(int key, bool shift);
    // Zooms with a zoom tool, else picks: the profile or marker under the click becomes
    // the document's current one (without ctrl the marker selection is cleared first).
    void OnLButtonDown(QPoint point, bool ctrl = false);
    void OnLButtonUp(QPoint point);
    // Edits the marker the click picked, else the properties of the current baseline
    // profile.
    void OnLButtonDblClk(QPoint point);
    // Picks as a left click does, then the context menu.
    void OnRButtonDown(QPoint point);
    void OnRButtonUp(QPoint point);
    // Position pane, tool cursor and the comment tips of the markers under the cursor.
    void OnMouseMove(QPoint point);

    // The profile or marker under a client point becomes the document's current one
    // (a marker is also selected in the marker list; with leftButton it is noted for a
    // double click). The kind of the hit: 0 nothing, 1 profile, 2 marker.
    int PickAt(QPoint point, bool leftButton);
    // The context menu with the states of its entries; the entries carry their ids.
    std::unique_ptr<QMenu> CreateContextMenu();
    void OnContextCommand(int id);
    // Status panes 130 and 131 while the site map is the active window.
    QString OnUpdateProfilePane();
    QString OnUpdatePositionPane() const;
    // The comment tips shown now: where each is anchored and its text.
    struct Tip {
        QPoint point;
        QString text;
    };
    const std::vector<Tip>& Tips() const { return m_tips; }
    // A redraw without tips (the frame moved: the tips no longer belong there).
    void RemoveTips();

    // The state of a paint of the current client.
    MapState BuildState() const;
    // The whole client picture as the screen shows it.
    QImage RenderPicture();
    // Printing: the whole site map on one page, drawn from the screen's state scaled to
    // the paper; the view's zoom and offsets stay as they are.
    void OnPreparePrinting(platform::PrintInfo& info) override;
    void OnPrint(QPainter& painter, const platform::PrintInfo& info) override;
    std::string GetPrintTitle() const override;
    std::string GetDefaultPdfPath() const override;
    std::string WhyNotOutputFile(const std::string& path) const override;
    // Fetches the static map when one is due (outside any paint), then repaints.
    void FetchBackground();

    const ScrollInfo& HorizontalInfo() const { return m_hInfo; }
    const ScrollInfo& VerticalInfo() const { return m_vInfo; }
    QScrollBar* HorizontalBar() const { return m_wndHScroll; }
    QScrollBar* VerticalBar() const { return m_wndVScroll; }

    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    QPoint m_ptMouse;
    double m_dZoom = 1.0;
    double m_dDefaultZoom = 1.0;
    int m_nNoteProfile = -1;
    int m_nNoteSet = -1;
    int m_bShowScales = 1;
    int m_bShowGrid = 0;
    int m_bUtmMode = 0;
    int m_bMarkerPicked = 0;
    int m_nTipMarker = -1;
    int m_nZoomTool = 0;
    int m_nPrintOffsetY = 0;
    int m_nScaleMultiplier = 1;
    QCursor m_hZoomInCursor;
    QCursor m_hZoomOutCursor;
    CScaleAxis m_scaleAxis;
    CBackgroundMap m_background;
    LatLngRect m_dataRect{0.0, 0.0, 0.0, 0.0};

signals:
    // The zoom tool or a switch changed: the frame updates its check marks.
    void CommandStatesChanged();
    // The texts of the status panes may have changed.
    void StatusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Fit { Default, Horizontal, Vertical };
    // Default view or a fit: extent, zoom and offsets; with zoomText the frame shows 100 %.
    void ApplyFit(Fit fit, bool zoomText);
    void SendZoomText(float ratio);
    // The offsets put the background's south-west corner at the picture's corner.
    void OffsetsFromBackground();
    void PlaceScrollBars();
    void SetScrollInfo(bool horizontal, const ScrollInfo& info);
    void SetScrollPos(bool horizontal, int pos);
    // The position of a widget bar's thumb in designed units, and back.
    int TrackPosition(bool horizontal) const;
    void ShowTrackPosition(bool horizontal, int pos);
    // GPS projects: the step of a scroll code in 10^-7 degrees, then the centre follows.
    void GpsScroll(bool horizontal, ScrollCode code, int trackPos);
    void ApplyGpsScroll(bool horizontal, int pos);
    void MoveHorizontal(int newPos);
    void MoveVertical(int newPos);
    void OnBarAction(bool horizontal, int action);
    void Redraw();
    // With the scales shown, the 50-pixel frame takes no clicks.
    bool IsOutsideMap(QPoint point) const;
    void UpdateTips(QPoint point);
    void ReverseCurrentProfile();
    // After the context menu: waiting left clicks are dropped, other events handled.
    void DropPendingLeftClicks();
    void ScheduleBackground();
    // The frame (MDI child) whose placement is stored; null without one.
    QWidget* FrameWidget() const;

    CQuarvisDoc* m_pDoc;
    platform::MessageTarget* m_pZoomTarget = nullptr;
    MapRenderer m_renderer;
    QScrollBar* m_wndHScroll = nullptr;
    QScrollBar* m_wndVScroll = nullptr;
    ScrollInfo m_hInfo;
    ScrollInfo m_vInfo;
    // The designed ranges on the widget bars (in coarser steps where too wide for them).
    platform::ScrollBarScale m_hScale{nullptr};
    platform::ScrollBarScale m_vScale{nullptr};
    bool m_bSettingBars = false;
    // The picture still shows the default view: a resize computes it again.
    bool m_bDefaultView = false;
    bool m_bFetchScheduled = false;
    bool m_bDestroyed = false;
    bool m_bPlaced = false;
    bool m_bPlacementRestored = false;
    // The user switched the static map off: a default view keeps it off.
    bool m_bBackgroundOff = false;
    std::vector<Tip> m_tips;
    // The profiles' drawn positions of the last redraw, for the mouse.
    MapHoverIndex m_hover;
    // The tips were found by a mouse move and wait for their paint; any other paint
    // is a redraw, which removes them.
    bool m_bTipsPending = false;
};
