#pragma once

#include <QMdiSubWindow>

class CQuarvisDoc;
class CQuarvisView;
class QCloseEvent;

// The MDI child of the data view: one per open project, holding its CQuarvisView.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CQuarvisDoc& doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CQuarvisView* GetView() const { return m_pView; }
    CQuarvisDoc* GetDocument() const { return m_pDoc; }
    // The caption is always "Data view".
    void OnUpdateFrameTitle();
    // The first activation opens the site map (as "MapVisible" says) and leaves this
    // frame the active one.
    void ActivateFrame();
    // Closing asks about unsaved changes once; the frame closes whatever the answer.
    void OnClose();
    // The project is being closed: the frame goes without asking again.
    void CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CQuarvisDoc* m_pDoc;
    CQuarvisView* m_pView;
    bool m_bAsked = false;
    bool m_bFirstActivation = true;
};
