#include "quarvisproject.h"

#include "appsettings.h"
#include "baselineprofile.h"
#include "filterlist.h"
#include "pathhelpers.h"
#include "profilecopies.h"
#include "projectfiles.h"
#include "projectheader.h"
#include "streamhelpers.h"

#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"
#include "platform/core/fileidentity.h"
#include "platform/core/linereader.h"
#include "platform/core/pathcase.h"
#include "platform/core/readablefile.h"
#include "platform/core/tempfiles.h"
#include "platform/core/textfilestream.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kExtension[] = ".qvx";
constexpr char kFiltersName[] = "filters.dat";
constexpr char kCannotCopyProfile[] = "Cannot copy *.RD3 or *.RAD file.";
constexpr double kFarAway = 9999.0;

// The fewest bytes a file spends on one baseline block (its BASELINE line and five
// numbers, each after at least one character of key) and on one profile entry of a
// block (a name and three numbers): counts beyond what the rest of the file can hold
// are refused before anything is made for them.
constexpr std::uint64_t kMinBlockBytes = 11;
constexpr std::uint64_t kMinEntryBytes = 7;
constexpr std::uint64_t kMinNameBytes = 1;
// No file name is longer; a longer line names nothing that can be opened.
constexpr std::size_t kMaxNameLine = 4096;

std::uint64_t BytesLeft(std::istream& in, std::uint64_t size)
{
    // Through the buffer: the stream's own tellg would fail once it has seen the end.
    const auto pos = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    if (pos < 0 || static_cast<std::uint64_t>(pos) > size)
        return 0;
    return size - static_cast<std::uint64_t>(pos);
}

std::streamoff Position(std::istream& in)
{
    return in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
}

// The lines (from 1) of the file at the bytes `positions`, which ascend, found in one
// pass; 0 for each when the stream cannot tell. Only a refusal or a notice asks, once.
std::vector<int> LinesAt(std::istream& in, const std::vector<std::streamoff>& positions)
{
    std::vector<int> lines(positions.size(), 0);
    std::streambuf* buf = in.rdbuf();
    const std::streamoff saved = Position(in);
    if (positions.empty() || positions.front() < 0 || buf->pubseekpos(0, std::ios::in) != 0)
        return lines;
    using Traits = std::istream::traits_type;
    int line = 1;
    std::streamoff at = 0;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        for (; at < positions[k]; ++at) {
            const auto c = buf->sbumpc();
            if (Traits::eq_int_type(c, Traits::eof()))
                break;
            if (Traits::to_char_type(c) == '\n')
                ++line;
        }
        lines[k] = line;
    }
    if (saved >= 0)
        buf->pubseekpos(saved, std::ios::in);
    return lines;
}

int LineAt(std::istream& in, std::streamoff pos)
{
    return LinesAt(in, {pos}).front();
}

// A file on disk, whatever name reaches it (another case of letters, a link).
using FileId = std::pair<std::uint64_t, std::uint64_t>;

// The header and marker files of the profile at `base` that exist; with `channels`
// above 0, those of its channels base + "_1" .. "_<channels>".
std::vector<FileId> ProfileFileIds(const std::string& base, int channels)
{
    std::vector<FileId> ids;
    for (int c = 0; c < std::max(channels, 1); ++c) {
        const std::string path = channels > 0 ? platform::Format("%s_%d", base.c_str(), c + 1) : base;
        for (const char* ext : {".rad", ".mrk"}) {
            struct stat st {};
            if (::stat(platform::ResolvePathCase(path + ext).c_str(), &st) == 0)
                ids.emplace_back(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
        }
    }
    return ids;
}

// Why a number the file must hold is not there.
std::string MissingNumber(const std::istream& in, std::string_view key)
{
    const std::string quoted = "\"" + std::string(key) + "\"";
    return in.eof() ? "the file ends before " + quoted : "no number that fits for " + quoted;
}

bool CountFits(std::int32_t count, std::uint64_t bytesLeft, std::uint64_t bytesEach)
{
    return count >= 0 && static_cast<std::uint64_t>(count) <= bytesLeft / bytesEach;
}

// A profile name: the whole line, trailing white space dropped. False at the end of
// the file, and for a line longer than any file name (then `name` holds its start).
bool ReadName(std::istream& in, std::string& name)
{
    name.clear();
    const platform::LineStatus status = platform::ReadLine(in, name, kMaxNameLine);
    if (status == platform::LineStatus::End)
        return false;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' ||
                             name.back() == '\v' || name.back() == '\f'))
        name.pop_back();
    return status == platform::LineStatus::Ok;
}

// A number the file must hold: text that is no number, or the end of the file, makes
// the file one this reader does not open.
bool ReadInt(std::istream& in, std::string_view key, std::int32_t& value)
{
    ReadKeyInt(in, key, value);
    return !in.fail();
}

// The same, except that the file may end before it; `value` then keeps its value.
bool ReadOptionalInt(std::istream& in, std::string_view key, std::int32_t& value)
{
    using Traits = std::istream::traits_type;
    if (in.eof() || Traits::eq_int_type(in.peek(), Traits::eof()))
        return true;
    return ReadInt(in, key, value);
}

std::string WithSlash(const std::string& folder)
{
    std::string result = platform::NormalizeSeparators(folder);
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

// -1 without profiles, 0 all 16-bit, 1 all 32-bit, 2 both.
int WidthOf(const std::vector<std::unique_ptr<KRadarProfileSet>>& sets)
{
    int width = -1;
    for (const auto& set : sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row) {
                const int w = profile->IsData32() ? 1 : 0;
                if (width < 0)
                    width = w;
                else if (width != w)
                    return 2;
            }
    return width;
}

bool HasProfile(const std::vector<std::unique_ptr<KRadarProfileSet>>& sets)
{
    for (const auto& set : sets)
        if (set->m_matrix.GetChannelCount() > 0 && set->m_matrix.GetCount() > 0)
            return true;
    return false;
}

}  // namespace

