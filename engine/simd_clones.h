#pragma once

// Marks a function to be built twice, for AVX2 and for the baseline, the copy picked when the
// program loads on the processor at hand. ThreadSanitizer builds get the baseline only: the
// picking runs while the program's libraries are being linked in, before the sanitizer's runtime
// is set up, and the instrumented picker crashes there.
#if defined(__SANITIZE_THREAD__)
#define VELLUMINE_AVX2_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELLUMINE_AVX2_CLONES
#endif
#endif
#ifndef VELLUMINE_AVX2_CLONES
#define VELLUMINE_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
