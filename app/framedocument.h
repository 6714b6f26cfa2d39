#pragma once

#include "app/quarvisdoc.h"

class CMainFrame;

// The document as the program runs it: title changes and view updates reach the main frame.
class FrameDocument : public CQuarvisDoc {
public:
    FrameDocument(AppSettings& settings, CMainFrame& frame);

    void UpdateFrameTitle() override;
    // The data view of the main frame follows the document.
    int ReloadDataViews(int unused) override;
    void UpdateAllViews() override;
    void ReloadProfileView() override;
    void ToggleViewFilters() override;
    // With reinit every view starts over from the project as it is now.
    void RedrawSiteMap(int unused, int reinit) override;

private:
    CMainFrame* m_pFrame;
};
