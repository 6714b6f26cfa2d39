#pragma once

#include "app/dataview/sliderbarview.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/printableview.h"
#include "platform/gui/scrollbarscale.h"
#include "views/hyperbolainfo.h"
#include "views/radargramrenderer.h"
#include "views/radargrampage.h"
#include "views/scaleaxis.h"
#include "views/tracewindowcache.h"

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDataViewFrame;
class CQuarvisDoc;
class KMarker;
class KRadarProfile;
class QAction;
class QMenu;
class QScrollBar;

// The document's data view: the profiles of the current set as radargrams, one strip
// per displayed profile. It keeps the trace windows in step with the document, routes
// scrolling to the document's first visible trace and sample, and the mouse and keys
// to the marker tools, marker selection and drags, the zero-level drag, the context
// menus and the hyperbola overlay; marker changes go through the document. The picture
// itself comes from RadargramRenderer, its printout from RadargramPage. Answers
// UM_SLIDER_BAR_HIDDEN.
class CQuarvisView : public QWidget,
                     public platform::MessageTarget,
                     public platform::PrintableView,
                     public CSliderBarView {
    Q_OBJECT
public:
    static constexpr int kScrollBarSize = 16;
    static constexpr int kMarkerTools = 7;
    // UpdateChannelButton's value for a project of one channel.
    static constexpr int kSingleChannel = 2;

    explicit CQuarvisView(CQuarvisDoc& doc, QWidget* parent = nullptr);
    ~CQuarvisView() override;

    CQuarvisDoc& GetDocument() const { return *m_pDoc; }

    // Takes the document's rows, restores the frame's stored place, loads the trace
    // windows, sets the scroll bars and shows the channel on the toolbar.
    void OnInitialUpdate();
    // The frame's place to "DataView" and the site map's visibility to "MapVisible",
    // while a project is open; called before the frame or the project goes.
    void OnDestroy();
    // Rereads every displayed row at the current window start (the document changed
    // the rows, the filters or migration); false when the rows' sample counts differ.
    bool LoadTraceWindow();
    // The scroll bars follow the document's position; a first trace outside the data
    // is put back to the start.
    void UpdateScrollRanges();
    void OnUpdate();
    void ToggleFilters();
    void ToggleSurfaceMarkers();
    // Update handler of the surface-marker switch: the text says what it will do.
    void OnUpdateSurfaceMarkers(QAction& action) const;

    // Marker tool k (1..7) becomes active, or none when it already was; ends the
    // hyperbola overlay.
    void SetMarkerTool(int k);
    // The hyperbola overlay on or off.
    void OnInsertHyperbola();
    // The other channel of every set, with the current channel's markers copied to it.
    void OnChangeChannel();
    // The channel (0, 1) on the toolbar's channel button; kSingleChannel leaves it.
    void UpdateChannelButton(int channel);
    // Redraws the hyperbola after the slider bar changed its record.
    void RedrawHyperbola();
    // The slider bar's edits of the overlay.
    HyperbolaInfo* GetHyperbola() const override { return m_pHyperbola.get(); }
    void RedrawEditedHyperbola() override;
    void OnSliderBarHidden();

    // The mouse and the keys, as the widget's events deliver them; flags are the
    // keyboard modifiers held (Ctrl adds to the marker selection, Shift makes the
    // hyperbola keys change the radius).
    void OnMouseMove(Qt::KeyboardModifiers flags, QPoint point);
    void OnLButtonDown(Qt::KeyboardModifiers flags, QPoint point);
    void OnLButtonUp(Qt::KeyboardModifiers flags, QPoint point);
    void OnLButtonDblClk(Qt::KeyboardModifiers flags, QPoint point);
    void OnRButtonDown(Qt::KeyboardModifiers flags, QPoint point);
    void OnKeyDown(int key, Qt::KeyboardModifiers flags);
    // Ctrl+G: to the trace 10000 length units from the start of the current set's first
    // profile.
    void OnCommand32808();
    // The texts of status panes 130 (profile, or the hyperbola's velocity and radius) and
    // 131 (trace and sample under the mouse).
    QString OnUpdateStatusProfile() const;
    QString OnUpdateStatusPosition() const;
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // The project has two or more channels, so the channel button works.
    bool HasSeveralChannels() const;
    // The child frame around this view, or null.
    CDataViewFrame* GetParentFrame() const;

    // Scroll handling with the designed codes; trackPos is used by the thumb codes.
    enum ScrollCode { SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION, SB_THUMBTRACK, SB_TOP,
                      SB_BOTTOM, SB_ENDSCROLL };
    void OnHScroll(ScrollCode code, int trackPos = 0);
    void OnVScroll(ScrollCode code, int trackPos = 0);
    void OnMouseWheel(int delta);

    // The state of a paint of a client of the given size; clamps the document's
    // position the way the data rectangle requires.
    RadargramState BuildState(QSize client);
    // The whole picture for the current widget size, as the screen shows it.
    QImage RenderPicture();

    // Printing: the pages of the displayed profiles for the paper of the printer in use,
    // and one page of them. The printout reads its own traces; the view stays as it is.
    // The screen's layout is taken when the pages are counted and kept to the end of the
    // printout: the windows paint between pages, and a view resized meanwhile changes
    // no page.
    void OnPreparePrinting(platform::PrintInfo& info) override;
    void OnPrint(QPainter& painter, const platform::PrintInfo& info) override;
    void OnEndPrinting() override;
    std::string GetPrintTitle() const override;
    std::string GetDefaultPdfPath() const override;
    std::string WhyNotOutputFile(const std::string& path) const override;
    // What a printout takes from the screen now: rows, data height, first sample.
    RadargramPageState BuildPageState() const;

    QScrollBar* HorizontalBar() const { return m_wndHScroll; }
    QScrollBar* VerticalBar() const { return m_wndVScroll; }
    const TraceWindowCache& Windows() const { return m_windows; }

    bool m_bFiltersEnabled = true;
    std::uint8_t m_bSurfaceMarkers = 1;
    bool m_bOverMarker = false;     // the mouse is over a selected marker
    bool m_bDragMarker = false;     // a marker is being dragged
    bool m_bOverZeroMark = false;   // the mouse is over a zero-level mark beside the data
    bool m_bDragZeroLevel = false;  // the zero level is being dragged
    bool m_bOverData = false;       // the mouse is over a strip
    bool m_bToolDown = false;       // the button is held after a marker-tool click
    bool m_bGuidesDrawn = false;    // the zero-level guides are on the screen
    QRect m_rcMarker;               // box of the marker under the mouse or being dragged
    QPoint m_ptLast;                // last mouse position of a drag
    int m_nMarkerTool = 0;                      // active marker tool 0 (none) or 1..7
    const KRadarProfile* m_pCursorProfile = nullptr;  // profile under the mouse
    int m_nCursorTrace = -1;  // -1 until the mouse is over a strip
    int m_nCursorSample = 0;
    bool m_bHyperbolaMode = false;
    int m_nSliderMode = 0;  // the slider bar edits 0 nothing, 1 velocity, 2 radius, 3 angle
    double m_dHyperbolaDepth = 0.0;
    std::unique_ptr<HyperbolaInfo> m_pHyperbola;  // null while the overlay is off
    // One inverted guide line per displayed row during a zero-level drag; sized by the
    // rows, whatever the profile count setting says.
    std::vector<QRect> m_rcGuides;
    QCursor m_hCursorSizeAll{Qt::SizeAllCursor};
    QCursor m_hCursorArrow{Qt::ArrowCursor};
    QCursor m_hCursorMarker;  // the marker tools' own
    QCursor m_hCursorCross{Qt::CrossCursor};
    QCursor m_hCursorSizeNS{Qt::SizeVerCursor};

signals:
    // The tool, the filters, the overlay or the channel changed: the toolbar follows.
    void commandStatesChanged();
    // What the status panes show changed (position, profile, hyperbola values).
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A marker where the screen shows it: its displayed row, global index and box.
    struct ShownMarker {
        int row = 0;
        int index = 0;
        KMarker* marker = nullptr;
        QRect box;  // the marker's point grown by 8 pixels on every side
    };
    // The current layout (data area, strips, scroll position).
    DataViewTransform Layout();
    // The visible markers of every displayed row in global index order.
    std::vector<ShownMarker> ShownMarkers(const DataViewTransform& v);
    // Displayed row k's strip (with margins) as the mouse tests it: its last two pixel
    // rows excluded.
    static QRect StripRect(const DataViewTransform& v, int k);
    // The row whose strip holds the point for a click, or -1: the point must lie in the
    // data area less its last pixel row, and below the last strip lies no row.
    static int RowAtClick(const DataViewTransform& v, QPoint point);
    // The row's profile trace under a point (before a reversed profile's mirroring) and
    // the sample under it.
    int TraceAt(const DataViewTransform& v, int row, QPoint point) const;
    static int SampleAt(const DataViewTransform& v, int row, QPoint point);
    bool IsOverZeroMark(const DataViewTransform& v, QPoint point) const;
    // The profile is one of the project's (current channel): a pointer kept across a
    // reload of the project may not be.
    bool IsProjectProfile(const KRadarProfile* profile) const;
    // The samples per trace of the first displayed profile (0 without one).
    int FirstRowSamples() const;
    // Clears the marker selection of the list and the document's current marker.
    void ClearSelection();
    // Makes a shown marker the current and selected one.
    void SelectShownMarker(const ShownMarker& shown);
    void StartMarkerDrag(QPoint point);
    void EndMarkerDrag();
    void UpdateCursor();
    void FollowHyperbola(QPoint point, const DataViewTransform& v);
    void ShowHyperbolaMenu(QPoint point);
    void ShowMarkerMenu(QPoint point, const DataViewTransform& v);
    void OnMarkerMenuCommand(int id, int row, int trace, int sample);
    // The hyperbola's value for the slider bar's mode (1 velocity, 2 radius, 3 angle).
    platform::WPARAM SliderValue(int mode) const;
    std::vector<RadargramRow> CollectRows() const;
    // New first trace/sample after a scroll step, clamped to the bar's range.
    static int ClampScroll(int value, int minimum, int maximum);
    void SyncWindowRows();
    void OnHorizontalAction(int action);
    void OnVerticalAction(int action);
    static ScrollCode CodeFromAction(int action);

    CQuarvisDoc* m_pDoc;
    TraceWindowCache m_windows;
    RadargramRenderer m_renderer;
    CScaleAxis m_axis;
    RadargramPage m_page;  // the printout's renderer, apart from the screen's
    std::optional<RadargramPageState> m_printState;  // the printout's layout, while it runs
    std::vector<RadargramRow> m_shownRows;  // the rows the trace windows were loaded for
    QScrollBar* m_wndHScroll = nullptr;
    QScrollBar* m_wndVScroll = nullptr;
    // The designed ranges on the widget bars (in coarser steps where too wide for them).
    platform::ScrollBarScale m_hScale{nullptr};
    platform::ScrollBarScale m_vScale{nullptr};
    bool m_bSettingBars = false;
    bool m_bChangeReportQueued = false;  // a report of shortened sample files is on its way
    bool m_bRecomputeAll = true;  // the next paint reuses no pixels
    // The row where the marker under the mouse (or being dragged) was found: a drag moves
    // it within its own profile, whichever profile the document holds as current.
    int m_nMarkerRow = -1;
    QPoint m_ptStart;              // where a drag began
    int m_nZeroLevelAtStart = 0;   // the zero level when its drag began
};
