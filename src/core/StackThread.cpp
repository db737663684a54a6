#include "core/StackThread.h"

#include <exception>
#include <system_error>

namespace pmc {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PMC_LARGE_FRAMES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PMC_LARGE_FRAMES 1
#endif

size_t countingStackBytes(int nbVars) {
    // 2 KB a variable leaves room for the larger frames of the projected
    // counter; the sanitizers' frames are several times larger. 1 MB for
    // everything else.
#ifdef PMC_LARGE_FRAMES
    const size_t perVariable = 16384;
#else
    const size_t perVariable = 2048;
#endif
    const size_t base = (size_t)1 << 20;
    return base + (nbVars > 0 ? (size_t)nbVars * perVariable : 0);
}

namespace {

// The stack size attr holds, when got (a pthread_getattr call's result) is
// 0; the attributes are released. 0 when unknown.
size_t stackBytesOf(int got, pthread_attr_t& attr) {
    size_t bytes = 0;
    if (got != 0) return 0;
    pthread_attr_getstacksize(&attr, &bytes);
    pthread_attr_destroy(&attr);
    return bytes;
}

// The stack a thread gets without asking (the stack limit, usually 8 MB).
size_t defaultStackBytes() {
    pthread_attr_t attr;
    return stackBytesOf(pthread_getattr_default_np(&attr), attr);
}

// The calling thread's whole stack.
size_t ownStackBytes() {
    pthread_attr_t attr;
    return stackBytesOf(pthread_getattr_np(pthread_self(), &attr), attr);
}

}  // namespace

StackThread::StackThread(size_t bytes, std::function<void()> f) : body(std::move(f)) {
    // A stack is reserved whole when the thread starts: no larger than
    // needed, so that small counts under an address space limit keep the
    // room they always had.
    if (bytes > defaultStackBytes()) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) == 0) {
            const size_t mb = (size_t)1 << 20;
            bool sized = pthread_attr_setstacksize(&attr, (bytes + mb - 1) / mb * mb) == 0;
            joinable = sized && pthread_create(&thread, &attr, start, this) == 0;
            pthread_attr_destroy(&attr);
        }
    }
    if (!joinable) {
        int err = pthread_create(&thread, nullptr, start, this);
        if (err != 0) throw std::system_error(err, std::generic_category(), "pthread_create");
        joinable = true;
    }
}

void* StackThread::start(void* self) {
    static_cast<StackThread*>(self)->body();
    return nullptr;
}

void StackThread::join() {
    if (!joinable) return;
    pthread_join(thread, nullptr);
    joinable = false;
}

void runOnStack(size_t bytes, const std::function<void()>& f) {
    if (bytes <= ownStackBytes()) {
        f();
        return;
    }
    std::exception_ptr failure;
    try {
        StackThread t(bytes, [&] {
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        t.join();
    } catch (const std::system_error&) {
        f();  // no thread at all: the calling thread's stack
        return;
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace pmc
