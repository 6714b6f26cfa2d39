// The conversion of a baseline project into a GPS project.

#include "app/document/quarvisdoc.h"

#include "app/document/convertdlg.h"
#include "model/profileorder.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/pathhelpers.h"
#include "model/projectfiles.h"
#include "model/utm.h"
#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"
#include "platform/core/filestamp.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "platform/core/stagedfiles.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/copyprogressdlg.h"
#include "platform/gui/filedlg.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

const char kNoProfiles[] = "There are no profiles in this project to convert!";
const char kLengthQuestion[] =
    "Coordinates for base line can be wrong because its counted length differs more than 1 meter from the given "
    "one! Do you want to proceed anyway?";
const char kReadBackFailed[] = "Cannot open project file.";
const char kReplaceQuestion[] = "These files already exist and would be replaced by the converted project:\n";
const char kReplaceMore[] = "and %d more";
const char kReplaceThem[] = "Replace them?";
// A question names at most this many files; a list of hundreds would not fit the screen.
constexpr std::size_t kNamedFiles = 20;

// One line of the converted project: the profile it comes from, the name its files get
// and the files copied from it (extension, source file).
struct ConvertedLine {
    const KRadarProfile* source = nullptr;
    std::string name;
    std::vector<std::pair<std::string, std::string>> copies;
};

// The files of a converted line: its copies and every other file of a profile (markers,
// coordinates, a sample file of the other width, which would be read in place of the
// copied one). Those the conversion does not write go when they are there.
std::vector<std::string> TargetExtensions(const ConvertedLine& line)
{
    std::vector<std::string> extensions;
    for (const auto& copy : line.copies)
        extensions.push_back(copy.first);
    for (const char* ext : KRadarProfile::kFileExtensions)
        if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end())
            extensions.push_back(ext);
    return extensions;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Why an existing file cannot be replaced at all (a folder, a file marked read-only);
// empty when it can.
std::string WhyNotReplaceable(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (platform::IsReadOnlyFile(path))
        return platform::kReadOnlyReason;
    return std::string();
}

