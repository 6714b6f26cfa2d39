/*
 * Answers questions about a key/value project file: counts come from top-level keys, and baseline
 * blocks are found through an index of the BASELINE entries, built on the first block read and
 * reused until Load or AddBaseline drops it. ReadBaseline wraps ReadBlock so that running out of
 * memory gives null and a reset state instead of an exception. The Add writers append entries in
 * file order for Save to write.
 */
#include "projectheader.h"

#include "platform/core/textnumbers.h"

#include <new>

KProjectHeader::KProjectHeader(const char* path)
{
    Load(path);
}

// The result of m_file.Load is ignored, and the read baseline and index are reset, so nothing from
// an earlier file survives; a null path loads an empty path.
bool KProjectHeader::Load(const char* path)
{
    // A file that cannot be read leaves the header empty; GetError says why.
    static_cast<void>(m_file.Load(path ? std::string(path) : std::string()));
    m_baseline = KProjectBaseline();
    m_blocksIndexed = false;
    return true;
}

int KProjectHeader::ToIntOr(const std::string& text, int fallback)
{
    int value = 0;
    // A result of 0 from ParseInt means no number was taken, so the fallback is returned.
    return platform::ParseInt(text, value) == 0 ? fallback : value;
}

float KProjectHeader::ToFloatOr(const std::string& text, float fallback)
{
    float value = 0.0f;
    return platform::ParseFloat(text, value) == 0 ? fallback : value;
}

int KProjectHeader::IntValue(const char* key)
{
    const KKeyValueEntry* entry = m_file.Find(key);
    return entry ? ToIntOr(entry->value, 0) : 0;
}

int KProjectHeader::GetVersion()
{
    return IntValue("VERSION");
}

int KProjectHeader::GetChannels()
{
    return IntValue("CHANNELS");
}

int KProjectHeader::GetBaselineCount()
{
    return IntValue("NUMBER_OF_BASELINES");
}

int KProjectHeader::GetBlockCount() const
{
    int blocks = 0;
    // Every BASELINE entry counts, including ones that repeat a number.
    for (const KKeyValueEntry& entry : m_file.Entries())
        if (entry.key == "BASELINE")
            ++blocks;
    return blocks;
}

void KProjectHeader::IndexBlocks()
{
    if (m_blocksIndexed)
        return;
    m_blockStarts.clear();
    m_blockByNumber.clear();
    const std::vector<KKeyValueEntry>& entries = m_file.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key != "BASELINE")
            continue;
        // The first block of a number wins, as a search from the top would find it.
        m_blockByNumber.emplace(ToIntOr(entries[i].value, 0), m_blockStarts.size());
        m_blockStarts.push_back(i);
    }
    m_blocksIndexed = true;
}

KProjectBaseline* KProjectHeader::ReadBaseline(int n)
{
    // A block there is no memory for is no block: the merge passes over it.
    try {
        return ReadBlock(n);
    } catch (const std::bad_alloc&) {
        m_baseline = KProjectBaseline();
        m_blocksIndexed = false;
        return nullptr;
    }
}

