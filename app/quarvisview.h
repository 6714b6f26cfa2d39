#pragma once

#include "platform/core/messagetarget.h"
#include "views/hyperbolainfo.h"
#include "views/radargramrenderer.h"
#include "views/scaleaxis.h"
#include "views/tracewindowcache.h"

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class CChildFrame;
class CQuarvisDoc;
class KRadarProfile;
class QScrollBar;

// The document's data view: the profiles of the current set as radargrams, one strip
// per displayed profile. It keeps the trace windows in step with the document and
// routes scrolling to the document's first visible trace and sample; the picture
// itself comes from RadargramRenderer. Answers UM_SLIDER_BAR_HIDDEN.
class CQuarvisView : public QWidget, public platform::MessageTarget {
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
    void OnSliderBarHidden();
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // The project has two or more channels, so the channel button works.
    bool HasSeveralChannels() const;
    // The child frame around this view, or null.
    CChildFrame* GetParentFrame() const;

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

    QScrollBar* HorizontalBar() const { return m_wndHScroll; }
    QScrollBar* VerticalBar() const { return m_wndVScroll; }
    const TraceWindowCache& Windows() const { return m_windows; }

    bool m_bFiltersEnabled = true;
    int m_nMarkerTool = 0;                      // active marker tool 0 (none) or 1..7
    const KRadarProfile* m_pCursorProfile = nullptr;  // profile under the mouse
    int m_nCursorTrace = 0;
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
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
    std::vector<RadargramRow> m_shownRows;  // the rows the trace windows were loaded for
    QScrollBar* m_wndHScroll = nullptr;
    QScrollBar* m_wndVScroll = nullptr;
    bool m_bSettingBars = false;
    bool m_bRecomputeAll = true;  // the next paint reuses no pixels
};
