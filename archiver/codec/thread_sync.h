#pragma once
// The lock and condition variable of the archiver's threads. On Windows they are the system's
// slim reader/writer lock and condition variable: those of the C++ library (semaphores and events
// in the MinGW thread library) cost a call into the kernel, or into the Wine server, at every
// wait and every wake-up, which made the worker threads wait on each other more than they worked.
// Elsewhere they are the standard ones.

#include <mutex>

#ifndef _WIN32
#include <condition_variable>
#endif

namespace lzh {

#ifdef _WIN32

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock() noexcept;
  void unlock() noexcept;
  bool try_lock() noexcept;

 private:
  friend class CondVar;
  void* srw_ = nullptr;  // an SRWLOCK, which is one pointer, zero when free
};

class CondVar {
 public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;
  void notify_one() noexcept;
  void notify_all() noexcept;
  // lock holds the mutex on entry and on return, as with std::condition_variable.
  void wait(std::unique_lock<Mutex>& lock) noexcept;
  template <typename Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate done) {
    while (!done())
      wait(lock);
  }

 private:
  void* cv_ = nullptr;  // a CONDITION_VARIABLE, one pointer as well
};

#else

using Mutex = std::mutex;
using CondVar = std::condition_variable;

#endif

}  // namespace lzh
