// The frame wait alone, on the real clock: 600 waits of the game's frame
// timer at 60 frames a second with no other work, each compared with the
// schedule it waits for (the pacing base plus the frame's place in it).
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/shell/frame_timer.h"
#include "bench_services.h"
#include "platform/clock.h"

namespace {
double monotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
}  // namespace

int main() {
  bench::installRealPlatform();
  FrameTimer timer(nullptr);
  std::vector<double> off;
  timer.restartPacing(60);
  // The millisecond clock counts CLOCK_MONOTONIC's whole milliseconds.
  const double base = double(timer.baseTime);
  for (int n = 0; n < 600; ++n) {
    const double due = base + timer.nextFrameTime;
    timer.paceFrame(60);
    off.push_back(monotonicMs() - due);
  }
  int within = 0;
  for (double o : off) within += std::fabs(o) <= 0.5;
  std::vector<double> late(off);
  std::sort(late.begin(), late.end());
  std::printf("BENCH frame wait: waits ending within 0.5 ms of the schedule | %.1f %% | goal: at least 95 %%\n",
              100.0 * within / double(off.size()));
  std::printf("BENCH frame wait: median end against the schedule | %+.3f ms | goal: within 0.5 ms\n",
              late[late.size() / 2]);
  return 0;
}