// The profiles a project file names, as it is read: which entry named each file first,
// and the entries that name a profile again.
struct KQuarvisProject::NamedProfiles {
    struct Entry {
        std::streamoff at = 0;  // where its name line begins
        std::string name;
    };
    struct Repeat {
        Entry entry;
        Entry first;
    };
    std::map<FileId, Entry> files;
    std::vector<Repeat> repeats;

    // True, noted among the repeats, when an entry before named one of these files.
    bool IsRepeat(const std::vector<FileId>& ids, const Entry& entry)
    {
        for (const FileId& id : ids)
            if (const auto it = files.find(id); it != files.end()) {
                repeats.push_back({entry, it->second});
                return true;
            }
        return false;
    }
    // The entry's profile was loaded: later entries that name its files repeat it.
    void Note(const std::vector<FileId>& ids, const Entry& entry)
    {
        for (const FileId& id : ids)
            files.emplace(id, entry);
    }
};

KQuarvisProject::KQuarvisProject(AppSettings& settings) : m_pSettings(&settings)
{
}

KQuarvisProject::~KQuarvisProject() = default;

std::string KQuarvisProject::FiltersPath(const std::string& basePath)
{
    return platform::ResolvePathCase(GetFolderOfPath(basePath) + kFiltersName);
}

std::string KQuarvisProject::DefaultDataExtension() const
{
    return m_pSettings->m_bData32 ? KRadarProfile::kExtension32 : KRadarProfile::kExtension16;
}

bool KQuarvisProject::Read(const std::string& path, platform::FileErrorReporter& report)
{
    if (!ReadProjectFile(path, nullptr, report))
        return false;
    const std::string filters = FiltersPath(m_strBasePath);
    m_stamps[filters] = platform::FileStamp::Take(filters);
    // No filter list beside the project leaves none on: that is no failure.
    static_cast<void>(LoadFilters(report));
    return true;
}

bool KQuarvisProject::ReadProjectFile(const std::string& path, const std::string* profileFolder,
                                      platform::FileErrorReporter& report, std::vector<std::string>* repeats)
{
    m_error.Clear();
    m_strReadPath = path;
    try {
        return ReadProjectText(path, profileFolder, report, repeats);
    } catch (const std::bad_alloc&) {
        // What was built stays for the caller to dispose of, as after any failed read.
        m_error = {"not enough memory to read the file", m_strReadPath, 0};
        return false;
    }
}

bool KQuarvisProject::Refuse(const std::string& what, int line)
{
    m_error = {what, m_strReadPath, line};
    return false;
}

bool KQuarvisProject::RefuseAt(std::istream& in, std::streamoff pos, const std::string& what)
{
    return Refuse(what, LineAt(in, pos));
}

bool KQuarvisProject::RefuseNumber(std::istream& in, std::streamoff pos, std::string_view key)
{
    // At the end of the file no line is to blame.
    return in.eof() ? Refuse(MissingNumber(in, key), 0) : RefuseAt(in, pos, MissingNumber(in, key));
}

bool KQuarvisProject::ReadNumber(std::istream& in, std::string_view key, std::int32_t& value)
{
    const std::streamoff at = Position(in);
    if (ReadInt(in, key, value))
        return true;
    return RefuseNumber(in, at, key);
}

bool KQuarvisProject::ReadCount(std::istream& in, std::string_view key, std::int32_t& count, std::uint64_t size,
                                std::uint64_t bytesEach)
{
    const std::streamoff at = Position(in);
    if (!ReadInt(in, key, count))
        return RefuseNumber(in, at, key);
    if (count < 0)
        return RefuseAt(in, at, platform::Format("\"%s\" gives a negative count", std::string(key).c_str()));
    if (!CountFits(count, BytesLeft(in, size), bytesEach))
        return RefuseAt(in, at, platform::Format("\"%s\" counts %d, more than the rest of the file holds",
                                                 std::string(key).c_str(), static_cast<int>(count)));
    return true;
}

bool KQuarvisProject::ReadProjectText(const std::string& path, const std::string* profileFolder,
                                      platform::FileErrorReporter& report, std::vector<std::string>* repeats)
{
    // Every profile's files are looked up in the same few folders: list each once.
    const platform::FolderListingScope listings;
    std::string folder, title;
    SplitPath(path, nullptr, &folder, &title, nullptr);
    m_strBasePath = folder + title;
    const std::string profiles = profileFolder ? WithSlash(*profileFolder) : folder;

    const std::string file = platform::ResolvePathCase(path);
    m_strReadPath = file;
    // A folder, pipe or device is named as what it is, a missing file by the system.
    struct stat st {};
    if (const std::string why = platform::WhyNotReadableFile(file); !why.empty() || ::stat(file.c_str(), &st) != 0)
        return Refuse(why.empty() ? "the file cannot be opened" : why, 0);
    // What an earlier session left half written here, when it was killed, goes now.
    platform::RemoveStaleTemporaryFiles(GetFolderOfPath(file));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxFileBytes)
        return Refuse("the file is too large for a project file (" + std::to_string(size) + " bytes, at most " +
                          std::to_string(kMaxFileBytes) + ")",
                      0);
    // Taken before the file is read: a change made meanwhile is seen before a Write.
    m_stamps[file] = platform::FileStamp::Take(file);
    platform::TextFileStream in;
    if (!in.Open(file))
        return Refuse("the file cannot be opened", 0);

    m_sets.clear();
    m_nChannels = 1;

    std::int32_t version = 0;
    if (!ReadNumber(in, "VERSION:", version))
        return false;
    if (version < 1 || version > 4)
        return RefuseAt(in, 0, platform::Format("project version %d is not one of 1 to 4", static_cast<int>(version)));
    m_nVersion = version;
    if (version == 3 || version == 4) {
        // An empty GPS project ends after its VERSION line.
        std::int32_t channels = m_nChannels;
        const std::streamoff at = Position(in);
        if (version == 4 ? !ReadOptionalInt(in, "CHANNELS:", channels) : !ReadInt(in, "CHANNELS:", channels))
            return RefuseNumber(in, at, "CHANNELS:");
        if (channels < 1 || channels > kMaxChannels)
            return RefuseAt(in, at, platform::Format("channel count %d is not one of 1 to %d",
                                                     static_cast<int>(channels), kMaxChannels));
        m_nChannels = channels;
    }
    NamedProfiles named;
    const bool read = version == 1 || version == 3 ? ReadBaselineSets(in, size, profiles, named, report)
                                                   : ReadGpsSet(in, size, profiles, named, report);
    if (repeats) {
        for (const NamedProfiles::Repeat& r : named.repeats)
            repeats->push_back(r.entry.name);
    } else if (read) {
        ReportRepeatedEntries(in, named, report);
    }
    return read;
}

