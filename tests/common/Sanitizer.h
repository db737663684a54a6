#pragma once
// PMC_ASAN is defined when the tests are built with AddressSanitizer (gcc or
// clang), whose runtime reserves far more address space than any ulimit test
// allows.
#if defined(__SANITIZE_ADDRESS__)
#define PMC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PMC_ASAN 1
#endif
#endif
