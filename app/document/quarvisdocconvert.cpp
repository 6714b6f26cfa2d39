// The conversion of a baseline project into a GPS project.

#include "app/document/quarvisdoc.h"

#include "app/document/convertdlg.h"
#include "model/profileorder.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/pathhelpers.h"
#include "model/utm.h"
#include "platform/core/copyfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/filedlg.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

const char kNoProfiles[] = "There are no profiles in this project to convert!";
const char kLengthQuestion[] =
    "Coordinates for base line can be wrong because its counted length differs more than 1 meter from the given "
    "one! Do you want to proceed anyway?";
const char kReadBackFailed[] = "Cannot open project file.";

// The files a conversion creates, removed again when it cannot finish. Files that were
// there before are replaced whole or not at all and stay.
class CreatedFiles {
public:
    void Note(const std::string& path)
    {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            m_paths.push_back(path);
    }
    void RemoveAll()
    {
        std::error_code ec;
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it)
            std::filesystem::remove(*it, ec);
        m_paths.clear();
    }

private:
    std::vector<std::string> m_paths;
};

struct Utm {
    double northing = 0.0;
    double easting = 0.0;
    std::string zone;
};

Utm ToUtm(double latitude, double longitude)
{
    Utm utm{latitude, longitude, {}};
    utm.zone = ConvertLatLongToUtmPlain(utm.northing, utm.easting);
    return utm;
}

}  // namespace

int CQuarvisDoc::RunConvertDialog(CConvertDlg& dialog)
{
    return dialog.DoModal();
}

