#include "cpupath.h"

namespace tracefx {
namespace {

bool DetectAvx2()
{
    __builtin_cpu_init();
    // The builtins also check that the system saves the AVX registers.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool DetectAvx512()
{
    __builtin_cpu_init();
    // As above, for the AVX-512 registers and masks.
    return DetectAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
}

const bool kHasAvx2 = DetectAvx2();
const bool kHasAvx512 = DetectAvx512();

}  // namespace

bool g_useAvx2 = DetectAvx2();
bool g_useAvx512 = DetectAvx512();

CpuPath ActiveCpuPath()
{
    if (g_useAvx512)
        return CpuPath::Avx512;
    return g_useAvx2 ? CpuPath::Avx2 : CpuPath::Plain;
}

bool SetCpuPath(CpuPath path)
{
    if ((path == CpuPath::Avx2 && !kHasAvx2) || (path == CpuPath::Avx512 && !kHasAvx512))
        return false;
    g_useAvx2 = path != CpuPath::Plain;
    g_useAvx512 = path == CpuPath::Avx512;
    return true;
}

bool CpuHasAvx2()
{
    return kHasAvx2;
}

bool CpuHasAvx512()
{
    return kHasAvx512;
}

}  // namespace tracefx
