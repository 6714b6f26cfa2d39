#include "radarprofile.h"

#include "appsettings.h"
#include "filterlist.h"
#include "pathhelpers.h"

#include "platform/core/copyfile.h"
#include "platform/core/namedlock.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// Sample files are little-endian and read in place.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(short) == 2 && sizeof(int) == 4);

namespace {

constexpr int kMaxEditTraces = 200;

bool ApplyFilterList(const short* src, short* dst, const MeasureInfo* info)
{
    return g_filterList.Apply(src, dst, info);
}

bool ApplyFilterList(const int* src, int* dst, const MeasureInfo* info)
{
    return g_filterList.Apply32(src, dst, info);
}

// A folder as the start of a path: '/' separators and one at the end (none for "").
std::string FolderPrefix(const std::string& folder)
{
    std::string prefix = platform::NormalizeSeparators(folder);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return prefix;
}

// Copies the existing file `sourcePath` (any case) into `targetFolder` under its own
// name, replacing a file there whose name differs only in case. A file the copy adds to
// the folder goes to `created`; why a copy failed, to `error` (a missing source is no
// failure to explain).
bool CopyIntoFolder(const std::string& sourcePath, const std::string& targetFolder,
                    std::vector<std::string>* created = nullptr, std::string* error = nullptr)
{
    const std::string source = platform::FindPathNoCase(sourcePath);
    if (source.empty())
        return false;
    const std::string target = platform::ResolvePathCase(FolderPrefix(targetFolder) + GetNameExtOfPath(source));
    struct stat st {};
    const bool existed = ::lstat(target.c_str(), &st) == 0;
    std::string why;
    if (!platform::CopyFile(source, target, false, &why)) {
        if (error && error->empty())
            *error = why;
        return false;
    }
    if (created && !existed)
        created->push_back(target);
    return true;
}

}  // namespace

KRadarProfile::KRadarProfile(AppSettings& settings)
    : m_strDataExt(settings.m_bData32 ? kExtension32 : kExtension16), m_pSettings(&settings)
{
}

KRadarProfile::~KRadarProfile()
{
    CloseData();
}

int KRadarProfile::GetPoints(std::vector<point3D>& /*out*/, int /*first*/, int /*count*/) const
{
    return 0;
}

bool KRadarProfile::FindDataFile(const std::string& basePath, bool apply)
{
    const bool has32 = IsExistingFile(basePath + kExtension32);
    const bool has16 = IsExistingFile(basePath + kExtension16);
    const int profSize = m_pSettings->m_nProfSize;
    if (has32 && (profSize == 0 || profSize == 2)) {
        if (apply) {
            m_pSettings->m_bData32 = 1;
            m_strDataExt = kExtension32;
        }
        return true;
    }
    if (has16 && (profSize == 0 || profSize == 1)) {
        if (apply) {
            m_pSettings->m_bData32 = 0;
            m_strDataExt = kExtension16;
        }
        return true;
    }
    return false;
}

bool KRadarProfile::FailLoad(const std::string& text, const platform::FileError& cause,
                             platform::FileErrorReporter& report)
{
    CloseData();
    m_error = cause;
    report.Error(text, cause.file, cause.line);
    return false;
}