std::string ReplaceQuestion(const std::vector<std::string>& files)
{
    std::string text = kReplaceQuestion;
    for (std::size_t i = 0; i < files.size() && i < kNamedFiles; ++i)
        text += files[i] + "\n";
    if (files.size() > kNamedFiles)
        text += platform::Format(kReplaceMore, static_cast<int>(files.size() - kNamedFiles)) + "\n";
    return text + kReplaceThem;
}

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

    // The baseline project stays as it is: no file of it is written, whatever the names.
    const KProjectFiles ownFiles(*m_pProject);
    const std::string folder = GetFolderOfPath(m_pProject->GetPathName());
    const int last = NextFreeFileNumber(folder, "Project", ".qvx");
    const std::string proposed = folder + "Project" + std::to_string(last < INT_MAX ? last + 1 : last);
    // The project file is the chosen name with ".qvx" in place of its extension: that
    // is the file the dialog refuses when it is the open project's.
    auto projectFileOf = [](const std::string& chosen) {
        const std::string base = GetPathWithoutExtension(chosen);
        return base.empty() ? std::string() : platform::ResolvePathCase(base + ".qvx");
    };
    std::string chosen;
    if (!platform::SaveFileDialog("qvx", proposed, kProjectFilter,
                                  platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, nullptr, chosen,
                                  [&](const std::string& path) {
                                      const std::string qvx = projectFileOf(path);
                                      return qvx.empty() ? std::string() : WhyNotOutputFile(qvx);
                                  }))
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

    // The names: newBase with the next number whose files are not the open project's.
    const std::string targetFolder = GetFolderOfPath(newBase);
    const std::string title = GetNameExtOfPath(newBase);
    std::vector<ConvertedLine> lines;
    int number = 0;
    for (const KRadarProfile* profile : profiles) {
        ConvertedLine line;
        line.source = profile;
        const std::string src = GetPathWithoutExtension(profile->GetDataPath());
        for (const std::string& ext : {std::string(".add"), std::string(".em"), std::string(".rad"), dataExt}) {
            const std::string from = platform::FindPathNoCase(src + ext);
            if (!from.empty())  // a profile need not have every file
                line.copies.emplace_back(ext, from);
        }
        const std::vector<std::string> extensions = TargetExtensions(line);
        bool own = true;
        while (own && number < INT_MAX) {
            line.name = title + platform::Format("%04d", ++number);
            own = std::any_of(extensions.begin(), extensions.end(), [&](const std::string& ext) {
                return ownFiles.Contains(targetFolder + line.name + ext);
            });
        }
        lines.push_back(std::move(line));
    }

    // Every file the conversion would write or remove, looked at before anything is
    // written: what cannot be replaced stops it, what is there is asked about once. The
    // file dialog has asked about the project file only when it is the very file chosen:
    // not about "Survey.qvx" for "survey.qvx" typed, nor for "Survey.2024".
    const std::string qvx = projectFileOf(chosen);
    const bool qvxThere = Exists(qvx);
    const std::string filters = KQuarvisProject::FiltersPath(newBase);
    // A filter list of the open project's own folder is the open project's: it stays.
    const bool ownFilters = ownFiles.Contains(filters);
    std::vector<std::string> targets;
    for (const ConvertedLine& line : lines)
        for (const std::string& ext : TargetExtensions(line))
            targets.push_back(platform::ResolvePathCase(targetFolder + line.name + ext));
    std::vector<std::string> existing;
    if (qvxThere && qvx != chosen)
        existing.push_back(qvx);
    std::vector<bool> targetThere;
    for (const std::string& path : targets) {
        targetThere.push_back(Exists(path));
        if (targetThere.back())
            existing.push_back(path);
    }
    struct stat filtersStat {};
    const bool filtersThere = !ownFilters && ::lstat(filters.c_str(), &filtersStat) == 0;
    const std::optional<std::string> filterText =
        g_filterList.GetSize() > 0 ? g_filterList.GetDefinitionText() : std::optional<std::string>();
    // An empty list writes no file and takes away a plain one that holds filters.
    const bool filtersReplaced =
        filtersThere && (g_filterList.GetSize() > 0 ? !filterText || !platform::FileHoldsBytes(filters, *filterText)
                                                    : S_ISREG(filtersStat.st_mode));
    if (filtersReplaced)
        existing.push_back(filters);
    std::vector<std::string> checked = existing;
    if (qvxThere && qvx == chosen)
        checked.push_back(qvx);
    for (const std::string& path : checked) {
        const std::string why = WhyNotReplaceable(path);
        if (!why.empty()) {
            ReportWriteFailure(path, why);
            return;
        }
    }
    if (!existing.empty() && platform::MessageBox(ReplaceQuestion(existing), "Warning",
                                                  platform::MB_YESNO | platform::MB_ICONWARNING |
                                                      platform::MB_DEFBUTTON2) != platform::IDYES)
        return;

    // Everything is written into a folder of its own beside the targets and moved into
    // place only when all of it is there; until the converted project has been read
    // back whole, every file can still be put back as it was.
    platform::StagedFiles staged(targetFolder, title + ".qvx");
    if (!staged.IsOpen()) {
        ReportWriteFailure(targets.empty() ? qvx : targets.front(), staged.Error());
        return;
    }
    const std::string stage = staged.Folder();
    auto reportStaged = [&](const std::string& name, const std::string& why) {
        ReportWriteFailure(platform::ResolvePathCase(targetFolder + name), staged.InTargetFolder(why));
    };
    {
        // Cancel in the progress dialog stops the copies; the staged files go unused.
        platform::CopyProgressDlg progress(kCopyingProfiles);
        auto converted = std::make_unique<KQuarvisProject>(settings);
        converted->m_nVersion = 2;
        converted->m_nChannels = 1;
        converted->m_strBasePath = stage + title;
        converted->m_sets.push_back(std::make_unique<KRadarProfileSet>(settings, 1));
        KProfileMatrix& matrix = converted->m_sets.front()->m_matrix;
        for (const ConvertedLine& line : lines) {
            const KRadarProfile* profile = line.source;
            const std::string dst = stage + line.name;
            for (const auto& [ext, from] : line.copies) {
                std::string error;
                if (!platform::CopyFile(from, dst + ext, false, &error)) {
                    if (!progress.IsCancelled())
                        reportStaged(line.name + ext, error);
                    return;
                }
            }

            auto gps = std::make_unique<KGPSProfile>(settings);
            gps->m_header = profile->m_header;
            gps->m_strDataExt = dataExt;
            gps->m_strDataPath = dst + dataExt;
            gps->m_markerList = profile->m_markerList;
            gps->m_markerList.SetPathName(dst + gps->m_markerList.m_extension);
            if (profile->m_markerList.IsRefusedFileKept()) {
                // Markers this program cannot read go along as the file they are.
                std::string error;
                const std::string from = platform::FindPathNoCase(profile->m_markerList.GetPathName());
                if (!from.empty() && !platform::CopyFile(from, gps->m_markerList.GetPathName(), false, &error)) {
                    if (!progress.IsCancelled())
                        reportStaged(line.name + gps->m_markerList.m_extension, error);
                    return;
                }
                // The copied markers, if any: a profile without them has none.
                static_cast<void>(gps->m_markerList.Load(dst));
            }

            // The traces along the baseline as the user placed it on the earth.
            KBaseLineProfile baseline(settings);
            baseline.m_header = profile->m_header;
            if (const auto* b = dynamic_cast<const KBaseLineProfile*>(profile)) {
                baseline.m_dDist2Base = b->m_dDist2Base;
                baseline.m_dAngle = b->m_dAngle;
                baseline.m_dLength = b->m_dLength;
            }
            baseline.m_start = point3D(start.easting, start.northing, 0.0);
            baseline.m_end = point3D(end.easting, end.northing, 0.0);
            const int traces = profile->m_header.m_lastTrace;
            if (traces > 0) {
                gps->AddUtmPoint(baseline.GetTracePosition(0), 0, start.zone, 0.0);
                gps->AddUtmPoint(baseline.GetTracePosition(traces - 1), traces - 1, start.zone, 0.0);
                if (!gps->WriteCoordinates(dst)) {
                    reportStaged(line.name + ".cor", gps->GetError().message);
                    return;
                }
            }
            matrix.AddProfile(std::move(gps), 0);
        }
        if (!converted->Write(-1)) {
            reportStaged(title + ".qvx", converted->GetError().message);
            return;
        }
    }

    // Only the files that were there when the user was asked are replaced or removed:
    // one that has appeared since (another program converting to the same names) stops
    // the commit.
    for (std::size_t i = 0, t = 0; i < lines.size(); ++i)
        for (const std::string& ext : TargetExtensions(lines[i])) {
            const std::string name = lines[i].name + ext;
            if (Exists(stage + name))
                staged.Move(name, targets[t], targetThere[t]);
            else if (targetThere[t])
                staged.Remove(targets[t]);
            else
                staged.RequireFree(targets[t]);
            ++t;
        }
    staged.Move(title + ".qvx", qvx, qvxThere);
    const std::string stagedFilters = stage + GetNameExtOfPath(filters);
    if (!ownFilters && Exists(stagedFilters))
        staged.Move(GetNameExtOfPath(filters), filters, filtersThere);
    else if (filtersReplaced)
        staged.Remove(filters);
    else if (!ownFilters && !filtersThere)
        staged.RequireFree(filters);
    if (!staged.Commit()) {
        ReportWriteFailure(staged.FailedTarget(), staged.InTargetFolder(staged.Error()));
        return;
    }

    // Read back as any GPS project is opened: what is shown is what the files hold.
    const int savedData32 = settings.m_bData32;
    CFilterList savedFilters;
    savedFilters = g_filterList;
    auto reread = std::make_unique<KQuarvisProject>(settings);
    if (!reread->Read(qvx, platform::MessageBoxReporter())) {
        const platform::FileError why = reread->GetError();
        reread.reset();
        staged.Revert();
        settings.m_bData32 = savedData32;
        g_filterList = savedFilters;
        platform::MessageBox(std::string(kReadBackFailed) + "\n" + qvx +
                                 (why.IsEmpty() ? std::string() : "\n" + why.Reason()),
                             "Error", platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    staged.Keep();
    // The open project's filter list is shared with it and stays as saved; filters
    // changed since then stay on, as changes of the converted project not saved yet.
    bool unsavedFilters = false;
    if (ownFilters && savedFilters.GetDefinitionText() != g_filterList.GetDefinitionText()) {
        g_filterList = savedFilters;
        unsavedFilters = true;
    }

    ResetNavigation();
    m_pProject = std::move(reread);
    SetPathName(qvx, true);
    SetModifiedFlag(unsavedFilters);
    UpdateFrameTitle();
    ComputeProfileOffsets(0, 0);
    ReloadDataViews(1);
    RedrawSiteMap(1, 1);
}