KProjectBaseline* KProjectHeader::ReadBlock(int n)
{
    const int count = GetBaselineCount();
    if (count <= 0)
        return nullptr;
    IndexBlocks();
    const auto found = m_blockByNumber.find(n);
    // Only the first `count` blocks qualify: with NUMBER_OF_BASELINES 2, a third block numbered 5
    // sits at index 2 and gives null.
    if (found == m_blockByNumber.end() || found->second >= static_cast<std::size_t>(count))
        return nullptr;

    // A block's values are looked for in the block alone, from its BASELINE line to the
    // next one: whatever the counts say, reading every block costs one pass over the file.
    const std::vector<KKeyValueEntry>& entries = m_file.Entries();
    const std::size_t begin = m_blockStarts[found->second];
    // The block ends where the next BASELINE entry starts, or at the end of the file for the last
    // block.
    const std::size_t end =
        found->second + 1 < m_blockStarts.size() ? m_blockStarts[found->second + 1] : entries.size();
    // Returns `end` when the key is missing, and real() turns that into 0.
    auto find = [&](const char* key, std::size_t from) {
        for (std::size_t i = from; i < end; ++i)
            if (entries[i].key == key)
                return i;
        return end;
    };
    auto real = [&](std::size_t at) { return at < end ? ToFloatOr(entries[at].value, 0.0f) : 0.0f; };

    m_baseline = KProjectBaseline();
    m_baseline.m_fStartX = real(find("START_X", begin));
    m_baseline.m_fStartY = real(find("START_Y", begin));
    m_baseline.m_fStopX = real(find("STOP_X", begin));
    m_baseline.m_fStopY = real(find("STOP_Y", begin));
    const std::size_t countAt = find("NUMBER_OF_PROFILES", begin);
    // A block without NUMBER_OF_PROFILES is returned with its coordinates and no profiles.
    if (countAt == end)
        return &m_baseline;
    m_baseline.m_nProfiles = ToIntOr(entries[countAt].value, 0);

    // Where each profile key next stands, from every entry of the rest of the block on.
    const std::size_t first = countAt + 1;
    const char* const keys[3] = {"X_LENGTH", "X_ANGLE", "X_DIST2BASE"};
    // next[k][j] is the first entry of key k at or after first + j, or end; it is filled
    // backwards, and its last slot holds end. For example, with first 10, end 14 and X_LENGTH at
    // 12, next[0] is {12, 12, 12, 14, 14}.
    std::vector<std::size_t> next[3];
    for (int k = 0; k < 3; ++k) {
        next[k].assign(end - first + 1, end);
        for (std::size_t i = end; i-- > first;)
            next[k][i - first] = entries[i].key == keys[k] ? i : next[k][i - first + 1];
    }

    // Entries run out long before an absurd count does.
    std::size_t name = first;
    // `name < end` keeps name - first within the tables.
    for (int i = 0; i < m_baseline.m_nProfiles && name < end; ++i) {
        KProjectProfileEntry profile;
        profile.name = entries[name].rawLine;
        profile.xLength = real(next[0][name - first]);
        const std::size_t angle = next[1][name - first];
        profile.xAngle = angle < end ? ToIntOr(entries[angle].value, 0) : 0;
        profile.xDist2Base = real(next[2][name - first]);
        m_baseline.m_profiles.push_back(profile);
        // The last profile stops here, so the block is not scanned again for a name that would
        // follow it.
        if (i + 1 == m_baseline.m_nProfiles)
            break;
        // The next line without a value is the next profile's name.
        ++name;
        while (name < end && entries[name].hasValue)
            ++name;
    }
    return &m_baseline;
}

void KProjectHeader::AddVersion(int version)
{
    m_file.Add("VERSION", platform::Format("%d", version));
}

void KProjectHeader::AddVersion(int version, int channels)
{
    AddVersion(version);
    m_file.Add("CHANNELS", platform::Format("%d", channels));
}

void KProjectHeader::AddBaselineCount(int baselines)
{
    m_file.Add("NUMBER_OF_BASELINES", platform::Format("%d", baselines));
}

// A new block invalidates any index built earlier.
void KProjectHeader::AddBaseline(int number, float startX, float startY, float stopX, float stopY, int profiles)
{
    m_blocksIndexed = false;
    m_file.Add("BASELINE", platform::Format("%d", number));
    m_file.Add("START_X", platform::Format("%f", static_cast<double>(startX)));
    m_file.Add("START_Y", platform::Format("%f", static_cast<double>(startY)));
    m_file.Add("STOP_X", platform::Format("%f", static_cast<double>(stopX)));
    m_file.Add("STOP_Y", platform::Format("%f", static_cast<double>(stopY)));
    m_file.Add("NUMBER_OF_PROFILES", platform::Format("%d", profiles));
}

void KProjectHeader::AddProfile(const std::string& name, float xLength, int xAngle, float xDist2Base)
{
    // The name line has no value, which is how ReadBlock tells it from the values that follow it.
    m_file.AddLine(name);
    m_file.Add("X_LENGTH", platform::Format("%f", static_cast<double>(xLength)));
    m_file.Add("X_ANGLE", platform::Format("%d", xAngle));
    m_file.Add("X_DIST2BASE", platform::Format("%f", static_cast<double>(xDist2Base)));
}

bool KProjectHeader::Save(const char* path) const
{
    return m_file.Save(path);
}
