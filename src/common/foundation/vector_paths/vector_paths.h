#pragma once
// Whether the decoders and the dump take their vector paths. The build
// targets generic x86-64: those paths are compiled for their instructions
// alone and taken only where the processor has them. Either path gives the
// same results.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GUNWALE_VECTOR_PATHS 1
// The instructions the vector paths use.
#define GUNWALE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,bmi,bmi2,popcnt")))
// Leading-zero counts and shifts by a count in any register.
#define GUNWALE_BIT_SCANS __attribute__((target("lzcnt,bmi2")))
// Around code built on intrinsics: GCC 12 takes the intrinsics' undefined
// start values for uninitialised ones.
#if defined(__clang__)
#define GUNWALE_INTRINSICS_BEGIN
#define GUNWALE_INTRINSICS_END
#else
#define GUNWALE_INTRINSICS_BEGIN                                 \
    _Pragma("GCC diagnostic push")                               \
    _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"") \
    _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")
#define GUNWALE_INTRINSICS_END _Pragma("GCC diagnostic pop")
#endif
#else
#define GUNWALE_VECTOR_PATHS 0
#endif

namespace vcdVectorPaths {

// The processor has the AVX-512 instructions GUNWALE_AVX512 names and the
// paths are not switched off.
bool on();
// The processor has SSSE3's byte shuffles and the paths are not switched
// off.
bool shuffles();
// The processor has LZCNT and BMI2 (GUNWALE_BIT_SCANS) and the paths are not
// switched off.
bool bitScans();

}  // namespace vcdVectorPaths
