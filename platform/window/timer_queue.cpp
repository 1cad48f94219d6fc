#include "platform/window/timer_queue.h"

#include <algorithm>

#include "platform/window/window_internal.h"

namespace plat::wnd {

void TimerQueue::Set(unsigned id, unsigned periodMs, std::int64_t nowMs) {
  const unsigned period = std::max(periodMs, kMinPeriodMs);
  for (Timer& t : timers_) {
    if (t.id == id) {
      t.period = period;
      t.due = nowMs + period;
      t.order = nextOrder_++;
      return;
    }
  }
  timers_.push_back(Timer{id, period, nowMs + period, nextOrder_++});
}

void TimerQueue::Kill(unsigned id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool TimerQueue::Active(unsigned id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

std::int64_t TimerQueue::NextDue() const {
  std::int64_t due = kNoDeadline;
  for (const Timer& t : timers_) due = std::min(due, t.due);
  return due;
}

bool TimerQueue::PopDue(std::int64_t nowMs, bool catchUp, unsigned* id, std::int64_t* dueMs) {
  Timer* next = nullptr;
  for (Timer& t : timers_) {
    if (t.due > nowMs) continue;
    if (!next || t.due < next->due || (t.due == next->due && t.order < next->order)) next = &t;
  }
  if (!next) return false;
  *id = next->id;
  *dueMs = next->due;
  next->due += next->period;
  if (!catchUp && next->due <= nowMs) next->due = nowMs + next->period;
  return true;
}

}  // namespace plat::wnd
