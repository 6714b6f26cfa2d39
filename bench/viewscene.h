#pragma once

// One profile shown by the data view's machinery, as the program shows it: its trace
// window cache and the radargram renderer over a data area of kWidth x kSamples pixels
// at its first trace.

#include "benchfiles.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "platform/core/fileerror.h"
#include "views/radargramrenderer.h"
#include "views/tracewindowcache.h"

#include <QSize>

namespace benchfiles {

// The widest request a trace window serves.
inline constexpr int kViewWidth = TraceWindowCache::kWindowTraces - 1;

struct ViewScene {
    AppSettings settings;
    KBaseLineProfile profile{settings};
    TraceWindowCache windows;
    RadargramState state;
    RadargramRenderer renderer;
    bool loaded = false;

    ViewScene(const std::string& base, bool filters)
    {
        loaded = profile.FindDataFile(base, true) && profile.Load(base, platform::MessageBoxReporter());
        state.settings = &settings;
        state.rows = {{&profile, 0, true}};
        state.client = QSize(kViewWidth + 170, ProfileFile::kSamples + 150);
        state.view.width = kViewWidth;
        state.view.height = ProfileFile::kSamples;
        state.view.rows = 1;
        windows.SetRows({{&profile, 0, true}});
        windows.SetOptions(&settings, settings.m_bData32 != 0, filters, false);
    }
};

}  // namespace benchfiles