void KQuarvisProject::ReportRepeatedEntries(std::istream& in, const NamedProfiles& named,
                                            platform::FileErrorReporter& report) const
{
    if (named.repeats.empty())
        return;
    std::vector<std::streamoff> positions;
    for (const NamedProfiles::Repeat& r : named.repeats) {
        positions.push_back(r.entry.at);
        positions.push_back(r.first.at);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    const std::vector<int> lines = LinesAt(in, positions);
    auto line = [&](std::streamoff at) {
        return lines[static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), at) -
                                              positions.begin())];
    };
    // A file that repeats thousands of names is not listed whole.
    constexpr std::size_t kListed = 10;
    std::string text = "The project file\n" + m_strReadPath + "\nnames a profile it names already:";
    for (std::size_t i = 0; i < named.repeats.size() && i < kListed; ++i) {
        const NamedProfiles::Repeat& r = named.repeats[i];
        text += platform::Format("\nline %d: %s (as line %d)", line(r.entry.at), r.entry.name.c_str(), line(r.first.at));
    }
    if (named.repeats.size() > kListed)
        text += platform::Format("\nand %zu more", named.repeats.size() - kListed);
    text += "\nEach profile is shown once, as first named; a save writes the project without the lines that "
            "repeat it.";
    report.Warning(text, m_strReadPath, line(named.repeats.front().entry.at));
}

bool KQuarvisProject::ReadBaselineSets(std::istream& in, std::uint64_t size, const std::string& folder,
                                       NamedProfiles& named, platform::FileErrorReporter& report)
{
    std::int32_t baselines = 0;
    if (!ReadCount(in, "NUMBER_OF_BASELINES:", baselines, size, kMinBlockBytes))
        return false;
    int width = -1;
    for (std::int32_t j = 0; j < baselines; ++j) {
        double startX = 0, startY = 0, stopX = 0, stopY = 0;
        std::int32_t profiles = 0;
        SkipLine(in);
        for (const auto& [key, value] : {std::pair{"START_X:", &startX}, std::pair{"START_Y:", &startY},
                                         std::pair{"STOP_X:", &stopX}, std::pair{"STOP_Y:", &stopY}}) {
            const std::streamoff at = Position(in);
            ReadKeyDouble(in, key, *value);
            if (in.fail())
                return RefuseNumber(in, at, key);
        }
        if (!ReadCount(in, "NUMBER_OF_PROFILES:", profiles, size, kMinEntryBytes))
            return false;
        m_sets.push_back(std::make_unique<KRadarProfileSet>(*m_pSettings, m_nChannels));
        KRadarProfileSet& set = *m_sets.back();
        const point3D start(startX, startY, 0.0);
        const point3D end(stopX, stopY, 0.0);
        set.KeepBaseline(start, end);
        for (std::int32_t k = 0; k < profiles; ++k) {
            std::string name;
            double xLength = 0, xAngle = 0, xDist2Base = 0;
            const std::streamoff entry = Position(in);
            const bool wholeName = ReadName(in, name);
            if (in.fail())
                return Refuse(platform::Format("the file ends before profile %d of baseline %d", static_cast<int>(k + 1),
                                               static_cast<int>(j + 1)),
                              0);
            for (const auto& [key, value] : {std::pair{"X_LENGTH:", &xLength}, std::pair{"X_ANGLE:", &xAngle},
                                             std::pair{"X_DIST2BASE:", &xDist2Base}}) {
                const std::streamoff at = Position(in);
                ReadKeyDouble(in, key, *value);
                if (in.fail())
                    return RefuseNumber(in, at, key);
            }
            const std::string base = folder + name;
            // A name is a file name in the project folder, never a way out of it.
            if (!wholeName || !IsPlainFileName(name)) {
                report.Error("Quarvis cannot open datafile " + base + DefaultDataExtension());
                return RefuseAt(in, entry, "the profile name " + name + " is no file name in the project folder");
            }
            const std::vector<FileId> files = ProfileFileIds(base, m_nVersion == 3 ? m_nChannels : 0);
            if (named.IsRepeat(files, {entry, name}))
                continue;
            // A profile that does not load has said why, naming its own file.
            const bool added =
                m_nVersion == 1
                    ? set.AddBaseLineProfile(base, start, end, xLength, xAngle, xDist2Base, report)
                    : set.AddBaseLineChannels(m_nChannels, base, start, end, xLength, xAngle, xDist2Base, report);
            if (!added)
                return RefuseAt(in, entry, "the profile " + name + " cannot be loaded");
            if (!CheckDataWidth(set, width, report))
                return RefuseAt(in, entry, "the profile " + name + " has samples of another width than the others");
            named.Note(files, {entry, name});
        }
    }
    return true;
}

