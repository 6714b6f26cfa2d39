#include "app/framedocument.h"

#include "app/mainframe.h"
#include "app/quarvisview.h"

FrameDocument::FrameDocument(AppSettings& settings, CMainFrame& frame) : CQuarvisDoc(settings), m_pFrame(&frame) {}

void FrameDocument::UpdateFrameTitle()
{
    m_pFrame->OnUpdateFrameTitle();
}

int FrameDocument::ReloadDataViews(int)
{
    m_pFrame->ReloadDataViews();
    return 1;
}

void FrameDocument::UpdateAllViews()
{
    m_pFrame->UpdateAllViews();
}

void FrameDocument::ReloadProfileView()
{
    m_pFrame->ReloadDataViews();
}

void FrameDocument::ToggleViewFilters()
{
    if (CQuarvisView* view = m_pFrame->GetDataView())
        view->ToggleFilters();
}

void FrameDocument::RedrawSiteMap(int, int reinit)
{
    if (!reinit)
        return;
    if (CQuarvisView* view = m_pFrame->GetDataView())
        view->OnInitialUpdate();
}
