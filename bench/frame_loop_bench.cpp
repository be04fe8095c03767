// The game's real frame loop: real clock and pacing, the software device,
// presenting to an SDL window (under Xvfb in bench/run), through 20 seconds
// of a scripted play. Reports how evenly frames are paced and how long a
// frame's own work (update, drawing, present) takes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/services.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A recorded hand that sweeps the cursor in wide loops and brakes now and then.
void scriptPlay() {
  for (int f = 0; f < kRecordFrames; ++f) {
    double a = f * 0.05;
    playField.replay.recDx[f] = static_cast<int16_t>(std::lround(14.0 * std::cos(a)));
    playField.replay.recDy[f] = static_cast<int16_t>(std::lround(10.0 * std::sin(a * 1.3)));
    playField.replay.recButtons[f] = (f % 400) < 20 ? 1 : 0;
  }
  playField.replaying = 1;
  game.playSeed = 1234;
  frameTimer->setSeed(game.playSeed);
  game.state = NewPlay;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  platform::install(platform::realBackend());
  if (argc < 2) {
    std::fprintf(stderr, "usage: frame_loop_bench BUILD_DIR\n");
    return 2;
  }
  ServiceOptions options;
  options.folder = (std::filesystem::path(argv[1]) / "game").string();
  options.display.fullScreen = 0;
  options.silent = true;
  switch (startServices(options).failed) {
    case ServiceStep::None: break;
    case ServiceStep::Display:
      std::fprintf(stderr, "frame_loop_bench: no display or display device\n");
      return 1;
    case ServiceStep::Sound:
      std::fprintf(stderr, "frame_loop_bench: no sound device (try SDL_AUDIODRIVER=dummy)\n");
      return 1;
    default:
      std::fprintf(stderr, "frame_loop_bench: the services did not start\n");
      return 1;
  }
  platform::Window& window = platform::window();
  scriptPlay();

  // Paced: 20 seconds of frames as the game runs them.
  std::vector<double> intervals;
  frameTimer->restartPacing(60);
  auto last = Clock::now();
  for (int n = 0; n < 1201; ++n) {
    while (window.poll() != platform::WindowEvent::None) {
    }
    game.frame();
    auto now = Clock::now();
    if (n > 0) intervals.push_back(ms(now - last));
    last = now;
  }
  double mean = 0;
  for (double i : intervals) mean += i;
  mean /= intervals.size();
  int within = 0;
  for (double i : intervals) within += std::fabs(i - 1000.0 / 60.0) <= 2.0;

  // Unpaced: the same kind of frames with the wait taken out.
  scriptPlay();
  std::vector<double> work;
  for (int n = 0; n < 600; ++n) {
    game.targetFps = 1000000;
    auto start = Clock::now();
    game.frame();
    work.push_back(ms(Clock::now() - start));
  }
  musicPlayer.close();

  std::printf("BENCH frame loop: mean frame interval (1200 frames) | %.3f ms | goal: 16.667 +- 0.05 ms\n", mean);
  std::printf("BENCH frame loop: intervals within 2 ms of 16.667 | %.1f %% | goal: at least 99 %%\n",
              100.0 * within / intervals.size());
  std::printf("BENCH frame loop: frame work (update, draw, present), median | %.3f ms | goal: none set\n",
              percentile(work, 0.5));
  std::printf("BENCH frame loop: frame work, 99th percentile | %.3f ms | goal: below 16.667 ms\n",
              percentile(work, 0.99));
  return 0;
}
