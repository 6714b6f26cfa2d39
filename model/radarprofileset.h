#pragma once

#include "point3d.h"
#include "profilematrix.h"
#include "platform/core/fileerror.h"

#include <string>
#include <vector>

class AppSettings;
class KGPSProfile;

// One profile set of a project: a baseline with its profiles, or the list of GPS
// profiles, in one or more channels (channel k of a line lies in base path + "_k").
// Baseline sets stay sorted by X_DIST2BASE; GPS sets keep the order of adding.
class KRadarProfileSet {
public:
    // Results of the GPS add operations.
    static constexpr int kAdded = 0;
    static constexpr int kLoadFailed = 1;      // the profile did not load
    static constexpr int kNoCoordinates = 2;   // its coordinate file was not read
    static constexpr int kNoDataFile = 3;      // no usable data file (after its message)

    // The settings belong to the application and must outlive the set.
    KRadarProfileSet(AppSettings& settings, int channels);
    KRadarProfileSet(const KRadarProfileSet&) = delete;
    KRadarProfileSet& operator=(const KRadarProfileSet&) = delete;
    virtual ~KRadarProfileSet();

    // The adds load profiles: what keeps one from loading goes to `report` (a missing
    // data file, a profile that does not load), and GetError() holds why the last add
    // failed. A coordinate file that cannot be read is the caller's to report.

    // Loads base path's profile into row 0 and re-sorts; false when it did not load.
    [[nodiscard]] bool AddBaseLineProfile(const std::string& basePath, const point3D& start, const point3D& end,
                                          double xLength, double xAngle, double xDist2Base,
                                          platform::FileErrorReporter& report);
    // Loads base path + "_1" .. "_<channels>" into rows 0 .. channels - 1 and re-sorts.
    // On a failure nothing of the line stays in the set: every row keeps its length.
    [[nodiscard]] bool AddBaseLineChannels(int channels, const std::string& basePath, const point3D& start,
                                           const point3D& end, double xLength, double xAngle, double xDist2Base,
                                           platform::FileErrorReporter& report);
    // kAdded or a failure code; a failed profile is not added.
    [[nodiscard]] int AddGPSProfile(const std::string& basePath, platform::FileErrorReporter& report);
    // The same per channel; every channel takes its coordinates from base path + "_1".
    [[nodiscard]] int AddGPSChannels(int channels, const std::string& basePath, platform::FileErrorReporter& report);
    // Removes (and deletes) that column of every row; a column out of range is ignored.
    void RemoveProfile(int column);
    void SetDescendingOrder(bool descending) { m_bDescending = descending; }
    // Sorts the columns of a baseline set by X_DIST2BASE (descending with the flag);
    // equal distances keep their order. GPS sets and empty rows stay as they are.
    void ArrangeProfiles();

    // The baseline of the set: that of its first profile, or for a set without profiles
    // the one it keeps (from its project file, or left by its last profile removed), so
    // that Save writes an empty baseline back where it was.
    void GetBaseline(point3D& start, point3D& end) const;
    // The baseline a set without profiles keeps.
    void KeepBaseline(const point3D& start, const point3D& end);

    AppSettings& GetSettings() const { return *m_pSettings; }
    // Why the last add failed (for a coordinate file that is missing: empty); empty
    // after a success.
    const platform::FileError& GetError() const { return m_error; }

    KProfileMatrix m_matrix;
    bool m_bDescending = false;

private:
    // The data file of the first profile of the current row decides the width of the
    // samples; false (after its report) when there is none.
    bool LocateDataFile(KRadarProfile& profile, const std::string& basePath, platform::FileErrorReporter& report);
    // Removes the last profile of rows 0 .. rows - 1.
    void DropLastColumn(int rows);
    // A coordinate file that gives a GPS profile no position is named as a warning.
    static void TellNoFix(const KGPSProfile& profile, platform::FileErrorReporter& report);

    AppSettings* m_pSettings;
    platform::FileError m_error;
    point3D m_baselineStart;
    point3D m_baselineEnd;
};
