#pragma once

#include "app/quarvisdoc.h"

class CMainFrame;

// The document as the program runs it: title changes reach the main frame.
class FrameDocument : public CQuarvisDoc {
public:
    FrameDocument(AppSettings& settings, CMainFrame& frame);

    void UpdateFrameTitle() override;

private:
    CMainFrame* m_pFrame;
};
