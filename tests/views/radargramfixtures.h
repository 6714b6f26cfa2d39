#pragma once

// The data view's pixels in tests: profiles whose samples tell which trace and sample a
// pixel shows, and a view over them drawn by the radargram renderer.

#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "views/dataviewtransform.h"
#include "views/radargramrenderer.h"
#include "views/scaleaxis.h"
#include "views/tracewindowcache.h"

#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace radargramfixtures {

// Palette index 32 + 2 * (t mod 16) + (s mod 2) at contrast 1, so a pixel tells which
// trace and sample parity it shows. The 32-bit file holds the same values 65536 times.
inline int Sample16(int trace, int sample)
{
    return ((trace % 16) * 2 + sample % 2) * 1024;
}
inline int IndexOf(int trace, int sample)
{
    return 32 + 2 * (trace % 16) + sample % 2;
}

inline QRgb Grey(int index)
{
    return 0xFF000000u | static_cast<QRgb>(index * 0x040404);
}

// Profiles sharing one settings object, as the application's do.
struct Scene {
    AppSettings settings;
    std::vector<std::unique_ptr<KBaseLineProfile>> profiles;

    // The samples of trace t are value(t, s), by default the pattern above (as 16-bit
    // values, 65536 times that in 32-bit files).
    KBaseLineProfile& Add(bool data32, int traces, int samples,
                          const std::function<std::uint32_t(int, int)>& value = nullptr)
    {
        const std::string base = testsupport::ScratchDir() + "/line" + std::to_string(profiles.size());
        testsupport::WriteFile(base + ".rad", "SAMPLES:" + std::to_string(samples) +
                                                  "\r\nDISTANCE FLAG:1\r\nDISTANCE INTERVAL:0.5\r\n"
                                                  "FREQUENCY STEPS:1\r\nSYSTEM CALIBRATION:0.001\r\nLAST TRACE:" +
                                                  std::to_string(traces) + "\r\n");
        std::string bytes;
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < samples; ++s) {
                const std::uint32_t v = value ? value(t, s)
                                        : data32 ? static_cast<std::uint32_t>(Sample16(t, s)) << 16
                                                 : static_cast<std::uint32_t>(Sample16(t, s));
                for (int b = 0; b < (data32 ? 4 : 2); ++b)
                    bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
            }
        testsupport::WriteFile(base + (data32 ? ".rd7" : ".rd3"), bytes);
        profiles.push_back(std::make_unique<KBaseLineProfile>(settings));
        EXPECT_TRUE(profiles.back()->FindDataFile(base, true));
        EXPECT_TRUE(profiles.back()->Load(base, platform::MessageBoxReporter()));
        return *profiles.back();
    }
};

// The program's filter list holds the filters of `definition` (a filter definition
// file's text) while the scope lasts; then it is empty again.
class FilterListScope {
public:
    explicit FilterListScope(const std::string& definition)
    {
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", definition);
        loaded = g_filterList.Load(path.c_str());
    }
    ~FilterListScope()
    {
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/empty.fdf", "");
        static_cast<void>(g_filterList.Load(path.c_str()));
    }
    FilterListScope(const FilterListScope&) = delete;
    FilterListScope& operator=(const FilterListScope&) = delete;
    bool loaded = false;
};

// A view over the rows with a data area of the given size at the usual margins.
struct View {
    RadargramState state;
    TraceWindowCache windows;
    RadargramRenderer renderer;
    CScaleAxis axis;
    QImage picture;

    View(Scene& scene, std::vector<RadargramRow> rows, int width, int height)
    {
        state.rows = std::move(rows);
        state.settings = &scene.settings;
        state.client = QSize(width + 170, height + 150);
        state.view.width = width;
        state.view.height = height;
        state.view.rows = static_cast<int>(state.rows.size());
        std::vector<TraceWindowRow> windowRows;
        for (const RadargramRow& r : state.rows)
            windowRows.push_back({r.profile, r.offset, r.forward});
        windows.SetRows(windowRows);
        windows.SetOptions(&scene.settings, scene.settings.m_bData32 != 0, false, false);
        windows.LoadTraceWindow();
    }
    const QImage& Paint()
    {
        picture = QImage(state.client, QImage::Format_RGB32);
        QPainter painter(&picture);
        renderer.Draw(painter, state, windows, axis);
        return picture;
    }
    // A pixel of strip `row` at data column x and strip row y.
    QRgb At(int row, int x, int y) const
    {
        const DataViewTransform& v = state.view;
        return picture.pixel(v.marginX + x, v.marginY + row * v.StripHeight() + y);
    }
};

}  // namespace radargramfixtures
