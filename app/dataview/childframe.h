#pragma once

#include "app/dataview/dataviewframe.h"

#include <QMdiSubWindow>

class CQuarvisDoc;
class CQuarvisView;
class CSlideToolBar;
class QCloseEvent;

// The MDI child of the data view: one per open project, holding its CQuarvisView under
// toolbar 146 (marker tools, filters, hyperbola, channel, contrast). Closing it closes
// the project, through the same path as File > Close.
class CChildFrame : public QMdiSubWindow, public CDataViewFrame {
    Q_OBJECT
public:
    CChildFrame(CQuarvisDoc& doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CQuarvisView* GetView() const { return m_pView; }
    CQuarvisDoc* GetDocument() const { return m_pDoc; }
    CSlideToolBar* GetToolBar() const { return m_wndToolBar; }
    QWidget* GetFrameWindow() override { return this; }
    void SetChannelImage(int channel) override;
    // The caption is always "Data view".
    void OnUpdateFrameTitle();
    // The first activation opens the site map (as "MapVisible" says) and leaves this
    // frame the active one.
    void ActivateFrame();
    // The toolbar's buttons follow the view: the active tool and the hyperbola overlay
    // checked, the channel button enabled with two channels. (The filter button is the
    // main frame's command and follows it.)
    void OnUpdateCmdUI();
    // Runs the command of one of the view's toolbar buttons, as a click does.
    void OnCommand(int id);

signals:
    // The user closed the frame: the project is to be closed, after the save question.
    // The frame itself stays until the project goes, so that Cancel keeps both.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CQuarvisDoc* m_pDoc;
    CQuarvisView* m_pView;
    CSlideToolBar* m_wndToolBar;
    bool m_bFirstActivation = true;
};
