#pragma once

#include "keyvaluefile.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// One profile line of a baseline block.
struct KProjectProfileEntry {
    std::string name;  // the name line, whole (the base name without channel suffix)
    float xLength = 0.0f;
    int xAngle = 0;  // whole degrees
    float xDist2Base = 0.0f;
};

// One baseline block of a project file.
struct KProjectBaseline {
    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fStopX = 0.0f;
    float m_fStopY = 0.0f;
    int m_nProfiles = 0;  // NUMBER_OF_PROFILES as the file says
    std::vector<KProjectProfileEntry> m_profiles;  // the entries present, in file order
};

// A project file looked at without loading its profiles: version, baselines and the
// profile entries of a baseline, found by key (without the colon). A missing or
// unreadable file behaves like an empty one.
class KProjectHeader {
public:
    KProjectHeader() = default;
    explicit KProjectHeader(const char* path);

    // Always true; a missing file, or one the key/value reader refuses, leaves the
    // header empty (GetError says why).
    bool Load(const char* path);
    // Why the last Load or Save failed; empty after a success.
    const platform::FileError& GetError() const { return m_file.GetError(); }
    // "VERSION", "CHANNELS", "NUMBER_OF_BASELINES"; 0 when missing or no number.
    int GetVersion();
    int GetChannels();
    int GetBaselineCount();
    // "BASELINE" lines in the file, whatever NUMBER_OF_BASELINES says.
    int GetBlockCount() const;
    // The block whose "BASELINE" value is n (from 1) among the first
    // GetBaselineCount() blocks; null when there is none. Its values are those of the
    // block's own lines, up to the next "BASELINE" line. The result lives until the
    // next ReadBaseline or Load.
    KProjectBaseline* ReadBaseline(int n);

    // Writers of the same entries ("%d" and "%f"), then Save.
    void AddVersion(int version);
    void AddVersion(int version, int channels);
    void AddBaselineCount(int baselines);
    void AddBaseline(int number, float startX, float startY, float stopX, float stopY, int profiles);
    void AddProfile(const std::string& name, float xLength, int xAngle, float xDist2Base);
    [[nodiscard]] bool Save(const char* path) const;

    // strtol-like: the leading whole number of the text, or `fallback` when it has none
    // or it does not fit 32 bits ("90.5" gives 90).
    static int ToIntOr(const std::string& text, int fallback);
    // The leading number of the text as a float, or `fallback` when it has none or it
    // does not fit a float.
    static float ToFloatOr(const std::string& text, float fallback);

private:
    int IntValue(const char* key);
    KProjectBaseline* ReadBlock(int n);
    // Finds the BASELINE entries once per file, so that reading every block stays one
    // pass over the file however many blocks it claims.
    void IndexBlocks();

    KKeyValueFile m_file;
    KProjectBaseline m_baseline;
    bool m_blocksIndexed = false;
    std::vector<std::size_t> m_blockStarts;                  // entry of each BASELINE line
    std::unordered_map<int, std::size_t> m_blockByNumber;    // number -> its first block
};
