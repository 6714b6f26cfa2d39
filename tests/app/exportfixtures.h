#pragma once

// The small survey sites the export tests write: a baseline site and a GPS site whose
// headers give a sampling frequency of 2 (with velocity 0.1 one sample is 0.025 deep).

#include "app/export/dxfobject.h"
#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "platform/core/messagetarget.h"

#include "../model/projectfixtures.h"
#include "testsupport.h"

#include <set>
#include <string>

namespace exportfixtures {

// The main frame's side of the marker list: answers the selection questions from `rows`
// and keeps the rows the document selects.
class SelectionFrame : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (msg == UM_IS_MARKER_SELECTED && lParam == 1)
            return rows.count(static_cast<int>(wParam)) ? 1 : 0;
        if (msg == UM_SELECT_MARKER)
            rows.insert(static_cast<int>(wParam));
        return 0;
    }
    std::set<int> rows;
};

inline projectfixtures::ProfileFiles Files(const std::string& markers, const std::string& coordinates = "",
                                           const std::string& gpsHeight = "0.0")
{
    projectfixtures::ProfileFiles f;
    f.traces = 3;
    f.markers = markers;
    f.coordinates = coordinates;
    f.headerLines = "FREQUENCY STEPS:1\r\nSYSTEM CALIBRATION:0.5\r\nQV_GPS_HEIGHT:" + gpsHeight + "\r\n";
    return f;
}

// The settings the golden files were written with.
inline void SetExportSettings(AppSettings& settings)
{
    settings.m_dVelocity = 0.1;
    settings.m_nZeroLevel = 1;
    settings.m_strMarkerTypes[0] = "Void";
    settings.m_strMarkerTypes[1] = "Cable";
    settings.m_strMarkerTypes[2] = "Pipe";
}

// Baseline (0,0)-(10,0) with lines A (crossing at 2) and B (at 6). Markers in global
// order: 0 A type 4, 1 A type 1 with a tab in its comment, 2 B type 3 (no name), 3 B
// type 20 (unknown: type 0's name). Returns the project file.
inline std::string WriteBaselineSite(const std::string& dir)
{
    projectfixtures::WriteProfile(dir, "A", Files("1\t2\t4\tpipe\r\n0\t1\t1\told\tcable\r\n"));
    projectfixtures::WriteProfile(dir, "B", Files("2\t3\t3\t\r\n1\t0\t20\tstone\r\n"));
    return testsupport::WriteFile(
        dir + "/Site.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y:0.000\r\n"
                           "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
                           "A\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n"
                           "B\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:6.000\r\n");
}

// One GPS line of three fixes, the antenna 1.5 m above the ground. Markers: 0 type 2 at
// trace 1, 1 type 5 at trace 2, 2 type 2 at trace 0.
inline std::string WriteGpsSite(const std::string& dir)
{
    const std::string cor = projectfixtures::Fix(1, 52.5, 13.4, 40.0) + projectfixtures::Fix(2, 52.5001, 13.4, 40.0) +
                            projectfixtures::Fix(3, 52.5002, 13.4001, 41.0);
    projectfixtures::WriteProfile(dir, "G", Files("1\t4\t2\tfirst\r\n2\t8\t5\t\r\n0\t2\t2\tedge\r\n", cor, "1.5"));
    return testsupport::WriteFile(dir + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
}

inline std::string Golden(const std::string& name)
{
    return std::string(QUARVIS_GOLDEN_DIR) + "/" + name;
}

}  // namespace exportfixtures
