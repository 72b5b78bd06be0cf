// The platform's critical section: a recursive lock owned by one thread at a
// time. Constant-initialised, so a lock defined at namespace scope is usable
// before any constructor runs and needs no teardown ordering at process end.
#pragma once

#include <atomic>
#include <mutex>

struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
    // The owning thread (its tag, below) and how often it entered, so that
    // code can check that a caller holds the lock it promised to hold.
    std::atomic<const void*> owner{nullptr};
    unsigned recursion = 0;  // only touched by the owner
};

namespace psui::platform::threads {

// A value unique to each live thread: the address of a thread-local byte.
inline const void* ThisThreadTag() {
    static thread_local char tag;
    return &tag;
}

}  // namespace psui::platform::threads

// The platform creates and deletes critical sections explicitly; ours need no
// work for either, but callers keep the calls so lifetimes read the same.
inline void InitializeCriticalSection(CRITICAL_SECTION*) {}
inline void DeleteCriticalSection(CRITICAL_SECTION*) {}
inline void EnterCriticalSection(CRITICAL_SECTION* cs) {
    cs->mutex.lock();
    if (cs->recursion++ == 0) cs->owner.store(psui::platform::threads::ThisThreadTag(), std::memory_order_relaxed);
}
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    if (--cs->recursion == 0) cs->owner.store(nullptr, std::memory_order_relaxed);
    cs->mutex.unlock();
}

namespace psui::platform::threads {

// TRUE when the calling thread holds cs; for debug checks of stated preconditions.
inline bool HeldByThisThread(const CRITICAL_SECTION* cs) {
    return cs->owner.load(std::memory_order_relaxed) == ThisThreadTag();
}

// Holds a critical section for the lifetime of a scope.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
    ~CriticalSectionLock() { LeaveCriticalSection(cs_); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION* cs_;
};

}  // namespace psui::platform::threads
