// The document's marker exports: DXF drawings, ASCII tables and Trackfold files.

#include "app/document/quarvisdoc.h"

#include "app/document/documentwindows.h"
#include "app/export/dxfobject.h"
#include "app/export/exportdlg.h"
#include "app/export/markexport.h"
#include "app/export/markertextexport.h"
#include "model/profileorder.h"
#include "model/appsettings.h"
#include "model/pathhelpers.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/filedlg.h"

namespace {

// Messages and save-dialog filters for the export commands; each filter is description and pattern
// pairs split by bars, ended by a double bar.
const char kNoSelection[] = "There are no selected markers for export! Do you want to select all and continue?";
const char kNoMarkers[] = "There are no markers in this project! Do you want to continue anyway?";
const char kNoMarkersOfType[] = "There are no markers of such type!";
const char kDxfFilter[] = "AutoCAD file (*.dxf)|*.dxf|All files (*.*)|*.*||";
const char kAsciiFilter[] = "ASCII textfile (*.txt)|*.txt|All files (*.*)|*.*||";
const char kTrackfoldFilter[] = "Trackfold file (*.tkx)|*.tkx|All files (*.*)|*.*||";
const char kProjectFileRefused[] = " belongs to the open project. Choose another name.";
// Every save dialog here hides the read-only box and asks before replacing an existing file.
constexpr unsigned kSaveFlags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT;

int Warning(const char* text, unsigned buttons)
{
    return platform::MessageBox(text, "Warning", buttons | platform::MB_ICONWARNING);
}

// The whole file or nothing: a file the user marked read-only stays, and a failure
// leaves no part of the new one behind.
bool WriteExportFile(const std::string& path, const std::string& text)
{
    // A read-only target gets its own reason and is never handed to the atomic writer; both
    // failure paths end in the same error box.
    std::string error;
    if (platform::IsReadOnlyFile(path))
        error = "The file is read-only.";
    else if (platform::WriteFileAtomically(path, text, &error))
        return true;
    CQuarvisDoc::ReportWriteFailure(path, error);
    return false;
}

}  // namespace

// Lets the document build an exporter from its own project holder and settings.
CDXFObject::CDXFObject(const CQuarvisDoc& doc, platform::MessageTarget* mainFrame, int flags, int radius,
                       int axisOrder)
    : CDXFObject(doc.m_pProject, doc.GetSettings(), mainFrame, flags, radius, axisOrder)
{
}

// The reason line is added only when non-empty, so a failure without text shows just the path.
void CQuarvisDoc::ReportWriteFailure(const std::string& path, const std::string& reason)
{
    std::string text = "Cannot write the file " + path;
    if (!reason.empty())
        text += "\n" + reason;
    platform::MessageBox(text, "Error", platform::MB_OK | platform::MB_ICONERROR);
}

// Returns an empty string to accept the path and a full sentence to refuse it.
std::string CQuarvisDoc::WhyNotOutputFile(const std::string& path) const
{
    // An export written over the project's own file would leave a project that no
    // longer opens.
    return m_pProject->IsProjectFile(path) ? "The file " + path + kProjectFileRefused : std::string();
}

bool CQuarvisDoc::ChooseExportFile(const char* extension, const std::string& proposed, const char* filter,
                                   std::string& path) const
{
    // WhyNotOutputFile goes to the dialog as the check for each chosen path; the returned bool
    // tells callers whether path may be written.
    return platform::SaveFileDialog(extension, proposed, filter, kSaveFlags, nullptr, path,
                                    [this](const std::string& chosen) { return WhyNotOutputFile(chosen); });
}

bool CQuarvisDoc::CanExportTrackfold() const
{
    // Project versions 2 and 4 are the only ones that may be written as Trackfold files.
    return m_pProject->m_nVersion == 2 || m_pProject->m_nVersion == 4;
}

bool CQuarvisDoc::IsMapUtmMode() const
{
    // False when no map view is open, so the ASCII table then takes its non-UTM form.
    const CMapView* map = FindMapView();
    return map && MapViewUtmMode(*map);
}

int CQuarvisDoc::RunExportDialog(CExportDlg& dialog)
{
    return dialog.DoModal();
}

int CQuarvisDoc::RunMarkExportDialog(CMarkExport& dialog)
{
    return dialog.DoModal();
}

// One flag per marker in the order ForEachProfile walks the profiles, each asked of the main frame
// by its running index; two profiles with 3 and 2 markers give five flags, indices 0 to 4, and
// selected receives how many are set.
std::vector<bool> CQuarvisDoc::CollectSelection(int* selected) const
{
    std::vector<bool> rows;
    int count = 0;
    ForEachProfile(*m_pProject, [&](const KRadarProfile& profile) {
        for (std::size_t i = 0; i < profile.m_markerList.m_markers.size(); ++i) {
            const bool sel = IsMarkerSelected(static_cast<int>(rows.size()));
            rows.push_back(sel);
            count += sel ? 1 : 0;
        }
    });
    if (selected)
        *selected = count;
    return rows;
}