bool KRadarProfile::Load(const std::string& basePath, platform::FileErrorReporter& report)
{
    // A reload never keeps the old view or lock.
    CloseData();
    m_error.Clear();

    // The header reader refuses sample counts below 1.
    if (!m_header.Read(basePath) || m_header.m_samples < 1)
        return FailLoad("Cannot read header file:\n" + basePath + ".rad" +
                            (m_header.GetError().IsEmpty() ? std::string() : "\n" + m_header.GetError().Reason()),
                        m_header.GetError(), report);
    // A profile without a readable marker file simply has no markers; one too large to
    // read is named, and kept on disk as it is.
    if (!m_markerList.Load(basePath) && !m_markerList.GetError().IsEmpty())
        report.Warning("The markers of this profile are not loaded:\n" + m_markerList.GetError().message,
                       m_markerList.GetError().file);

    m_strDataPath = platform::ResolvePathCase(basePath + m_strDataExt);
    if (!m_mapFile.MapFile(m_strDataPath, true, CMemMapFile::kShareRead, false, true, false, 0, 0)) {
        const platform::FileError& cause = m_mapFile.GetError();
        return FailLoad("Cannot open data file:\n" + m_strDataPath + "\n" + cause.message, cause, report);
    }
    // The wait is bounded: another program holding the file costs seconds, not the session.
    const void* view = m_mapFile.Open(platform::kWaitForever);
    if (!view) {
        const platform::FileError& cause = m_mapFile.GetError();
        if (m_mapFile.GetOpenStatus() == CMemMapFile::OpenStatus::TimedOut)
            return FailLoad("The data file is in use by another program:\n" + m_strDataPath, cause, report);
        return FailLoad("Cannot lock data file:\n" + m_strDataPath + "\n" + cause.message, cause, report);
    }
    if (IsData32())
        m_pData32 = static_cast<const int*>(view);
    else
        m_pData16 = static_cast<const short*>(view);
    m_nDataBytes = m_mapFile.GetLength();
    m_bDataFileShrunk = false;
    m_bDataChangeTold = false;

    // A file that is no whole number of traces was written with another trace length
    // than the header gives: it opens, shown as the header says, and the user is told.
    // One that ends within the traces the header counts was cut short, which the
    // count's warning below tells.
    const std::uint64_t traceBytes = static_cast<std::uint64_t>(m_header.m_samples) * (IsData32() ? 4 : 2);
    if (m_nDataBytes % traceBytes != 0 && m_header.m_lastTrace <= GetDataTraces())
        report.Warning("The data file\n" + m_strDataPath + "\nholds " + std::to_string(m_nDataBytes) +
                           " bytes, which is not a whole number of traces of " + std::to_string(m_header.m_samples) +
                           " samples (" + std::to_string(traceBytes) + " bytes each) as the header file\n" +
                           m_header.GetPathName() + "\nsays. The traces may be shown sheared.",
                       m_strDataPath);

    // A header without a trace count takes it from the file. One that names more traces
    // than the file holds is told, and the profile has the traces the file holds: its
    // length, scroll range and axes follow the data.
    if (m_header.m_lastTrace == 0) {
        m_header.TakeTraceCountFromData(GetDataTraces());
    } else if (m_header.m_lastTrace > GetDataTraces()) {
        report.Warning(platform::Format("The header file\n%s\nnames %d traces, but the data file\n%s\nholds %d. "
                                        "Only the traces it holds are shown.",
                                        m_header.GetPathName().c_str(), m_header.m_lastTrace, m_strDataPath.c_str(),
                                        GetDataTraces()),
                       m_header.GetPathName());
        m_header.LimitTraceCount(GetDataTraces());
    }
    return true;
}

bool KRadarProfile::LoadCopy(const std::string& basePath, platform::FileErrorReporter& report)
{
    const KMarkerList before = m_markerList;
    const bool loaded = Load(basePath, report);
    m_markerList.TakeEditsFrom(before);
    return loaded;
}

void KRadarProfile::CloseData()
{
    m_mapFile.Close();
    m_mapFile.UnMap();
    m_pData16 = nullptr;
    m_pData32 = nullptr;
    m_nDataBytes = 0;
}

std::string KRadarProfile::GetDataPath() const
{
    return m_strDataPath;
}

std::vector<std::string> KRadarProfile::GetFilePaths() const
{
    std::vector<std::string> paths;
    auto add = [&](const std::string& path) {
        const std::string resolved = platform::ResolvePathCase(path);
        if (!resolved.empty() && std::find(paths.begin(), paths.end(), resolved) == paths.end())
            paths.push_back(resolved);
    };
    if (!m_strDataPath.empty()) {
        const std::string base = GetPathWithoutExtension(m_strDataPath);
        for (const char* extension : kFileExtensions)
            add(base + extension);
    }
    add(m_header.GetPathName());
    add(m_markerList.GetPathName());
    return paths;
}

bool KRadarProfile::IsData32() const
{
    return m_strDataExt == kExtension32;
}

int KRadarProfile::GetDataTraces() const
{
    if (!IsLoaded() || m_header.m_samples < 1)
        return 0;
    const std::size_t traceBytes = static_cast<std::size_t>(m_header.m_samples) * (IsData32() ? 4 : 2);
    return static_cast<int>(std::min<std::uint64_t>(m_nDataBytes / traceBytes, INT32_MAX));
}