void CQuarvisDoc::OnConvertBaseLineToGPS()
{
    if (!CanConvertBaseLineToGPS())
        return;
    std::vector<KRadarProfile*> profiles;
    ForEachProfile(*m_pProject, [&](KRadarProfile& profile) { profiles.push_back(&profile); });
    if (profiles.empty()) {
        platform::MessageBox(kNoProfiles, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    AppSettings& settings = GetSettings();
    const std::string dataExt = settings.m_bData32 ? KRadarProfile::kExtension32 : KRadarProfile::kExtension16;

    const std::string folder = GetFolderOfPath(m_pProject->GetPathName());
    const int last = NextFreeFileNumber(folder, "Project", ".qvx");
    const std::string proposed = folder + "Project" + std::to_string(last < INT_MAX ? last + 1 : last);
    std::string chosen;
    if (!platform::SaveFileDialog("qvx", proposed, kProjectFilter,
                                  platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, nullptr, chosen))
        return;
    const std::string newBase = GetPathWithoutExtension(chosen);
    if (newBase.empty())
        return;

    CConvertDlg dialog;
    if (RunConvertDialog(dialog) != platform::IDOK)
        return;
    const Utm start = ToUtm(CConvertDlg::ToDegrees(dialog.m_startLat), CConvertDlg::ToDegrees(dialog.m_startLon));
    const Utm end = ToUtm(CConvertDlg::ToDegrees(dialog.m_endLat), CConvertDlg::ToDegrees(dialog.m_endLon));

    // A first set without profiles has no baseline to compare with.
    const KRadarProfileSet* firstSet = m_pProject->m_sets.empty() ? nullptr : m_pProject->m_sets.front().get();
    const auto* first = firstSet && firstSet->m_matrix.GetCount() > 0
                            ? dynamic_cast<const KBaseLineProfile*>(firstSet->m_matrix.GetProfile(0))
                            : nullptr;
    if (first) {
        const double given = std::sqrt((start.northing - end.northing) * (start.northing - end.northing) +
                                       (start.easting - end.easting) * (start.easting - end.easting));
        const double dx = first->m_start.x - first->m_end.x;
        const double dy = first->m_start.y - first->m_end.y;
        const double counted = std::sqrt(dx * dx + dy * dy);
        if ((given - counted) * (given - counted) > 1.0 &&
            platform::MessageBox(kLengthQuestion, "Warning", platform::MB_YESNO | platform::MB_ICONWARNING) !=
                platform::IDYES)
            return;
    }

    // Everything is written beside the open project, which stays as it is until the
    // new one has been read back whole.
    CreatedFiles created;
    auto converted = std::make_unique<KQuarvisProject>(settings);
    converted->m_nVersion = 2;
    converted->m_nChannels = 1;
    converted->m_strBasePath = newBase;
    converted->m_sets.push_back(std::make_unique<KRadarProfileSet>(settings, 1));
    KProfileMatrix& matrix = converted->m_sets.front()->m_matrix;
    int k = 0;
    for (const KRadarProfile* profile : profiles) {
        ++k;
        const std::string src = GetPathWithoutExtension(profile->GetDataPath());
        const std::string dst = newBase + platform::Format("%04d", k);
        for (const std::string& ext : {std::string(".add"), std::string(".em"), std::string(".rad"), dataExt}) {
            const std::string from = platform::FindPathNoCase(src + ext);
            if (from.empty())
                continue;  // a profile need not have every file
            std::string error;
            created.Note(dst + ext);
            if (!platform::CopyFile(from, dst + ext, false, &error)) {
                ReportWriteFailure(dst + ext, error);
                created.RemoveAll();
                return;
            }
        }

        auto gps = std::make_unique<KGPSProfile>(settings);
        gps->m_header = profile->m_header;
        gps->m_strDataExt = dataExt;
        gps->m_strDataPath = dst + dataExt;
        gps->m_markerList = profile->m_markerList;
        gps->m_markerList.SetPathName(dst + gps->m_markerList.m_extension);
        created.Note(gps->m_markerList.GetPathName());
        if (profile->m_markerList.IsRefusedFileKept()) {
            // Markers this program cannot read go along as the file they are.
            std::string error;
            const std::string from = platform::FindPathNoCase(profile->m_markerList.GetPathName());
            if (!from.empty() && !platform::CopyFile(from, gps->m_markerList.GetPathName(), false, &error)) {
                ReportWriteFailure(gps->m_markerList.GetPathName(), error);
                created.RemoveAll();
                return;
            }
            // The copied markers, if any: a profile without them has none.
            static_cast<void>(gps->m_markerList.Load(dst));
        }

        // The traces along the baseline as the user placed it on the earth.
        KBaseLineProfile line(settings);
        line.m_header = profile->m_header;
        if (const auto* b = dynamic_cast<const KBaseLineProfile*>(profile)) {
            line.m_dDist2Base = b->m_dDist2Base;
            line.m_dAngle = b->m_dAngle;
            line.m_dLength = b->m_dLength;
        }
        line.m_start = point3D(start.easting, start.northing, 0.0);
        line.m_end = point3D(end.easting, end.northing, 0.0);
        const int traces = profile->m_header.m_lastTrace;
        if (traces > 0) {
            gps->AddUtmPoint(line.GetTracePosition(0), 0, start.zone, 0.0);
            gps->AddUtmPoint(line.GetTracePosition(traces - 1), traces - 1, start.zone, 0.0);
            const std::string cor = dst + ".cor";
            created.Note(cor);
            if (!gps->WriteCoordinates(dst)) {
                ReportWriteFailure(cor, "");
                created.RemoveAll();
                return;
            }
        }
        matrix.AddProfile(std::move(gps), 0);
    }

    created.Note(newBase + ".qvx");
    created.Note(KQuarvisProject::FiltersPath(newBase));
    if (!converted->Write(-1)) {
        ReportWriteFailure(newBase + ".qvx", converted->GetError().message);
        created.RemoveAll();
        return;
    }
    converted.reset();

    // Read back as any GPS project is opened: what is shown is what the files hold.
    const int savedData32 = settings.m_bData32;
    CFilterList savedFilters;
    savedFilters = g_filterList;
    auto reread = std::make_unique<KQuarvisProject>(settings);
    if (!reread->Read(newBase + ".qvx", platform::MessageBoxReporter())) {
        reread.reset();
        settings.m_bData32 = savedData32;
        g_filterList = savedFilters;
        platform::MessageBox(std::string(kReadBackFailed) + "\n" + newBase + ".qvx", "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
        created.RemoveAll();
        return;
    }

    ResetNavigation();
    m_pProject = std::move(reread);
    SetPathName(newBase + ".qvx", true);
    SetModifiedFlag(false);
    UpdateFrameTitle();
    ComputeProfileOffsets(0, 0);
    ReloadDataViews(1);
    RedrawSiteMap(1, 1);
}
