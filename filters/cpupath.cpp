#include "cpupath.h"

namespace tracefx {
namespace {

bool DetectAvx2()
{
    __builtin_cpu_init();
    // The builtins also check that the system saves the AVX registers.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

const bool kHasAvx2 = DetectAvx2();

}  // namespace

bool g_useAvx2 = DetectAvx2();

CpuPath ActiveCpuPath()
{
    return g_useAvx2 ? CpuPath::Avx2 : CpuPath::Plain;
}

bool SetCpuPath(CpuPath path)
{
    if (path == CpuPath::Avx2 && !kHasAvx2)
        return false;
    g_useAvx2 = path == CpuPath::Avx2;
    return true;
}

bool CpuHasAvx2()
{
    return kHasAvx2;
}

}  // namespace tracefx
