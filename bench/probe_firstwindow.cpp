// The first window of a profile in a fresh process, as when a project has just been
// opened: the filter list read from its file, then (timed) the profile opened, its first
// window read through the list and painted. Prints the milliseconds and the resident
// memory of the whole process afterwards, in bytes. Started by the benchmark
// BM_FirstWindow_1GiB, once for every iteration.
//
//     probe_firstwindow <profile base path> <filter definition file>

#include "viewscene.h"

#include "model/filterlist.h"
#include "residentmemory.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3 || !g_filterList.Load(argv[2]))
        return 2;
    const auto t0 = std::chrono::steady_clock::now();
    benchfiles::ViewScene scene(argv[1], true);
    if (!scene.loaded || !scene.windows.LoadTraceWindow())
        return 3;
    scene.renderer.ComputePixels(scene.state, scene.windows);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.6f %ld\n", ms, ResidentBytes());
    return 0;
}