void KRadarProfile::CheckDataFile() const
{
    if (!IsLoaded())
        return;
    const std::uint64_t now = m_mapFile.GetReadableLength();
    if (now < m_nDataBytes) {
        m_nDataBytes = now;
        m_bDataFileShrunk = true;
    }
}

bool KRadarProfile::TakeDataFileChange(platform::FileError& notice)
{
    if (!m_bDataFileShrunk || m_bDataChangeTold)
        return false;
    m_bDataChangeTold = true;
    notice = {platform::Format("The data file\n%s\nwas shortened by another program while it was open: it now "
                               "holds %d of the %d traces. The missing traces are shown empty.",
                               m_strDataPath.c_str(), GetDataTraces(), std::max(m_header.m_lastTrace, 0)),
              m_strDataPath, 0};
    return true;
}

MeasureInfo KRadarProfile::GetMeasureInfo(int traces) const
{
    MeasureInfo info;
    info.samples = m_header.m_samples;
    info.traces = traces;
    info.samplingFrequency = m_header.GetSamplingFrequency();
    info.antennaFrequency = m_header.GetAntennaFrequency();
    info.antennaSeparation = m_header.m_antennaSeparation;
    info.traceInterval = m_header.GetTraceInterval();
    info.intervalFlag = m_header.m_timeFlag;
    return info;
}

template <typename Sample>
bool KRadarProfile::ReadTraces(const Sample* data, Sample* out, int first, int count, bool applyFilters) const
{
    if (!data)
        return ReadTracesOnce(data, out, first, count, applyFilters);
    // The file is looked at before the read; should it lose bytes during the read, the
    // missing pages read as zeros and the window is read once more within what is left.
    CheckDataFile();
    bool result = ReadTracesOnce(data, out, first, count, applyFilters);
    if (m_mapFile.TakeFault()) {
        m_bDataFileShrunk = true;
        CheckDataFile();
        result = ReadTracesOnce(data, out, first, count, applyFilters);
        static_cast<void>(m_mapFile.TakeFault());
    }
    return result;
}

template <typename Sample>
bool KRadarProfile::ReadTracesOnce(const Sample* data, Sample* out, int first, int count, bool applyFilters) const
{
    if (count <= 0 || m_header.m_samples < 1)
        return data != nullptr;
    if (!out)
        return false;
    const std::size_t samples = static_cast<std::size_t>(m_header.m_samples);
    const std::size_t total = static_cast<std::size_t>(count) * samples;

    // The readable traces: those the header counts and the file holds.
    const std::int64_t readable = data ? std::min<std::int64_t>(std::max(m_header.m_lastTrace, 0), GetDataTraces()) : 0;
    const std::int64_t last = static_cast<std::int64_t>(first) + count - 1;
    const std::int64_t lo = std::max<std::int64_t>(first, 0);
    const std::int64_t hi = std::min<std::int64_t>(last, readable - 1);
    if (lo > hi) {
        std::fill(out, out + total, Sample(0));
        return data != nullptr;
    }

    const std::size_t before = static_cast<std::size_t>(lo - first) * samples;
    const std::size_t traces = static_cast<std::size_t>(hi - lo + 1);
    const std::size_t inside = traces * samples;
    std::fill(out, out + before, Sample(0));
    std::fill(out + before + inside, out + total, Sample(0));

    const Sample* src = data + static_cast<std::size_t>(lo) * samples;
    Sample* dst = out + before;
    if (applyFilters) {
        const MeasureInfo info = GetMeasureInfo(static_cast<int>(traces));
        if (ApplyFilterList(src, dst, &info))
            return true;
        std::memcpy(dst, src, inside * sizeof(Sample));
        return false;
    }
    std::memcpy(dst, src, inside * sizeof(Sample));
    return true;
}

bool KRadarProfile::GetTraces16(short* out, int first, int count, bool applyFilters) const
{
    return ReadTraces(m_pData16, out, first, count, applyFilters);
}

bool KRadarProfile::GetTraces32(int* out, int first, int count, bool applyFilters) const
{
    return ReadTraces(m_pData32, out, first, count, applyFilters);
}

