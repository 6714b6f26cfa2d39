#include "app/childframe.h"

#include "app/quarvisdoc.h"
#include "app/quarvisview.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CQuarvisDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_pDoc(&doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pView = new CQuarvisView(doc, this);
    setWidget(m_pView);
    OnUpdateFrameTitle();
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::OnUpdateFrameTitle()
{
    setWindowTitle(QStringLiteral("Data view"));
}

void CChildFrame::OnClose()
{
    if (m_bAsked || !m_pDoc)
        return;
    m_bAsked = true;
    if (m_pDoc->m_pProject) {
        m_pDoc->SaveModified();
        m_pDoc->SetModifiedFlag(false);
    }
}

void CChildFrame::CloseWithoutAsking()
{
    m_bAsked = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    OnClose();
    QMdiSubWindow::closeEvent(event);
}
