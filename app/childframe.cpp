#include "app/childframe.h"

#include "app/quarvisdoc.h"
#include "app/quarvisview.h"

#include <QCloseEvent>
#include <QMdiArea>

CChildFrame::CChildFrame(CQuarvisDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_pDoc(&doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pView = new CQuarvisView(doc, this);
    setWidget(m_pView);
    OnUpdateFrameTitle();
}

CChildFrame::~CChildFrame()
{
    // The site map goes with the data view; "MapVisible" remembers whether it was open.
    if (m_pDoc) {
        m_pDoc->CloseOtherFrames(m_pView);
        m_pDoc->WriteMapVisible();
    }
}

void CChildFrame::ActivateFrame()
{
    if (!m_pDoc || !m_pDoc->m_pProject || !m_bFirstActivation)
        return;
    m_bFirstActivation = false;
    if (m_pDoc->CreateSiteMapIfVisible() && mdiArea())
        mdiArea()->setActiveSubWindow(this);
}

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
