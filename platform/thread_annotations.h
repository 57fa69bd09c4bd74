#pragma once

// Clang's thread-safety analysis (-Wthread-safety): which mutex guards which
// state, and which functions need it held, checked by the compiler. Empty
// for other compilers.
#if defined(__clang__)
#define VELSTRO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VELSTRO_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) VELSTRO_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY VELSTRO_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) VELSTRO_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) VELSTRO_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) VELSTRO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VELSTRO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VELSTRO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) VELSTRO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS VELSTRO_THREAD_ANNOTATION(no_thread_safety_analysis)
