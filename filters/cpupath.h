#pragma once

#include <cstddef>
#include <cstring>

// The lane helpers below are always inlined, so no vector crosses a call and the ABI
// note about passing AVX vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// The filters' inner loops are built twice: for plain x86-64 and for AVX2 with FMA. The
// library chooses AVX2 once, when it is loaded, on a processor (and system) that runs it;
// both builds give the same bits, which the tests check by switching between them. The
// triangular FIR, bound by its arithmetic, has a third build for AVX-512, chosen the same
// way, as have the transposes that feed the FIR filters and AGC, the sums of the delete mean
// trace filter and the average; on that path every other loop runs its AVX2 build.
namespace tracefx {

enum class CpuPath { Plain, Avx2, Avx512 };

// The build the inner loops use now.
CpuPath ActiveCpuPath();
// Switches the inner loops to `path`; false, and no change, when this processor cannot
// run it. For tests and benchmarks.
bool SetCpuPath(CpuPath path);
// Whether this processor and system run the AVX2 build.
bool CpuHasAvx2();
// Whether they run the AVX-512 build.
bool CpuHasAvx512();

extern bool g_useAvx2;
inline bool UseAvx2()
{
    return g_useAvx2;
}

extern bool g_useAvx512;
inline bool UseAvx512()
{
    return g_useAvx512;
}

// Fixed vectors of 32 bytes. On plain x86-64 the compiler splits them into two SSE2
// registers, in the AVX2 build they fill one; every lane computes as the scalar would.
namespace lanes {
typedef float f8 __attribute__((vector_size(32)));
typedef int i8 __attribute__((vector_size(32)));
typedef double d4 __attribute__((vector_size(32)));
typedef double d8 __attribute__((vector_size(64)));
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

// Four (or, in d8, eight) floats widened to doubles. Written element by element, which
// the compiler turns into one conversion from memory (the vector conversion it splits in
// two).
template <typename D = d4>
inline __attribute__((always_inline)) D WidenLoad(const float* p)
{
    if constexpr (sizeof(D) == sizeof(d8))
        return D{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
    else
        return D{p[0], p[1], p[2], p[3]};
}

// The doubles rounded to floats and stored.
template <typename D>
inline __attribute__((always_inline)) void NarrowStore(float* p, D v)
{
    if constexpr (sizeof(D) == sizeof(d8))
        Store(p, __builtin_convertvector(v, f8));
    else
        Store(p, __builtin_convertvector(v, f4));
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
template <typename D>
inline __attribute__((always_inline)) D FusedMultiplyAdd(D a, D b, D c)
{
    D r;
    for (std::size_t k = 0; k < sizeof r / sizeof r[0]; ++k)
        r[k] = __builtin_fma(a[k], b[k], c[k]);
    return r;
}

// a / b for b > 0, where y is 1 / b correctly rounded, without a division: the product
// a * y is within an ulp of the quotient, and one fused correction with the exact
// remainder a - b * q gives the correctly rounded quotient (Markstein's theorem), the bits
// a division gives. Where the product is infinite or NaN the remainder is NaN, and the
// quotient is the product itself. The dividend must not be -0 (the correction would turn
// the quotient into +0); the running sums that are divided never are. For the AVX2 build
// and AVX-512 builds only.
template <typename D>
inline __attribute__((always_inline)) D DivideFused(D a, D b, D y)
{
    const D q0 = a * y;
    const D r = FusedMultiplyAdd(-b, q0, a);
    const D q = FusedMultiplyAdd(r, y, q0);
    return r == r ? q : q0;
}

// The same for a finite dividend, whose remainder is never NaN.
template <typename D>
inline __attribute__((always_inline)) D DivideFusedFinite(D a, D b, D y)
{
    const D q0 = a * y;
    return FusedMultiplyAdd(FusedMultiplyAdd(-b, q0, a), y, q0);
}

// a / b for a whole number b, 1 <= b < 2^40, in two operations: y = 1 / b and lo = 1 / b - y,
// each correctly rounded, and a finite dividend, not -0, of magnitude above 2^-900 (or 0).
// The fused a * y + (a * lo rounded) rounds a value within 2^-105 of the quotient,
// relatively. A quotient that is no double lies further than that from every midpoint
// between doubles: with a = A 2^e, A a whole number below 2^53, and A / b in
// [2^(E-1), 2^E), its distance to a midpoint (2k + 1) 2^(E-54) is
// |A 2^(54-E) - b (2k + 1)| / (b 2^(54-E)), whose numerator is a whole number and not 0,
// so at least 2^-54 / b relatively. A quotient that is a double is the nearest one to the
// value. Either way the operation gives the bits of a division.
template <typename D>
inline __attribute__((always_inline)) D DivideWhole(D a, D y, D lo)
{
    return FusedMultiplyAdd(a, y, a * lo);
}
}  // namespace lanes

}  // namespace tracefx

// A kernel body written once as an always-inline function, compiled into a plain and an
// AVX2 function, of which Dispatch calls the one the library chose.
#define TRACEFX_ALWAYS_INLINE inline __attribute__((always_inline))
#define TRACEFX_AVX2 __attribute__((target("avx2,fma")))
#define TRACEFX_AVX512 __attribute__((target("avx2,fma,avx512f,avx512vl,avx512dq,avx512bw")))
// The same for a lambda inside such a body: were it called, vectors passed to it by value
// would cross between the two builds' conventions.
#define TRACEFX_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