point3D KRadarProfile::GetTracePosition(int trace) const
{
    std::vector<point3D> points;
    if (GetPoints(points, trace, 1) < 1 || points.empty())
        return point3D();
    return points.front();
}

int KRadarProfile::GetPreviewTraces() const
{
    const int readable = std::min(std::max(m_header.m_lastTrace, 0), GetDataTraces());
    return std::min(readable, kMaxEditTraces);
}

bool KRadarProfile::EditFilters()
{
    // The editor previews a copy: the mapped file may change while the dialog is open.
    CheckDataFile();
    const int traces = GetPreviewTraces();
    const MeasureInfo info = GetMeasureInfo(traces);
    const std::size_t samples = static_cast<std::size_t>(traces) * static_cast<std::size_t>(m_header.m_samples);
    if (m_pData32) {
        std::vector<int> copy(std::max<std::size_t>(samples, 1));
        GetTraces32(copy.data(), 0, traces, false);
        return g_filterList.Edit32(nullptr, copy.data(), &info);
    }
    if (m_pData16) {
        std::vector<short> copy(std::max<std::size_t>(samples, 1));
        GetTraces16(copy.data(), 0, traces, false);
        return g_filterList.Edit(nullptr, copy.data(), &info);
    }
    return false;
}

bool KRadarProfile::SaveAs(const std::string& folder, std::vector<std::string>* created)
{
    m_error.Clear();
    // The targets not there yet: a copy that fails takes back those it made.
    std::vector<std::string> fresh;
    for (const std::string& path : {m_header.GetPathName(), m_markerList.GetPathName(), m_strDataPath}) {
        if (path.empty())
            continue;
        const std::string target = platform::ResolvePathCase(FolderPrefix(folder) + GetNameExtOfPath(path));
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            fresh.push_back(target);
    }
    auto made = [&fresh] {
        std::vector<std::string> paths;
        for (const std::string& target : fresh) {
            struct stat st {};
            if (::lstat(target.c_str(), &st) == 0)
                paths.push_back(target);
        }
        return paths;
    };

    const bool headerCopied = m_header.CopyToFolder(folder);
    // Markers are optional: a profile without a marker file is still saved.
    static_cast<void>(m_markerList.CopyToFolder(folder));
    if (!headerCopied)
        m_error = m_header.GetError();
    else if (!CopyIntoFolder(m_strDataPath, folder))
        m_error = {platform::IsCopyCancelled() ? std::string(platform::kCopyCancelled)
                                               : "cannot copy " + m_strDataPath + " into " + folder,
                   m_strDataPath, 0};
    const std::vector<std::string> copies = made();
    if (!m_error.IsEmpty()) {
        RemoveFiles(copies);
        return false;
    }
    if (created)
        created->insert(created->end(), copies.begin(), copies.end());
    return true;
}

int KRadarProfile::CopyFiles(const std::string& name, const std::string& sourceFolder,
                             const std::string& targetFolder, bool skipIfPresent, std::vector<std::string>* created,
                             std::string* error)
{
    if (error)
        error->clear();
    if (!IsPlainFileName(name)) {
        if (error)
            *error = name + " is not a file name";
        return 2;
    }
    const std::string source = FolderPrefix(sourceFolder) + name;
    if (skipIfPresent && IsExistingFile(FolderPrefix(targetFolder) + name + ".rad"))
        return 1;
    std::vector<std::string> copies;
    bool header = false;
    bool data = false;
    for (const std::string_view extension : kFileExtensions) {
        const bool copied = CopyIntoFolder(source + std::string(extension), targetFolder, &copies, error);
        if (extension == ".rad")
            header = copied;
        else if (extension == kExtension32 || extension == kExtension16)
            data = data || copied;
    }
    // A stopped copy is a failed one, whatever got through before.
    if (header && data && !platform::IsCopyCancelled()) {
        if (created)
            created->insert(created->end(), copies.begin(), copies.end());
        return 0;
    }
    // A header without its samples would pass for a profile in that folder: what this
    // copy added goes again (files it replaced stay replaced).
    RemoveFiles(copies);
    if (error && platform::IsCopyCancelled())
        *error = platform::kCopyCancelled;
    if (error && error->empty())
        *error = "cannot find " + source + (header ? " with a data file" : ".rad");
    return 2;
}
