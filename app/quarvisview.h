#pragma once

#include "views/radargramrenderer.h"
#include "views/scaleaxis.h"
#include "views/tracewindowcache.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

class CQuarvisDoc;
class QAction;
class QScrollBar;

// The document's data view: the profiles of the current set as radargrams, one strip
// per displayed profile. It keeps the trace windows in step with the document and
// routes scrolling to the document's first visible trace and sample; the picture
// itself comes from RadargramRenderer.
class CQuarvisView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollBarSize = 16;

    explicit CQuarvisView(CQuarvisDoc& doc, QWidget* parent = nullptr);
    ~CQuarvisView() override;

    CQuarvisDoc& GetDocument() const { return *m_pDoc; }

    // Takes the document's rows, loads the trace windows and sets the scroll bars.
    void OnInitialUpdate();
    // Rereads every displayed row at the current window start (the document changed
    // the rows, the filters or migration); false when the rows' sample counts differ.
    bool LoadTraceWindow();
    // The scroll bars follow the document's position; a first trace outside the data
    // is put back to the start.
    void UpdateScrollRanges();
    void OnUpdate();
    void ToggleFilters();
    void ToggleSurfaceMarkers();
    // Update handlers of the filter and surface-marker switches: the text says what the
    // command will do; a checkable button shows "pressed" while the filters are off.
    void OnUpdateFilters(QAction& action) const;
    void OnUpdateSurfaceMarkers(QAction& action) const;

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
    std::uint8_t m_bSurfaceMarkers = 1;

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
