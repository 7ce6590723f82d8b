/*
 * Provides one replaceable clock for the whole process. By default this is a host clock built on
 * steady_clock and on the real-time clock for local time. CondVar waits, TimeGetTime, Sleep and
 * GetLocalTime all go through CurrentClock, so an installed clock governs every one of them.
 * Passing null to InstallClock puts the host clock back. Wait returns true on any wake-up after
 * which the caller should check its condition again, and false only once the deadline has passed.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "platform/wait_keeper.h"

namespace platform {
namespace {

class HostClock final : public Clock {
 public:
  // Milliseconds since steady_clock's epoch. This is monotonic, not wall time, and is the scale
  // that every deadline_ms uses.
  uint64_t NowMs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  // Keeps only the low 32 bits, so the value wraps every 2^32 ms, about 49.7 days.
  uint32_t Tick() override { return static_cast<uint32_t>(NowMs()); }
  LocalTime Local() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime t;
    // tm counts years from 1900 and months from 0; both are shifted to calendar numbers here.
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    // The milliseconds come from the same reading as the seconds passed to localtime_r, so the two
    // parts agree.
    t.milliseconds = static_cast<int>(now.tv_nsec / 1'000'000);
    t.day_of_week = parts.tm_wday;
    return t;
  }
  bool IsVirtual() const override { return false; }
  bool Wait(CondVar& cv, std::unique_lock<std::mutex>& lock, std::optional<uint64_t> deadline_ms) override {
    if (WaitsInSlices()) {
      // The main thread keeps the windows alive between slices. The end of a slice is a
      // spurious wake-up: the caller looks at its condition and waits again, for what is left.
      const uint64_t slice_end = NowMs() + kWaitSliceMs;
      // Slicing only matters when the wait would outlast one slice; a nearer deadline falls
      // through to the plain timed wait below.
      if (!deadline_ms || *deadline_ms > slice_end) {
        if (cv.native().wait_until(lock, TimePoint(slice_end)) == std::cv_status::no_timeout) return true;
        // The mutex is released while the windows are serviced, so other threads can take it, and
        // is taken back because the caller expects to hold it.
        lock.unlock();
        KeepWindowsAlive();
        lock.lock();
        return true;
      }
    }
    if (!deadline_ms) {
      cv.native().wait(lock);
      return true;
    }
    // A timeout that fires before NowMs reaches the deadline still counts as a wake-up (true), so
    // only a deadline actually reached gives false.
    return cv.native().wait_until(lock, TimePoint(*deadline_ms)) == std::cv_status::no_timeout ||
           NowMs() < *deadline_ms;
  }
  void NotifyAll(CondVar& cv) override { cv.native().notify_all(); }
  void ThreadCreated() override {}
  void ThreadExited() override {}

 private:
  // Turns a NowMs value back into a time point; this is valid because both count from
  // steady_clock's epoch.
  static std::chrono::steady_clock::time_point TimePoint(uint64_t ms) {
    return std::chrono::steady_clock::time_point{std::chrono::milliseconds(ms)};
  }
};

// Never destroyed: a detached thread (a worker that frees itself) may still leave the clock while
// the process ends, and destroying the clock under it would be a race.
union HostClockHolder {
  HostClock clock;
  constexpr HostClockHolder() : clock() {}
  // The empty union destructor never runs ~HostClock, and the constexpr constructor with constinit
  // sets the clock up before any dynamic initialization.
  ~HostClockHolder() {}
};
constinit HostClockHolder g_host_clock;
std::atomic<Clock*> g_clock{&g_host_clock.clock};

}  // namespace

Clock& RealClock() { return g_host_clock.clock; }

// The acquire pairs with the release in InstallClock, so a newly installed clock is seen fully
// constructed.
Clock& CurrentClock() { return *g_clock.load(std::memory_order_acquire); }

void InstallClock(Clock* clock) { g_clock.store(clock ? clock : &g_host_clock.clock, std::memory_order_release); }

void CondVar::Wait(std::unique_lock<std::mutex>& lock) { CurrentClock().Wait(*this, lock, std::nullopt); }

bool CondVar::WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t deadline_ms) {
  return CurrentClock().Wait(*this, lock, deadline_ms);
}

bool CondVar::WaitFor(std::unique_lock<std::mutex>& lock, uint64_t timeout_ms) {
  // The timeout becomes an absolute deadline on the current clock's scale.
  return WaitUntil(lock, CurrentClock().NowMs() + timeout_ms);
}

void CondVar::NotifyAll() { CurrentClock().NotifyAll(*this); }

uint32_t TimeGetTime() { return CurrentClock().Tick(); }

// Waits on a private CondVar that no one notifies. The loop rides out spurious and slice wake-ups
// until WaitUntil returns false at the deadline.
void Sleep(uint32_t ms) {
  std::mutex mutex;
  CondVar sleeping("Sleep");
  std::unique_lock<std::mutex> lock(mutex);
  const uint64_t deadline = CurrentClock().NowMs() + ms;
  while (sleeping.WaitUntil(lock, deadline)) {
  }
}

LocalTime GetLocalTime() { return CurrentClock().Local(); }

}  // namespace platform
