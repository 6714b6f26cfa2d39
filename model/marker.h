#pragma once

#include <cstdint>
#include <string>

// A point of interest on a radargram: trace, sample, one of the 14 marker types and a
// comment (bytes as stored in the marker file).
class KMarker {
public:
    KMarker() = default;
    KMarker(const KMarker&) = default;
    KMarker& operator=(const KMarker&) = default;
    KMarker(KMarker&&) = default;
    KMarker& operator=(KMarker&&) = default;
    virtual ~KMarker() = default;

    int m_nTrace = 0;          // trace index within the profile
    int m_nSample = 0;         // sample index within the trace
    std::int16_t m_nType = 0;  // 0 to 13 for the types the program knows
    int m_bVisible = 1;        // not stored in the file
    std::string m_strComment;
};
