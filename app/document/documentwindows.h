#pragma once

#include <string>

class CMapFrame;
class CMapView;
class CProjMngr;
class CQuarvisDoc;
class CQuarvisView;
class QMdiArea;
class QWidget;

// The windows the document opens and drives, reached without their headers: the document
// holds them by pointer and calls these functions, which each window's own source
// defines (the site map's frame, the site map's view, the data view, the Project
// Manager). So the document depends on no window, and every window on the document.

// The site map's frame (mapframe.cpp).
// A new frame for `doc`, not yet shown.
CMapFrame* NewMapFrame(CQuarvisDoc& doc);
// CMapFrame::CreateForDocument: into `area` (null: a window of its own), shown, the view
// given the project; false when it cannot be shown.
bool CreateMapFrameForDocument(CMapFrame& frame, QMdiArea* area);
// The frame as a window: shown, hidden, closed and deleted as one. Null for null.
QWidget* MapFrameWindow(CMapFrame* frame);
CMapView* MapFrameView(const CMapFrame& frame);

// The site map's view (mapview.cpp).
QWidget* MapViewWindow(CMapView* view);
bool MapViewPlacementRestored(const CMapView& view);
void MapViewInitialUpdate(CMapView& view);
bool MapViewUtmMode(const CMapView& view);

// The data view (quarvisview.cpp).
QWidget* ProfileViewWindow(CQuarvisView* view);
void ProfileViewInitialUpdate(CQuarvisView& view);

// The Project Manager (projmngr.cpp): CProjMngr::Run without a parent window.
int RunProjectManagerDialog(CQuarvisDoc& doc, int mode, const std::string& path, std::string& backupPath);
// Whether the open dialog has changed the project: its changes join the document's
// modified flag only at its OK.
bool ProjectManagerHasChanges(const CProjMngr& dialog);
// Removes the open dialog's backup file, for a program that ends at once.
void ProjectManagerRemoveBackup(CProjMngr& dialog);
