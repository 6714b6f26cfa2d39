#include "app/framedocument.h"

#include "app/mainframe.h"

FrameDocument::FrameDocument(AppSettings& settings, CMainFrame& frame) : CQuarvisDoc(settings), m_pFrame(&frame) {}

void FrameDocument::UpdateFrameTitle()
{
    m_pFrame->OnUpdateFrameTitle();
}