std::string CQuarvisDoc::ProposeExportPath(const std::string& suffix) const
{
    // A project not saved yet has no document path; its base path names it.
    const std::string& named = m_strPathName.empty() ? m_pProject->GetPathName() : m_strPathName;
    // Folder, title and suffix are joined with nothing between them; with no path at all the
    // folder is empty and only title and suffix remain.
    const std::string title = GetTitleOfPath(named);
    const std::string folder = named.empty() ? std::string() : GetFolderOfPath(named);
    return folder + title + suffix;
}

// kind 0 writes DXF, 2 a Trackfold file and any other value an ASCII table.
void CQuarvisDoc::ExportMarkers(int kind)
{
    // Trackfold files hold latitude and longitude; baseline projects have none.
    if (kind == 2 && !CanExportTrackfold())
        return;
    // Only size and count matter here; the export methods collect the selection again, after any
    // SelectAllMarkers below.
    int selected = 0;
    const int total = static_cast<int>(CollectSelection(&selected).size());
    // Markers but none selected: on Yes everything is selected and the DXF count shows all; no
    // markers at all: on Yes the export goes on with an empty selection.
    if (total > 0 && selected == 0) {
        if (Warning(kNoSelection, platform::MB_YESNO) != platform::IDYES)
            return;
        SelectAllMarkers();
        selected = total;
    } else if (total == 0) {
        if (Warning(kNoMarkers, platform::MB_YESNO) != platform::IDYES)
            return;
    }

    std::string path;
    if (kind == 0) {
        ExportDxf(selected, total);
    } else if (kind == 2) {
        // A Trackfold export covers one marker type, picked in this dialog.
        CMarkExport dialog(GetSettings());
        if (RunMarkExportDialog(dialog) != platform::IDOK)
            return;
        if (!HasMarkersOfType(dialog.m_nType)) {
            Warning(kNoMarkersOfType, platform::MB_OK);
            return;
        }
        const std::string& name = GetSettings().m_strMarkerTypes[static_cast<std::size_t>(dialog.m_nType)];
        // The type's name is the user's text: "Pipe/Cable: 1" must not name a folder.
        const std::string typeName = name.empty() ? platform::Format("Type%d", dialog.m_nType + 1) : ToFileNamePart(name);
        if (ChooseExportFile("tkx", ProposeExportPath("_" + typeName + ".tkx"), kTrackfoldFilter, path))
            ExportTrackfold(path, dialog.m_nType);
    } else {
        if (ChooseExportFile("txt", ProposeExportPath(".txt"), kAsciiFilter, path))
            ExportAscii(path);
    }
}

// selected and total only fill the dialog's count text, for example (4 / 10).
void CQuarvisDoc::ExportDxf(int selected, int total)
{
    CExportDlg dialog;
    dialog.SetCountText(platform::Format("(%d / %d)", selected, total));
    dialog.SetMode(m_pProject->m_nVersion);
    if (RunExportDialog(dialog) != platform::IDOK)
        return;
    // Baseline lines go only to version 1 and 3 projects, the two that CanExportTrackfold rejects.
    const bool baselines = m_pProject->m_nVersion == 1 || m_pProject->m_nVersion == 3;
    int flags = 0;
    if (dialog.m_bBaseLine && baselines)
        flags |= CDXFObject::kBaseLines;
    if (dialog.m_bProfiles)
        flags |= CDXFObject::kProfileTracks;
    if (dialog.m_bMarkers)
        flags |= CDXFObject::kMarkers;
    // Nothing ticked writes no file and shows no message.
    if (flags == 0)
        return;
    // The exporter is built before the file is chosen but reads markers and selection only when
    // WriteText runs.
    CDXFObject dxf(*this, m_pMainFrame, flags, dialog.m_nRadius, GetSettings().m_nCoordOrder);
    std::string path;
    if (!ChooseExportFile("dxf", ProposeExportPath(".dxf"), kDxfFilter, path))
        return;
    WriteExportFile(path, dxf.WriteText());
}

bool CQuarvisDoc::ExportAscii(const std::string& path)
{
    const MarkerTextExport table(*m_pProject, GetSettings(), CollectSelection());
    return WriteExportFile(path, table.AsciiText(IsMapUtmMode()));
}

bool CQuarvisDoc::ExportTrackfold(const std::string& path, int type)
{
    // Writes the same selection as ExportAscii, in Trackfold form for the one marker type.
    const MarkerTextExport table(*m_pProject, GetSettings(), CollectSelection());
    return WriteExportFile(path, table.TrackfoldText(type));
}
