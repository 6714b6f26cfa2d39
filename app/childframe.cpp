#include "app/childframe.h"

#include "app/quarvisdoc.h"
#include "app/quarvisview.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CQuarvisDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_pDoc(&doc)
{
    m_pView = new CQuarvisView(doc, this);
    setWidget(m_pView);
    OnUpdateFrameTitle();
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::OnUpdateFrameTitle()
{
    setWindowTitle(QStringLiteral("Data view"));
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Whoever closes the project deletes this frame; it never closes on its own.
    event->ignore();
    emit closeRequested();
}
