/*
 * Forwards the document's title and view hooks to the main frame, which owns the one data view.
 * Paths go to the recent-file list when one was given. The view toggles do nothing while the frame
 * has no data view.
 */
#include "app/framedocument.h"

#include "app/mainframe.h"
#include "app/quarvisview.h"
#include "app/recentfilelist.h"

FrameDocument::FrameDocument(AppSettings& settings, CMainFrame& frame, CRecentFileList* recent)
    : CQuarvisDoc(settings), m_pFrame(&frame), m_pRecent(recent)
{
}

void FrameDocument::UpdateFrameTitle()
{
    m_pFrame->OnUpdateFrameTitle();
}

// The argument is ignored; the frame reloads its data view, and 1 is returned in every case.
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

void FrameDocument::ToggleViewSurfaceMarkers()
{
    if (CQuarvisView* view = m_pFrame->GetDataView())
        view->ToggleSurfaceMarkers();
}

void FrameDocument::AddToRecentFileList(const std::string& path)
{
    // With no recent-file list given, the path is dropped.
    if (m_pRecent)
        m_pRecent->Add(path);
}
