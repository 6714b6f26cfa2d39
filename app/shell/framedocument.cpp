/*
 * Links the document to the main window. Each override forwards to CMainFrame, to the data view
 * the frame holds, or to the recent-file list, so the document needs no widget code of its own.
 * The frame pointer is taken at construction and used unchecked, so the frame must outlive this
 * object.
 */
#include "app/shell/framedocument.h"

#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"
#include "app/project/projmngr.h"
#include "app/dataview/quarvisview.h"
#include "app/shell/recentfilelist.h"

FrameDocument::FrameDocument(AppSettings& settings, CMainFrame& frame, CRecentFileList* recent)
    : CQuarvisDoc(settings), m_pFrame(&frame), m_pRecent(recent)
{
}

void FrameDocument::UpdateFrameTitle()
{
    m_pFrame->OnUpdateFrameTitle();
}

int FrameDocument::ReloadDataViews(int)
{
    // The argument is ignored and 1 is always returned. The frame reloads its data view, if there
    // is one.
    m_pFrame->ReloadDataViews();
    return 1;
}

void FrameDocument::UpdateAllViews()
{
    // The frame's data view updates first, then the base class's own UpdateAllViews runs.
    m_pFrame->UpdateAllViews();
    CQuarvisDoc::UpdateAllViews();
}

CQuarvisView* FrameDocument::FindProfileView() const
{
    return m_pFrame->GetDataView();
}

QMdiArea* FrameDocument::GetMdiArea() const
{
    return m_pFrame->GetMdiClient();
}

void FrameDocument::TileWindowsVertically()
{
    m_pFrame->ExecuteCommand(ID_WINDOW_TILE_VERT);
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
    // When no list was given at construction, paths are not recorded.
    if (m_pRecent)
        m_pRecent->Add(path);
}

int FrameDocument::RunProjectManager(int mode, const std::string& path, std::string& backupPath)
{
    return CProjMngr::Run(*this, m_pFrame, mode, path, backupPath);
}
