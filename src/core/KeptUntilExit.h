#pragma once
// The counters built for a run are never torn down: the process ends right
// after the report, the exit gives their memory back at once, and tearing
// down a cache of millions of entries would only delay it. Under a leak
// checker (the sanitizer builds) each such object is named as kept on
// purpose, so that the check still reports every real leak.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PMC_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(PMC_LEAK_CHECKED)
#define PMC_LEAK_CHECKED 1
#endif
#ifdef PMC_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace pmc {

// Returns object, which is to live until the process exits.
template <class T>
T* keptUntilExit(T* object) {
#ifdef PMC_LEAK_CHECKED
    __lsan_ignore_object(object);
#endif
    return object;
}

}  // namespace pmc
