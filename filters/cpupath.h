#pragma once

#include <cstring>

// The lane helpers below are always inlined, so no vector crosses a call and the ABI
// note about passing AVX vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// The filters' inner loops are built twice: for plain x86-64 and for AVX2 with FMA. The
// library chooses AVX2 once, when it is loaded, on a processor (and system) that runs it;
// both builds give the same bits, which the tests check by switching between them.
namespace tracefx {

enum class CpuPath { Plain, Avx2 };

// The build the inner loops use now.
CpuPath ActiveCpuPath();
// Switches the inner loops to `path`; false, and no change, when this processor cannot
// run it. For tests and benchmarks.
bool SetCpuPath(CpuPath path);
// Whether this processor and system run the AVX2 build.
bool CpuHasAvx2();

extern bool g_useAvx2;
inline bool UseAvx2()
{
    return g_useAvx2;
}

// Fixed vectors of 32 bytes. On plain x86-64 the compiler splits them into two SSE2
// registers, in the AVX2 build they fill one; every lane computes as the scalar would.
namespace lanes {
typedef float f8 __attribute__((vector_size(32)));
typedef int i8 __attribute__((vector_size(32)));
typedef double d4 __attribute__((vector_size(32)));
typedef long long l4 __attribute__((vector_size(32)));
typedef float f4 __attribute__((vector_size(16)));
typedef int i4 __attribute__((vector_size(16)));

template <typename V, typename T>
inline __attribute__((always_inline)) V Load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
inline __attribute__((always_inline)) void Store(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}
}  // namespace lanes

}  // namespace tracefx

// A kernel body written once as an always-inline function, compiled into a plain and an
// AVX2 function, of which Dispatch calls the one the library chose.
#define TRACEFX_ALWAYS_INLINE inline __attribute__((always_inline))
#define TRACEFX_AVX2 __attribute__((target("avx2,fma")))