bool KQuarvisProject::ReadGpsSet(std::istream& in, std::uint64_t size, const std::string& folder,
                                 NamedProfiles& named, platform::FileErrorReporter& report)
{
    std::int32_t profiles = 0;
    // An empty GPS project ends after its VERSION line.
    using Traits = std::istream::traits_type;
    if (!in.eof() && !Traits::eq_int_type(in.peek(), Traits::eof()) &&
        !ReadCount(in, "NUMBER_OF_PROFILES:", profiles, size, kMinNameBytes))
        return false;
    m_sets.push_back(std::make_unique<KRadarProfileSet>(*m_pSettings, m_nChannels));
    KRadarProfileSet& set = *m_sets.back();
    int width = -1;
    for (std::int32_t k = 0; k < profiles; ++k) {
        std::string name;
        const std::streamoff entry = Position(in);
        const bool wholeName = ReadName(in, name);
        if (in.fail())
            return Refuse(platform::Format("the file ends before profile %d", static_cast<int>(k + 1)), 0);
        const std::string base = folder + name;
        if (!wholeName || !IsPlainFileName(name)) {
            report.Error("Error opening file " + base + DefaultDataExtension());
            return RefuseAt(in, entry, "the profile name " + name + " is no file name in the project folder");
        }
        const std::vector<FileId> files = ProfileFileIds(base, m_nVersion == 4 ? m_nChannels : 0);
        if (named.IsRepeat(files, {entry, name}))
            continue;
        const int result =
            m_nVersion == 2 ? set.AddGPSProfile(base, report) : set.AddGPSChannels(m_nChannels, base, report);
        // The coordinates of a line of channels are those of its first channel; a file
        // too large to read says why.
        if (result == KRadarProfileSet::kNoCoordinates) {
            const platform::FileError& why = set.GetError();
            report.Error("Can not find file with coordinates for " + base + (m_nVersion == 2 ? "" : "_1") +
                             DefaultDataExtension() + (why.IsEmpty() ? std::string() : "\n" + why.message),
                         why.file, why.line);
        }
        // A data file that is missing or does not load has had its own box.
        if (result != KRadarProfileSet::kAdded)
            return RefuseAt(in, entry, "the profile " + name + " cannot be loaded");
        if (!CheckDataWidth(set, width, report))
            return RefuseAt(in, entry, "the profile " + name + " has samples of another width than the others");
        named.Note(files, {entry, name});
    }
    return true;
}

bool KQuarvisProject::CheckDataWidth(const KRadarProfileSet& set, int& width,
                                     platform::FileErrorReporter& report) const
{
    // The sets read before this one were checked against the same width.
    for (const KProfileMatrix::Row& row : set.m_matrix.m_channels)
        for (const auto& profile : row) {
            const int w = profile->IsData32() ? 1 : 0;
            if (width < 0)
                width = w;
            if (w != width) {
                report.Error("Quarvis cannot open a project with both 16-bit and 32-bit data files:\n" +
                                 profile->GetDataPath(),
                             profile->GetDataPath());
                return false;
            }
        }
    return true;
}

std::string KQuarvisProject::ProfileName(const KRadarProfile& profile, int channel) const
{
    std::string name = GetTitleOfPath(profile.GetDataPath());
    if (m_nVersion == 3 || m_nVersion == 4) {
        // The file stores the line; the channel suffix is added back when it is read.
        const std::string suffix = platform::Format("_%d", channel + 1);
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
        else
            name.resize(name.size() >= 2 ? name.size() - 2 : 0);
    }
    return name;
}

std::string KQuarvisProject::FormatProjectFile(const std::function<void(KRadarProfileSet&, int)>& onEntry) const
{
    std::ostringstream out(std::ios::binary);
    auto entry = [&](KRadarProfileSet& set, int column) {
        if (onEntry)
            onEntry(set, column);
    };
    WriteKeyInt(out, "VERSION:", std::int32_t{m_nVersion});
    if (m_nVersion == 1 || m_nVersion == 3) {
        if (m_nVersion == 3)
            WriteKeyInt(out, "CHANNELS:", std::int32_t{2});
        WriteKeyInt(out, "NUMBER_OF_BASELINES:", static_cast<std::int32_t>(m_sets.size()));
        for (std::size_t s = 0; s < m_sets.size(); ++s) {
            KRadarProfileSet& set = *m_sets[s];
            const int count = set.m_matrix.GetChannelCount() > 0 ? set.m_matrix.GetCount() : 0;
            point3D start, end;
            set.GetBaseline(start, end);
            WriteKeyInt(out, "BASELINE:", static_cast<std::int32_t>(s + 1));
            WriteKeyDouble(out, "START_X:", start.x);
            WriteKeyDouble(out, "START_Y: ", start.y);
            WriteKeyDouble(out, "STOP_X:", end.x);
            WriteKeyDouble(out, "STOP_Y:", end.y);
            WriteKeyInt(out, "NUMBER_OF_PROFILES:", static_cast<std::int32_t>(count));
            for (int column = 0; column < count; ++column) {
                const KRadarProfile* profile = set.m_matrix.GetProfile(column);
                WriteKeyString(out, "", ProfileName(*profile, set.m_matrix.m_nCurChannel));
                const auto* baseline = dynamic_cast<const KBaseLineProfile*>(profile);
                WriteKeyDouble(out, "X_LENGTH:", baseline ? baseline->m_dLength : 0.0);
                WriteKeyDouble(out, "X_ANGLE:", baseline ? baseline->m_dAngle : 0.0);
                WriteKeyDouble(out, "X_DIST2BASE:", baseline ? baseline->m_dDist2Base : 0.0);
                entry(set, column);
            }
        }
    } else if (!m_sets.empty() && m_sets[0]->m_matrix.GetChannelCount() > 0 && m_sets[0]->m_matrix.GetCount() > 0) {
        KRadarProfileSet& set = *m_sets[0];
        const int count = set.m_matrix.GetCount();
        if (m_nVersion == 4)
            WriteKeyInt(out, "CHANNELS:", std::int32_t{m_nChannels});
        WriteKeyInt(out, "NUMBER_OF_PROFILES:", static_cast<std::int32_t>(count));
        for (int column = 0; column < count; ++column) {
            WriteKeyString(out, "", ProfileName(*set.m_matrix.GetProfile(column), set.m_matrix.m_nCurChannel));
            entry(set, column);
        }
    }
    return out ? out.str() : std::string();
}

