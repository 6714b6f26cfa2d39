#include "pathcase.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <system_error>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string FoldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

// Listings of folders, indexed by the names folded to one case. A project of hundreds of
// profiles looks up several files each in one folder; listing it every time, or going
// through the listing for every name, would make opening it quadratic. A listing is
// reused while the folder keeps its time stamp, once that is old enough: a change within
// one tick of the clock would not show in it. Inside a FolderListingScope (a project
// being read) a folder is listed once however new it is.
class FolderListings {
public:
    // The entry of `folder` whose name matches `name` without regard to ASCII case;
    // the first in byte order when several do, so the choice does not depend on the
    // order the file system lists them in. Empty when none.
    std::string Find(const std::string& folder, const std::string& name)
    {
        struct stat st {};
        if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
            return {};
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const bool settled = now.tv_sec - st.st_mtim.tv_sec > kSettledSeconds;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_listings.find(folder);
        if (found != m_listings.end()) {
            const Listing& listing = found->second;
            const bool same = listing.device == st.st_dev && listing.inode == st.st_ino &&
                              listing.seconds == st.st_mtim.tv_sec && listing.nanoseconds == st.st_mtim.tv_nsec;
            if (same && (listing.settled || (m_scopeDepth > 0 && listing.scope == m_scope)))
                return Match(listing, name);
        }
        if (!settled && m_scopeDepth == 0)
            return Match(MakeListing(folder, st, false), name);
        if (m_listings.size() >= kMaxFolders)
            m_listings.clear();
        Listing& listing = m_listings[folder] = MakeListing(folder, st, settled);
        return Match(listing, name);
    }

    void Enter()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_scopeDepth++ == 0)
            ++m_scope;
    }

    void Leave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_scopeDepth;
    }

private:
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        time_t seconds = 0;
        long nanoseconds = 0;
        bool settled = false;     // taken when the folder's time stamp was already old
        std::uint64_t scope = 0;  // the scope it was taken in
        std::unordered_map<std::string, std::string> byFoldedName;
    };

    Listing MakeListing(const std::string& folder, const struct stat& st, bool settled) const
    {
        Listing listing;
        listing.device = st.st_dev;
        listing.inode = st.st_ino;
        listing.seconds = st.st_mtim.tv_sec;
        listing.nanoseconds = st.st_mtim.tv_nsec;
        listing.settled = settled;
        listing.scope = m_scope;
        std::error_code ec;
        fs::directory_iterator it(fs::path(folder.empty() ? std::string(".") : folder), ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string entry = it->path().filename().string();
            auto [at, added] = listing.byFoldedName.try_emplace(FoldName(entry), entry);
            if (!added && entry < at->second)
                at->second = std::move(entry);
        }
        return listing;
    }

    static std::string Match(const Listing& listing, const std::string& name)
    {
        const auto found = listing.byFoldedName.find(FoldName(name));
        return found == listing.byFoldedName.end() ? std::string() : found->second;
    }

    static constexpr long kSettledSeconds = 2;
    static constexpr std::size_t kMaxFolders = 64;
    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
    int m_scopeDepth = 0;
    std::uint64_t m_scope = 0;
};

FolderListings& Listings()
{
    static FolderListings listings;
    return listings;
}

std::string FindInFolder(const std::string& folder, const std::string& name)
{
    return Listings().Find(folder, name);
}

// Walks `path` name by name, spelling each as it is on disk. `complete` tells
// whether every name was found; if not, the names from the first missing one on are
// appended as given.
std::string Walk(std::string_view path, bool& complete)
{
    std::string p = NormalizeSeparators(path.substr(0, path.find('\0')));
    complete = false;
    if (p.empty())
        return p;
    if (Exists(p)) {
        complete = true;
        return p;
    }
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos <= p.size()) {
        std::size_t next = p.find('/', pos);
        if (next == std::string::npos)
            next = p.size();
        if (next > pos)
            names.emplace_back(p.substr(pos, next - pos));
        pos = next + 1;
    }
    std::string current = p[0] == '/' ? "/" : "";
    bool found = true;
    for (const std::string& name : names) {
        if (found) {
            const std::string exact = Join(current, name);
            if (Exists(exact)) {
                current = exact;
                continue;
            }
            const std::string match = (name == "." || name == "..") ? std::string() : FindInFolder(current, name);
            if (!match.empty()) {
                current = Join(current, match);
                continue;
            }
            found = false;
        }
        current = Join(current, name);
    }
    if (p.back() == '/' && !current.empty() && current.back() != '/')
        current += '/';
    complete = found;
    return current;
}

}  // namespace

std::string NormalizeSeparators(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

std::string FindPathNoCase(std::string_view path)
{
    bool complete = false;
    std::string resolved = Walk(path, complete);
    return complete ? resolved : std::string();
}

std::string ResolvePathCase(std::string_view path)
{
    bool complete = false;
    return Walk(path, complete);
}

FolderListingScope::FolderListingScope()
{
    Listings().Enter();
}

FolderListingScope::~FolderListingScope()
{
    Listings().Leave();
}

}  // namespace platform
