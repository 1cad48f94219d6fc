// Timers by id: the order they fire in, restarts and kills.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::wnd {

class TimerQueue {
 public:
  // The system's shortest period; a zero period would fire without end.
  static constexpr unsigned kMinPeriodMs = 10;

  // Starts id, or restarts it with the new period when it exists.
  void Set(unsigned id, unsigned periodMs, std::int64_t nowMs);
  void Kill(unsigned id);
  void Clear() { timers_.clear(); }
  bool Active(unsigned id) const;
  // Earliest due time; kNoDeadline without timers.
  std::int64_t NextDue() const;
  // Takes the timer that fires next if it is due at nowMs: the earliest due
  // time, and among equal due times the one set first. It is rescheduled a
  // period later; with catchUp false a timer that fell more than a period
  // behind is rescheduled from nowMs instead (one tick, not a burst, as the
  // system's timer messages coalesce).
  bool PopDue(std::int64_t nowMs, bool catchUp, unsigned* id, std::int64_t* dueMs);

 private:
  struct Timer {
    unsigned id;
    unsigned period;
    std::int64_t due;
    std::uint64_t order;  // when it was set; breaks ties of due time
  };
  std::vector<Timer> timers_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace plat::wnd
