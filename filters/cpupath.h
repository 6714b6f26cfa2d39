#pragma once

#include <cstddef>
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

// Unaligned loads and stores of whole vectors.
template <typename V>
struct Unaligned {
    typedef V type __attribute__((aligned(1), may_alias));
};

template <typename V, typename T>
inline __attribute__((always_inline)) V Load(const T* p)
{
    return *reinterpret_cast<const typename Unaligned<V>::type*>(p);
}

template <typename V, typename T>
inline __attribute__((always_inline)) void Store(T* p, V v)
{
    *reinterpret_cast<typename Unaligned<V>::type*>(p) = v;
}

// Four floats widened to doubles. Written element by element, which the compiler turns
// into one conversion from memory (the vector conversion it splits in two).
inline __attribute__((always_inline)) d4 WidenLoad(const float* p)
{
    return d4{p[0], p[1], p[2], p[3]};
}

template <typename V, typename T>
inline __attribute__((always_inline)) V Splat(T x)
{
    V v;
    for (std::size_t k = 0; k < sizeof v / sizeof x; ++k)
        v[k] = x;
    return v;
}

// a * b + c rounded once. The builtin becomes the processor's fused operation in the
// AVX2 build, into which it is inlined; the plain build never calls it.
inline __attribute__((always_inline)) d4 FusedMultiplyAdd(d4 a, d4 b, d4 c)
{
    d4 r;
    for (int k = 0; k < 4; ++k)
        r[k] = __builtin_fma(a[k], b[k], c[k]);
    return r;
}

// a / b for b > 0, where y is 1 / b correctly rounded, without a division: the product
// a * y is within an ulp of the quotient, and one fused correction with the exact
// remainder a - b * q gives the correctly rounded quotient (Markstein's theorem), the bits
// a division gives. Where the product is infinite or NaN the remainder is NaN, and the
// quotient is the product itself. The dividend must not be -0 (the correction would turn
// the quotient into +0); the running sums that are divided never are. For the AVX2 build
// only.
inline __attribute__((always_inline)) d4 DivideFused(d4 a, d4 b, d4 y)
{
    const d4 q0 = a * y;
    const d4 r = FusedMultiplyAdd(-b, q0, a);
    const d4 q = FusedMultiplyAdd(r, y, q0);
    return r == r ? q : q0;
}

// The same for a finite dividend, whose remainder is never NaN.
inline __attribute__((always_inline)) d4 DivideFusedFinite(d4 a, d4 b, d4 y)
{
    const d4 q0 = a * y;
    return FusedMultiplyAdd(FusedMultiplyAdd(-b, q0, a), y, q0);
}
}  // namespace lanes

}  // namespace tracefx

// A kernel body written once as an always-inline function, compiled into a plain and an
// AVX2 function, of which Dispatch calls the one the library chose.
#define TRACEFX_ALWAYS_INLINE inline __attribute__((always_inline))
#define TRACEFX_AVX2 __attribute__((target("avx2,fma")))
// The same for a lambda inside such a body: were it called, vectors passed to it by value
// would cross between the two builds' conventions.
#define TRACEFX_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
