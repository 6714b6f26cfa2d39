#pragma once

#include <QMdiSubWindow>

class CQuarvisDoc;
class CQuarvisView;
class QCloseEvent;

// The MDI child of the data view: one per open project, holding its CQuarvisView.
// Closing it closes the project, through the same path as File > Close.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CQuarvisDoc& doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CQuarvisView* GetView() const { return m_pView; }
    CQuarvisDoc* GetDocument() const { return m_pDoc; }
    // The caption is always "Data view".
    void OnUpdateFrameTitle();

signals:
    // The user closed the frame: the project is to be closed, after the save question.
    // The frame itself stays until the project goes, so that Cancel keeps both.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CQuarvisDoc* m_pDoc;
    CQuarvisView* m_pView;
};
