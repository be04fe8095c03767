// Runs a piece of work in a child process of its own, so that what it does
// to the program's state, its memory and its time stay bounded: the child
// ends with the work, and is killed when its time is up.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

struct IsolatedOutcome {
  bool finished = false;  // the work returned and its text arrived whole
  bool timedOut = false;  // killed at the time limit
  std::string output;     // what the work returned, at most maxOutput bytes
};

IsolatedOutcome runIsolated(const std::function<std::string()>& work, int timeLimitMs,
                            size_t maxOutput);

}  // namespace platform
