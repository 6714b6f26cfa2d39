#include "app/framedocument.h"

#include "app/mainframe.h"
#include "app/projmngr.h"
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

int FrameDocument::RunProjectManager(int mode, const std::string& path, std::string& backupPath)
{
    return CProjMngr::Run(*this, m_pFrame, mode, path, backupPath);
}
