#pragma once

#include "app/document/quarvisdoc.h"

class CMainFrame;
class CRecentFileList;

// The document as the program runs it: title changes and view updates reach the main frame.
class FrameDocument : public CQuarvisDoc {
public:
    // Paths saved or opened go to `recent` when given.
    FrameDocument(AppSettings& settings, CMainFrame& frame, CRecentFileList* recent = nullptr);

    void UpdateFrameTitle() override;
    // The data view of the main frame follows the document.
    int ReloadDataViews(int unused) override;
    void UpdateAllViews() override;
    void ReloadProfileView() override;
    void ToggleViewFilters() override;
    void ToggleViewSurfaceMarkers() override;
    void AddToRecentFileList(const std::string& path) override;
    CQuarvisView* FindProfileView() const override;
    QMdiArea* GetMdiArea() const override;
    void TileWindowsVertically() override;
    // The Project Manager over the main frame.
    int RunProjectManager(int mode, const std::string& path, std::string& backupPath) override;

private:
    CMainFrame* m_pFrame;
    CRecentFileList* m_pRecent;
};
