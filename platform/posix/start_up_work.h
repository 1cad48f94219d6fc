// Work that would hold up the first frame without needing the window: read
// the font configuration, map the sound kit's libraries. It runs on one
// helper thread while the main thread brings up the display, which mostly
// waits on the display server. Jobs run one after another in the order
// given; whoever needs a job's result waits for that job alone.
#pragma once

#include <functional>
#include <memory>

namespace plat::posix {

class StartUpJob;

// Queues a job; null when no helper thread can be had (the caller then does
// the work itself when it needs it).
std::shared_ptr<StartUpJob> RunAtStartUp(std::function<void()> job);

// Returns once the job has run.
void WaitFor(const std::shared_ptr<StartUpJob>& job);

}  // namespace plat::posix
