// Marks for ThreadSanitizer where an object passes from one thread to another through a
// queue it cannot see: Qt's event queue locks with futexes of its own, so an event made
// by a worker and read by the window thread looks like a race to it. The sender marks
// the object handed over just before it is queued, the receiver marks it taken over
// before it first reads it. Both are nothing outside a ThreadSanitizer build.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VAFX_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VAFX_UNDER_TSAN 1
#endif
#endif

#ifdef VAFX_UNDER_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace vafx {

inline void HandOver(void* object)
{
#ifdef VAFX_UNDER_TSAN
    __tsan_release(object);
#else
    (void)object;
#endif
}

inline void TakeOver(void* object)
{
#ifdef VAFX_UNDER_TSAN
    __tsan_acquire(object);
#else
    (void)object;
#endif
}

}  // namespace vafx
