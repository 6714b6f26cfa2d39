#include "projectheader.h"

#include "platform/core/textnumbers.h"

KProjectHeader::KProjectHeader(const char* path)
{
    Load(path);
}

bool KProjectHeader::Load(const char* path)
{
    m_file.Load(path ? std::string(path) : std::string());
    m_baseline = KProjectBaseline();
    return true;
}

int KProjectHeader::ToIntOr(const std::string& text, int fallback)
{
    int value = 0;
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
    for (const KKeyValueEntry& entry : m_file.Entries())
        if (entry.key == "BASELINE")
            ++blocks;
    return blocks;
}

KProjectBaseline* KProjectHeader::ReadBaseline(int n)
{
    const int count = GetBaselineCount();
    if (count <= 0)
        return nullptr;

    const KKeyValueEntry* block = nullptr;
    const KKeyValueEntry* from = nullptr;
    for (int i = 0; i < count; ++i) {
        const KKeyValueEntry* entry = m_file.Find("BASELINE", from);
        if (!entry)
            break;
        if (ToIntOr(entry->value, 0) == n) {
            block = entry;
            break;
        }
        from = m_file.Next(entry);
        if (!from)
            break;
    }
    if (!block)
        return nullptr;

    m_baseline = KProjectBaseline();
    auto real = [&](const char* key, const KKeyValueEntry* start) {
        const KKeyValueEntry* entry = m_file.Find(key, start);
        return entry ? ToFloatOr(entry->value, 0.0f) : 0.0f;
    };
    m_baseline.m_fStartX = real("START_X", block);
    m_baseline.m_fStartY = real("START_Y", block);
    m_baseline.m_fStopX = real("STOP_X", block);
    m_baseline.m_fStopY = real("STOP_Y", block);
    const KKeyValueEntry* countEntry = m_file.Find("NUMBER_OF_PROFILES", block);
    if (!countEntry)
        return &m_baseline;
    m_baseline.m_nProfiles = ToIntOr(countEntry->value, 0);

    // Entries run out long before an absurd count does.
    const KKeyValueEntry* name = m_file.Next(countEntry);
    for (int i = 0; i < m_baseline.m_nProfiles && name; ++i) {
        KProjectProfileEntry profile;
        profile.name = name->rawLine;
        profile.xLength = real("X_LENGTH", name);
        const KKeyValueEntry* angle = m_file.Find("X_ANGLE", name);
        profile.xAngle = angle ? ToIntOr(angle->value, 0) : 0;
        profile.xDist2Base = real("X_DIST2BASE", name);
        m_baseline.m_profiles.push_back(profile);
        if (i + 1 == m_baseline.m_nProfiles)
            break;
        // The next line without a value is the next profile's name.
        const KKeyValueEntry* next = m_file.Next(name);
        while (next && next->hasValue)
            next = m_file.Next(next);
        name = next;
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

void KProjectHeader::AddBaseline(int number, float startX, float startY, float stopX, float stopY, int profiles)
{
    m_file.Add("BASELINE", platform::Format("%d", number));
    m_file.Add("START_X", platform::Format("%f", static_cast<double>(startX)));
    m_file.Add("START_Y", platform::Format("%f", static_cast<double>(startY)));
    m_file.Add("STOP_X", platform::Format("%f", static_cast<double>(stopX)));
    m_file.Add("STOP_Y", platform::Format("%f", static_cast<double>(stopY)));
    m_file.Add("NUMBER_OF_PROFILES", platform::Format("%d", profiles));
}

void KProjectHeader::AddProfile(const std::string& name, float xLength, int xAngle, float xDist2Base)
{
    m_file.AddLine(name);
    m_file.Add("X_LENGTH", platform::Format("%f", static_cast<double>(xLength)));
    m_file.Add("X_ANGLE", platform::Format("%d", xAngle));
    m_file.Add("X_DIST2BASE", platform::Format("%f", static_cast<double>(xDist2Base)));
}

bool KProjectHeader::Save(const char* path) const
{
    return m_file.Save(path);
}
