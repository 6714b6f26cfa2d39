#include "pathcase.h"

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

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder.empty() ? std::string(".") : folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// Listings of folders that have not changed for a while. A project of hundreds of
// profiles looks up several files each in one folder; listing it every time would
// make opening it quadratic. A folder changed in the last seconds is listed afresh,
// since a change within one tick of the clock would not show in its time stamp.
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
        if (settled && found != m_listings.end() && found->second.device == st.st_dev &&
            found->second.inode == st.st_ino && found->second.seconds == st.st_mtim.tv_sec &&
            found->second.nanoseconds == st.st_mtim.tv_nsec)
            return Match(found->second.names, name);
        std::vector<std::string> names = ListFolder(folder);
        const std::string match = Match(names, name);
        if (settled) {
            if (m_listings.size() >= kMaxFolders)
                m_listings.clear();
            m_listings[folder] = {st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, std::move(names)};
        }
        return match;
    }

private:
    static std::string Match(const std::vector<std::string>& names, const std::string& name)
    {
        std::string best;
        for (const std::string& entry : names)
            if (EqualsNoCase(entry, name) && (best.empty() || entry < best))
                best = entry;
        return best;
    }

    static constexpr long kSettledSeconds = 2;
    static constexpr std::size_t kMaxFolders = 64;
    struct Listing {
        dev_t device;
        ino_t inode;
        time_t seconds;
        long nanoseconds;
        std::vector<std::string> names;
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
};

std::string FindInFolder(const std::string& folder, const std::string& name)
{
    static FolderListings listings;
    return listings.Find(folder, name);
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

}  // namespace platform
