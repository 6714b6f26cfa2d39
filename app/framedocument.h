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
    // The Project Manager over the main frame.
    int RunProjectManager(int mode, const std::string& path, std::string& backupPath) override;

private:
    CMainFrame* m_pFrame;
};
