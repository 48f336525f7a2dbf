/*
 * Implements the Windows lock and condition variable by letting the system calls work directly on
 * each object's one pointer member, so nothing is allocated or released.
 */
#include "archiver/codec/thread_sync.h"

#include <windows.h>

namespace lzh {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "both fit the pointer that holds them");

namespace {

// Takes the slot by reference because the member's address is the lock's identity; a copy would be
// another lock.
PSRWLOCK Srw(void*& slot) {
  return reinterpret_cast<PSRWLOCK>(&slot);
}

PCONDITION_VARIABLE Cv(void*& slot) {
  return reinterpret_cast<PCONDITION_VARIABLE>(&slot);
}

}  // namespace

// Not recursive: a thread locking twice deadlocks.
void Mutex::lock() noexcept {
  AcquireSRWLockExclusive(Srw(srw_));
}

void Mutex::unlock() noexcept {
  ReleaseSRWLockExclusive(Srw(srw_));
}

bool Mutex::try_lock() noexcept {
  return TryAcquireSRWLockExclusive(Srw(srw_)) != 0;
}

void CondVar::notify_one() noexcept {
  WakeConditionVariable(Cv(cv_));
}

void CondVar::notify_all() noexcept {
  WakeAllConditionVariable(Cv(cv_));
}

// The final 0 means the lock is held exclusively, matching lock().
void CondVar::wait(std::unique_lock<Mutex>& lock) noexcept {
  // With INFINITE it returns only when woken (or spuriously): callers loop on their condition.
  SleepConditionVariableSRW(Cv(cv_), Srw(lock.mutex()->srw_), INFINITE, 0);
}

}  // namespace lzh
