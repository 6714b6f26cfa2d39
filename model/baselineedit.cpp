/*
 * Writes a profile-properties edit into the baseline profiles of a set. The edited column gets its
 * own distance, angle and length, and every baseline profile gets the new baseline ends. Later
 * columns shift by shiftFollowing, and optionally the first profile's direction is copied across.
 */
#include "baselineedit.h"

#include "baselineprofile.h"
#include "radarprofileset.h"

#include <vector>

void ApplyBaselineEdit(KRadarProfileSet& set, const BaselineEdit& edit)
{
    const int count = set.m_matrix.GetChannelCount() > 0 ? set.m_matrix.GetCount() : 0;
    if (edit.edited < 0 || edit.edited >= count)
        return;
    std::vector<KBaseLineProfile*> profiles;
    // Non-baseline profiles cast to null and are skipped below, but they keep their column, so k
    // still matches it.
    for (int k = 0; k < count; ++k)
        profiles.push_back(dynamic_cast<KBaseLineProfile*>(set.m_matrix.GetProfile(k)));
    if (KBaseLineProfile* profile = profiles[static_cast<std::size_t>(edit.edited)]) {
        profile->m_dDist2Base = edit.distToStart;
        profile->m_dAngle = edit.angle;
        profile->m_dLength = edit.distToCrossing;
    }
    for (int k = 0; k < count; ++k) {
        KBaseLineProfile* p = profiles[static_cast<std::size_t>(k)];
        if (!p)
            continue;
        p->m_start.x = edit.start.x;
        p->m_start.y = edit.start.y;
        p->m_end.x = edit.end.x;
        p->m_end.y = edit.end.y;
        if (k > edit.edited)
            p->m_dDist2Base += edit.shiftFollowing;
    }
    if (!edit.recalcDirections || !profiles.front())
        return;
    const double a0 = profiles.front()->m_dAngle;
    const double l0 = profiles.front()->m_dLength;
    for (int k = 1; k < count; ++k) {
        KBaseLineProfile* p = profiles[static_cast<std::size_t>(k)];
        if (!p)
            continue;
        if (edit.opposite && k % 2 == 1) {
            // The reversed direction stays below 360: a0 of 90 gives 270, and 200 gives 20. The
            // length runs from the far end: 50 traces at an interval of 0.1, less an l0 of 2,
            // gives 3.
            p->m_dAngle = a0 + 180.0 >= 360.0 ? a0 - 180.0 : a0 + 180.0;
            p->m_dLength = p->m_header.m_lastTrace * p->m_header.GetTraceInterval() - l0;
        } else {
            p->m_dAngle = a0;
            p->m_dLength = l0;
        }
    }
}