void KQuarvisProject::ForEachTarget(
    const std::string& basePath,
    const std::function<void(const std::string& path, const KMarkerList* markers)>& visit) const
{
    visit(platform::ResolvePathCase(basePath + kExtension), nullptr);
    for (const auto& set : m_sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row)
                if (profile && !profile->m_markerList.IsFileKept())
                    visit(platform::ResolvePathCase(profile->m_markerList.GetPathName()), &profile->m_markerList);
    if (const FilterListPlan plan = PlanFilterList(basePath); plan.action != FilterListPlan::kLeave)
        visit(plan.path, nullptr);
}

std::vector<std::string> KQuarvisProject::ReadOnlyTargets(const std::vector<std::string>& keep) const
{
    std::vector<std::string> files;
    ForEachTarget(m_strBasePath, [&](const std::string& path, const KMarkerList*) {
        if (std::find(keep.begin(), keep.end(), path) == keep.end() && platform::IsReadOnlyFile(path))
            files.push_back(path);
    });
    return files;
}

std::vector<std::string> KQuarvisProject::GetChangedFiles(const std::string& basePath) const
{
    std::vector<std::string> files;
    const std::string project = platform::ResolvePathCase(basePath + kExtension);
    ForEachTarget(basePath, [&](const std::string& path, const KMarkerList* markers) {
        bool changed = false;
        if (markers) {
            changed = markers->IsChangedOnDisk();
        } else if (const auto it = m_stamps.find(path); it != m_stamps.end() && it->second.IsChangedOnDisk(path)) {
            // What the other program wrote is lost only where this Save writes other bytes.
            const std::optional<std::string> ours =
                path == project ? FormatProjectFile({}) : PlanFilterList(basePath).bytes;
            changed = !ours || !platform::FileHoldsBytes(path, *ours);
        }
        // Every channel's list names its own file; two lists of one file ask once.
        if (changed && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    });
    return files;
}

std::vector<std::string> KQuarvisProject::GetProjectFiles() const
{
    std::vector<std::string> files;
    auto add = [&](const std::string& path) {
        if (std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    };
    if (!m_strBasePath.empty()) {
        add(platform::ResolvePathCase(m_strBasePath + kExtension));
        add(FiltersPath(m_strBasePath));
    }
    for (const auto& set : m_sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row)
                if (profile)
                    for (const std::string& path : profile->GetFilePaths())
                        add(path);
    return files;
}

bool KQuarvisProject::IsProjectFile(const std::string& path) const
{
    return KProjectFiles(*this).Contains(path);
}

std::string KQuarvisProject::GetUnknownProjectFile(const std::string& basePath) const
{
    const std::string path = platform::ResolvePathCase(basePath + kExtension);
    if (!IsExistingFile(path))
        return {};
    // Known by a stamp of this project's read or write, under whatever spelling.
    for (const auto& [known, stamp] : m_stamps)
        if (platform::IsSameFile(known, path))
            return {};
    return path;
}

std::vector<std::string> KQuarvisProject::GetUnreadMarkerFiles() const
{
    std::vector<std::string> files;
    ForEachTarget(m_strBasePath, [&](const std::string& path, const KMarkerList* markers) {
        if (markers && markers->WouldReplaceUnreadFile() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    });
    return files;
}

std::vector<std::string> KQuarvisProject::WithChannelPartners(std::vector<std::string> files) const
{
    if (files.empty())
        return files;
    auto named = [&files](const std::string& path) { return std::find(files.begin(), files.end(), path) != files.end(); };
    for (const auto& set : m_sets) {
        const KProfileMatrix& matrix = set->m_matrix;
        std::size_t columns = 0;
        for (const KProfileMatrix::Row& row : matrix.m_channels)
            columns = std::max(columns, row.size());
        for (std::size_t column = 0; matrix.GetChannelCount() > 1 && column < columns; ++column) {
            std::vector<std::string> line;
            for (const KProfileMatrix::Row& row : matrix.m_channels)
                if (column < row.size() && row[column])
                    line.push_back(platform::ResolvePathCase(row[column]->m_markerList.GetPathName()));
            if (std::any_of(line.begin(), line.end(), named))
                for (const std::string& path : line)
                    if (!named(path))
                        files.push_back(path);
        }
    }
    return files;
}

bool KQuarvisProject::Write(int currentSet, const std::vector<std::string>& keep)
{
    m_error.Clear();
    m_readOnlyFiles.clear();
    std::vector<std::string> errors;
    if (m_strBasePath.empty()) {
        m_error.message = "The project has no file name.";
        return false;
    }
    if (m_nVersion < 1 || m_nVersion > 4) {
        m_error = {platform::Format("Unknown project version %d.", m_nVersion), m_strBasePath + kExtension, 0};
        return false;
    }
    // A file the user marked read-only is not replaced, and then nothing is written: the
    // project on disk stays as it was, whole.
    m_readOnlyFiles = ReadOnlyTargets(keep);
    if (!m_readOnlyFiles.empty()) {
        m_error = {m_readOnlyFiles.front() + ": " + platform::kReadOnlyReason, m_readOnlyFiles.front(), 0};
        return false;
    }
    if (m_nChannels > 1 && currentSet >= 0 && static_cast<std::size_t>(currentSet) < m_sets.size())
        m_sets[static_cast<std::size_t>(currentSet)]->m_matrix.CopyMarkersToOtherChannel();
    // What another program wrote, and the user chose to keep, stays as it is.
    auto kept = [&](const std::string& path) { return std::find(keep.begin(), keep.end(), path) != keep.end(); };

    const KRadarProfile* last = nullptr;
    const std::string text = FormatProjectFile([&](KRadarProfileSet& set, int column) {
        for (KProfileMatrix::Row& row : set.m_matrix.m_channels) {
            if (column >= static_cast<int>(row.size()))
                continue;
            KMarkerList& markers = row[static_cast<std::size_t>(column)]->m_markerList;
            if (kept(platform::ResolvePathCase(markers.GetPathName())))
                continue;
            if (!markers.Save())
                errors.push_back(markers.GetPathName() + ": " + markers.GetError().message);
        }
        last = set.m_matrix.GetProfile(column);
    });

    const std::string path = platform::ResolvePathCase(m_strBasePath + kExtension);
    std::string error;
    // A project file the reader would refuse is not written: the old one stays.
    if (text.size() > kMaxFileBytes)
        errors.push_back(path + ": the project needs more than " + std::to_string(kMaxFileBytes) + " bytes");
    else if (!kept(path) && (text.empty() || !platform::WriteFileAtomically(path, text, &error)))
        errors.push_back(path + ": " + error);
    else if (!kept(path))
        m_stamps[path] = platform::FileStamp::Take(path);
    const std::string filters = FiltersPath(m_strBasePath);
    if (!kept(filters))
        if (std::string why; !SaveFilters(last, &why))
            errors.push_back(filters + ": " + why);

    for (const std::string& e : errors)
        m_error.message += (m_error.message.empty() ? "" : "\n") + e;
    if (!errors.empty())
        m_error.file = path;
    return errors.empty();
}

std::string KQuarvisProject::ProjectFileText(const std::string& path) const
{
    m_error.Clear();
    auto fail = [&](const std::string& why) {
        m_error = {why, path, 0};
        return std::string();
    };
    if (m_nVersion < 1 || m_nVersion > 4)
        return fail("no project file can be written for this project");
    std::string text = FormatProjectFile({});
    if (text.empty())
        return fail("the project file could not be formatted");
    if (text.size() > kMaxFileBytes)
        return fail("the project needs more than " + std::to_string(kMaxFileBytes) + " bytes");
    return text;
}

bool KQuarvisProject::WriteProjectFile(const std::string& basePath) const
{
    const std::string path = platform::ResolvePathCase(basePath + kExtension);
    if (basePath.empty()) {
        m_error = {"no project file can be written for this project", path, 0};
        return false;
    }
    const std::string text = ProjectFileText(path);
    if (text.empty())
        return false;
    if (std::string error; !platform::WriteFileAtomically(path, text, &error)) {
        m_error = {error, path, 0};
        return false;
    }
    m_stamps[path] = platform::FileStamp::Take(path);
    return true;
}

bool KQuarvisProject::WriteTemporaryProjectFile(const std::string& folder, const std::string& name,
                                                std::string& path) const
{
    path.clear();
    const std::string text = ProjectFileText(folder);
    if (text.empty())
        return false;
    std::string made;
    const int fd = platform::CreateTemporaryFile(folder, name, made);
    if (fd < 0) {
        m_error = {std::string("cannot create a file in ") + (folder.empty() ? "." : folder) + ": " +
                       std::strerror(errno),
                   folder, 0};
        return false;
    }
    int error = 0;
    for (std::size_t written = 0; written < text.size() && error == 0;) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? EIO : errno;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        m_error = {"cannot write " + made + ": " + std::strerror(error), made, 0};
        ::unlink(made.c_str());
        return false;
    }
    path = made;
    return true;
}

bool KQuarvisProject::SaveAs(const std::string& basePath, int currentSet, const std::vector<std::string>& keep)
{
    const std::string saved = m_strBasePath;
    m_strBasePath = basePath;
    const bool written = Write(currentSet, keep);
    m_strBasePath = saved;
    return written;
}

void KQuarvisProject::RemoveSet(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_sets.size())
        return;
    m_sets.erase(m_sets.begin() + index);
}

bool KQuarvisProject::LoadFilters(platform::FileErrorReporter& report)
{
    const std::string path = FiltersPath(m_strBasePath);
    m_filterFiles.clear();
    FilterListFile found;
    bool read = false;
    if (HasProfile(m_sets) && !platform::IsMissingPath(path)) {
        std::vector<platform::FileError> leftOut;
        std::string bytes;
        read = g_filterList.LoadWholeFilters(path, leftOut, &bytes);
        if (read) {
            found.bytes = std::move(bytes);
            found.unread = leftOut;
        } else {
            found.unread = {g_filterList.GetError()};
        }
        // Told once, with every entry left out; a save leaves the file as it is until
        // the user changes the list.
        if (!read || !leftOut.empty()) {
            std::string text = "The filter list\n" + path + "\n";
            if (!read) {
                text += "cannot be read: " + g_filterList.GetError().message;
            } else {
                // A file of many entries is named by its first ones: a box must fit.
                constexpr std::size_t kMostTold = 20;
                text += "is not read whole. Left out:";
                for (std::size_t i = 0; i < leftOut.size() && i < kMostTold; ++i)
                    text += "\n" + leftOut[i].Reason();
                if (leftOut.size() > kMostTold)
                    text += platform::Format("\nand %d more", static_cast<int>(leftOut.size() - kMostTold));
            }
            text += read && g_filterList.GetSize() > 0
                        ? "\nThe other filters are used; a save leaves the file as it is until you change the "
                          "filters."
                        : "\nNo filters are used; a save leaves the file as it is.";
            report.Warning(text, path, leftOut.empty() ? 0 : leftOut.front().line);
        }
    }
    if (!read)
        for (int i = g_filterList.GetSize() - 1; i >= 0; --i)
            g_filterList.RemoveFilter(i);
    if (HasProfile(m_sets)) {
        found.list = g_filterList.GetDefinitionText().value_or(std::string());
        m_filterFiles[path] = std::move(found);
    }
    return read;
}

KQuarvisProject::FilterListPlan KQuarvisProject::PlanFilterList(const std::string& basePath) const
{
    FilterListPlan plan;
    plan.path = FiltersPath(basePath);
    if (!HasProfile(m_sets))
        return plan;
    const std::optional<std::string> list = g_filterList.GetDefinitionText();
    // A file that holds the list as it is stays as it is, whatever else it holds.
    const auto here = m_filterFiles.find(plan.path);
    if (list && here != m_filterFiles.end() && here->second.list == *list)
        return plan;
    // Elsewhere the list as it was read goes as the file it was read from, byte for byte.
    for (const auto& [path, file] : m_filterFiles) {
        if (!list || file.list != *list || !file.bytes)
            continue;
        plan.bytes = file.bytes;
        plan.copyOf = path;
        if (!platform::FileHoldsBytes(plan.path, *file.bytes))
            plan.action = FilterListPlan::kWrite;
        return plan;
    }
    // No filters make no file; one that is there goes, so removed filters stay removed.
    if (g_filterList.GetSize() == 0) {
        if (!platform::IsMissingPath(plan.path))
            plan.action = FilterListPlan::kRemove;
        return plan;
    }
    plan.action = FilterListPlan::kWrite;
    plan.bytes = list;
    return plan;
}

bool KQuarvisProject::WriteFilterList(const FilterListPlan& plan, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    FilterListFile written;
    switch (plan.action) {
    case FilterListPlan::kLeave: {
        // The file there holds the list's bytes already, or there is none where the list
        // has no filters: known from now on as it is.
        if (!HasProfile(m_sets))
            return true;
        const std::string list = g_filterList.GetDefinitionText().value_or(std::string());
        if (const auto it = m_filterFiles.find(plan.path); it != m_filterFiles.end() && it->second.list == list)
            return true;
        if (!plan.copyOf.empty())
            written = m_filterFiles[plan.copyOf];
        written.list = list;
        m_filterFiles[plan.path] = std::move(written);
        return true;
    }
    case FilterListPlan::kRemove: {
        // A link is the user's and stays.
        struct stat st {};
        if (::lstat(plan.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(plan.path.c_str()) != 0 &&
            errno != ENOENT)
            return fail(std::string("cannot remove the file: ") + std::strerror(errno));
        written.list = g_filterList.GetDefinitionText().value_or(std::string());
        break;
    }
    case FilterListPlan::kWrite:
        if (!plan.copyOf.empty()) {
            std::string why;
            if (!plan.bytes || !platform::WriteFileAtomically(plan.path, *plan.bytes, &why))
                return fail(why);
            written = m_filterFiles[plan.copyOf];
        } else {
            if (!g_filterList.Save(plan.path.c_str()))
                return fail(g_filterList.GetError().message);
            written.bytes = plan.bytes;
            written.list = plan.bytes.value_or(std::string());
        }
        break;
    }
    m_filterFiles[plan.path] = std::move(written);
    m_stamps[plan.path] = platform::FileStamp::Take(plan.path);
    return true;
}

bool KQuarvisProject::SaveFilters(const KRadarProfile* profile, std::string* error)
{
    if (!profile)
        return true;
    return WriteFilterList(PlanFilterList(m_strBasePath), error);
}

std::string KQuarvisProject::GetUnreadFilterList(const std::string& basePath) const
{
    const FilterListPlan plan = PlanFilterList(basePath);
    const auto it = m_filterFiles.find(plan.path);
    const bool unread = it != m_filterFiles.end() && !it->second.unread.empty();
    return unread && plan.action != FilterListPlan::kLeave ? plan.path : std::string();
}

std::string KQuarvisProject::GetUnknownFilterList(const std::string& basePath) const
{
    const FilterListPlan plan = PlanFilterList(basePath);
    if (plan.action == FilterListPlan::kLeave || platform::IsMissingPath(plan.path))
        return {};
    // Read or written by this project, or seen missing when it was read.
    if (m_filterFiles.count(plan.path) != 0 || m_stamps.count(plan.path) != 0)
        return {};
    if (plan.action == FilterListPlan::kWrite && plan.bytes && platform::FileHoldsBytes(plan.path, *plan.bytes))
        return {};
    return plan.path;
}

void KQuarvisProject::FindNearestProfile(int& column, int& setIndex, const point3D& p) const
{
    double best = kFarAway;
    for (std::size_t s = 0; s < m_sets.size(); ++s) {
        const KProfileMatrix& matrix = m_sets[s]->m_matrix;
        const int count = matrix.GetChannelCount() > 0 ? matrix.GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            const double d = matrix.GetProfile(i)->DistanceTo(p);
            if (d < best) {
                best = d;
                column = i;
                setIndex = static_cast<int>(s);
            }
        }
    }
}

bool KQuarvisProject::Merge(const std::string& otherPath, platform::FileErrorReporter& report, int currentSet,
                            const std::vector<std::string>& keep, const ReplaceQuestion& mayReplace,
                            MergeLeftOut* leftOut)
{
    m_error.Clear();
    KProjectHeader header(otherPath.c_str());
    const int version = header.GetVersion();
    if (version != m_nVersion) {
        report.Refusal("It is not possible to merge project files with different version numbers");
        return false;
    }
    if (version == 2 || version == 4) {
        report.Refusal("It is not possible to merge GPS projects.");
        return false;
    }
    if ((version != 1 && version != 3) || m_strBasePath.empty())
        return false;
    const std::string destination = GetFolderOfPath(m_strBasePath);
    const int savedData32 = m_pSettings->m_bData32;
    const int own = WidthOf(m_sets);
    // The other project is read where it is, its profiles from its own folder: no copy
    // of its file is ever made here, so none has to be deleted. Its warnings are not
    // told: those of a profile brought in are told of the copy, naming it.
    KQuarvisProject other(*m_pSettings);
    platform::QuietWarningsReporter quiet(report);
    MergeLeftOut ignored;
    MergeLeftOut& out = leftOut ? *leftOut : ignored;
    // What the other project holds up to a failure is merged; the failure was reported.
    static_cast<void>(other.ReadProjectFile(otherPath, nullptr, quiet, &out.repeated));
    const int theirs = WidthOf(other.m_sets);
    // Refused before anything is copied into this project's folder.
    if (theirs == 2 || (own >= 0 && theirs >= 0 && own != theirs)) {
        m_pSettings->m_bData32 = savedData32;
        report.Refusal("It is not possible to merge projects with 16-bit and 32-bit data files.");
        return false;
    }
    std::vector<std::unique_ptr<KRadarProfileSet>> added;
    // Every copy goes into this folder at once, when all are made; until Keep, every
    // file there can be put back as it was.
    KProfileCopies copies(destination, GetNameExtOfPath(m_strBasePath) + kExtension);
    if (!MergeSets(other, destination, mayReplace, out, added, copies, report)) {
        // Stopped by the user, or the copies could not take their places: the project
        // and its folder stay as they were.
        m_pSettings->m_bData32 = savedData32;
        return false;
    }
    // The new sets join the project only when every copy is done: the copies let the
    // user interface paint, and it shows no set that Cancel would take away again.
    const std::size_t firstNew = m_sets.size();
    std::move(added.begin(), added.end(), std::back_inserter(m_sets));
    if (!KeepMergedWidth(firstNew, savedData32, report)) {
        // The sets that were added have gone, and with them the profiles on the copies.
        copies.Revert();
        return false;
    }
    copies.Keep();
    // The merge stands even when the project could not be written: GetError says so.
    if (version == 3 && m_sets.size() > firstNew)
        static_cast<void>(Write(currentSet, keep));
    return true;
}

bool KQuarvisProject::KeepMergedWidth(std::size_t firstNew, int savedData32, platform::FileErrorReporter& report)
{
    const int own = WidthOf(m_sets);
    if (own != 2)
        return true;
    m_sets.erase(m_sets.begin() + static_cast<std::ptrdiff_t>(std::min(firstNew, m_sets.size())), m_sets.end());
    m_pSettings->m_bData32 = savedData32;
    report.Refusal("It is not possible to merge projects with 16-bit and 32-bit data files.");
    return false;
}

bool KQuarvisProject::MergeSets(KQuarvisProject& other, const std::string& destination,
                                const ReplaceQuestion& mayReplace, MergeLeftOut& leftOut,
                                std::vector<std::unique_ptr<KRadarProfileSet>>& added, KProfileCopies& copies,
                                platform::FileErrorReporter& report)
{
    const int channels = m_nVersion == 3 ? m_nChannels : 1;
    auto mergeable = [&](const KProfileMatrix& matrix) {
        return matrix.GetChannelCount() >= channels && channels > 0 ? matrix.GetCount() : 0;
    };
    auto lineName = [&](const KProfileMatrix& matrix, int column) {
        return other.ProfileName(*matrix.GetProfileAt(0, column), 0);
    };

    // Every question before the first copy. A profile this project holds stays out,
    // its files as they are: a second entry would share the files of the first, and the
    // markers of one would be lost to the other's at every save. So does one whose
    // files of its name in this folder the user keeps.
    KProjectFiles held(*this);
    std::vector<std::vector<int>> taken(other.m_sets.size());
    for (std::size_t s = 0; s < other.m_sets.size(); ++s) {
        const KProfileMatrix& matrix = other.m_sets[s]->m_matrix;
        const int count = mergeable(matrix);
        for (int column = 0; column < count; ++column) {
            const KRadarProfile* profile = matrix.GetProfileAt(0, column);
            if (!dynamic_cast<const KBaseLineProfile*>(profile))
                continue;
            const std::string name = lineName(matrix, column);
            std::vector<std::string> files;
            for (int c = 0; c < channels; ++c) {
                const std::string channel = channels > 1 ? platform::Format("%s_%d", name.c_str(), c + 1) : name;
                const std::vector<std::string> found = ProfileFilesIn(destination, channel);
                files.insert(files.end(), found.begin(), found.end());
            }
            if (held.Holds(name, files)) {
                leftOut.held.push_back(name);
                continue;
            }
            const bool here = IsSameFolder(GetFolderOfPath(profile->GetDataPath()), destination);
            if (!here && !files.empty() && !(mayReplace && mayReplace(name, files))) {
                leftOut.kept.push_back(name);
                continue;
            }
            held.Add(name, here ? files : std::vector<std::string>());
            taken[s].push_back(column);
        }
    }

    // The copies first, the sets after, from the copies in place.
    std::vector<std::vector<int>> copied(other.m_sets.size());
    for (std::size_t s = 0; s < other.m_sets.size(); ++s) {
        const KProfileMatrix& matrix = other.m_sets[s]->m_matrix;
        for (const int column : taken[s]) {
            std::string folder;
            std::vector<std::string> titles;
            for (int c = 0; c < channels; ++c) {
                std::string title;
                SplitPath(matrix.GetProfileAt(c, column)->GetDataPath(), nullptr, &folder, &title, nullptr);
                titles.push_back(title);
            }
            const bool copiedHere = IsSameFolder(folder, destination) ||
                                    (channels == 1 ? copies.SaveAs(*matrix.GetProfileAt(0, column))
                                                   : copies.CopyFiles(titles, folder) == 0);
            // Stopped by the user: nothing has taken its place yet.
            if (platform::IsCopyCancelled())
                return false;
            if (!copiedHere) {
                report.Refusal(kCannotCopyProfile);
                continue;
            }
            copied[s].push_back(column);
        }
    }
    if (std::string why; !copies.Commit(&why)) {
        report.Refusal(std::string(kCannotCopyProfile) + "\n" + why);
        return false;
    }

    for (std::size_t s = 0; s < other.m_sets.size(); ++s) {
        const KProfileMatrix& matrix = other.m_sets[s]->m_matrix;
        // A set whose every profile stayed out is not added; one that had none is.
        if (taken[s].empty() && mergeable(matrix) > 0)
            continue;
        auto& set = added.emplace_back(std::make_unique<KRadarProfileSet>(*m_pSettings, channels));
        point3D start, end;
        other.m_sets[s]->GetBaseline(start, end);
        set->KeepBaseline(start, end);
        for (const int column : copied[s]) {
            const auto& baseline = dynamic_cast<const KBaseLineProfile&>(*matrix.GetProfileAt(0, column));
            const std::string base = destination + lineName(matrix, column);
            // A profile that does not load is left out; its failure was reported.
            static_cast<void>(channels == 1
                                  ? set->AddBaseLineProfile(base, baseline.m_start, baseline.m_end, baseline.m_dLength,
                                                            baseline.m_dAngle, baseline.m_dDist2Base, report)
                                  : set->AddBaseLineChannels(channels, base, baseline.m_start, baseline.m_end,
                                                             baseline.m_dLength, baseline.m_dAngle,
                                                             baseline.m_dDist2Base, report));
        }
    }
    return true;
}
