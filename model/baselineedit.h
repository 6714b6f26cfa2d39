#pragma once

#include "point3d.h"

class KRadarProfileSet;

// New baseline geometry for the profiles of one baseline set, as the profile properties
// give it, in metres and degrees.
struct BaselineEdit {
    int edited = 0;                 // column of the profile whose properties were edited
    double distToStart = 0.0;       // its distance from the baseline start
    double angle = 0.0;             // its direction
    double distToCrossing = 0.0;    // its length up to the baseline crossing
    point3D start;                  // the baseline, for every profile of the set
    point3D end;
    double shiftFollowing = 0.0;    // added to the distance of every profile after the edited one
    bool recalcDirections = false;  // every other profile takes the first one's direction and length
    bool opposite = false;          // with recalcDirections: every second profile runs the other way
};

// Applies the edit to the baseline profiles of `set`; other profiles are passed over.
void ApplyBaselineEdit(KRadarProfileSet& set, const BaselineEdit& edit);
