#pragma once

#include "platform/core/messagetarget.h"

#include <QMdiSubWindow>

#include <functional>
#include <map>

class CMapView;
class CQuarvisDoc;
class CSpecToolBar;
class QAction;
class QCloseEvent;
class QMainWindow;
class QMdiArea;

// The MDI child of the site map: its view, the toolbar with the zoom field, and the
// caption "Site Map". The document creates, hides and shows it; the view reports its
// zoom with UM_SET_ZOOM_TEXT.
class CMapFrame : public QMdiSubWindow, public platform::MessageTarget {
    Q_OBJECT
public:
    // GPS projects: the frame's client grows no larger (the static map's image size).
    static constexpr int kGpsMaxClientWidth = 2152;
    static constexpr int kGpsMaxClientHeight = 2177;

    explicit CMapFrame(CQuarvisDoc& doc, QWidget* parent = nullptr);
    ~CMapFrame() override;

    // Puts the frame into `area` (without one it is a window of its own), shows it and
    // has the view take the document's project. False when it cannot be shown.
    bool CreateForDocument(QMdiArea* area);
    CMapView* GetView() const { return m_pView; }
    CSpecToolBar* GetToolBar() const { return m_wndToolBar; }
    // The toolbar button of a command, or null.
    QAction* GetAction(int id) const;
    // The caption is always "Site Map".
    void OnUpdateFrameTitle();
    // "%3d%%" of the ratio (1.0 = 100 %) in the zoom field.
    void OnSetZoomText(float zoom);
    // Check marks of the tools and switches, from the view.
    void UpdateCommandStates();
    // A GPS project's frame grows no larger than a 2152 x 2177 client; others freely.
    void OnGetMinMaxInfo();

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Tiling and cascading move the frame: the view's tips go with a redraw.
    void moveEvent(QMoveEvent* event) override;

private:
    // A button of command `id` with its prompt as status tip and tooltip.
    QAction* AddButton(int id, const char* icon, std::function<void()> handler, bool checkable = false);

    CQuarvisDoc* m_pDoc;
    QMainWindow* m_pInner = nullptr;  // holds the toolbar (dockable) around the view
    CMapView* m_pView = nullptr;
    CSpecToolBar* m_wndToolBar = nullptr;
    std::map<int, QAction*> m_actions;
};
