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
    CQuarvisView* FindProfileView() const override;
    QMdiArea* GetMdiArea() const override;
    void TileWindowsVertically() override;

private:
    CMainFrame* m_pFrame;
};
