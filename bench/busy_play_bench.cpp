// A busy play as the player sees it: the long golden replay (a fever, over 30
// objects) in the real window at the given size through the given presenter,
// with the music playing, paced at 60 frames a second by the game's own wait.
// The replay is run ahead without a picture to where the field is crowded,
// then 20 seconds are played; the figure is the process's own processor time
// (every thread) over those 20 seconds, as a share of one core.
// Usage: busy_play_bench BUILD_DIR SOURCE_DIR WIDTH HEIGHT HARD_TL
#include <time.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/records/replay.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/render_device.h"
#include "platform/window.h"
#include "bench_services.h"

namespace {

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor seconds so far of this process's sound threads (SDL names its
// audio threads "SDLAudio..."): there the mixer runs, and with it the music's
// synthesis.
double soundThreadSeconds() {
  double ticks = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream commFile(task.path() / "comm");
    std::string comm;
    std::getline(commFile, comm);
    if (comm.rfind("SDLAudio", 0) != 0) continue;
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the name, which is in parentheses: utime and stime
    // are the 12th and 13th of them.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
      if (i == 12) utime = std::atof(field.c_str());
      if (i == 13) stime = std::atof(field.c_str());
    }
    ticks += utime + stime;
  }
  return ticks / double(sysconf(_SC_CLK_TCK));
}

// Where the field of the long replay is crowded (over 30 objects, a fever
// not far off) for the 1,200 frames that follow.
constexpr int kBusyFrom = 5400;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: busy_play_bench BUILD_DIR SOURCE_DIR WIDTH HEIGHT HARD_TL\n");
    return 2;
  }
  const std::string replayFile = std::string(argv[2]) + "/tests/fixtures/long-busy.rpy";
  auto bytes = platform::readFile(replayFile, 1 << 20);
  if (!bytes) {
    std::fprintf(stderr, "busy_play_bench: no %s\n", replayFile.c_str());
    return 1;
  }
  DisplaySettings settings;
  settings.fullScreen = 0;
  settings.width = std::atoi(argv[3]);
  settings.height = std::atoi(argv[4]);
  settings.hardTl = std::atoi(argv[5]);
  if (!bench::startRealGame((std::filesystem::path(argv[1]) / "game").string(), settings)) return 1;

  // The title's hand-over to a replayed play, music and all.
  musicPlayer.stop();
  musicPlayer.close();
  musicPlayer.open("data/Stage1.mid");
  musicPlayer.play();
  Replay::fromBytes(playField.replay, bytes->data(), bytes->size());
  playField.replaying = 1;
  game.playSeed = playField.replay.replaySeed;
  frameTimer->setSeed(game.playSeed);
  game.state = NewPlay;

  graphics->device->setDiscardPixels(true);
  while (game.state == NewPlay || (game.state == Playing && playField.frameIndex < kBusyFrom)) {
    game.targetFps = 1000000;  // no wait while running ahead
    while (platform::window().poll() != platform::WindowEvent::None) {
    }
    game.frame();
  }
  graphics->device->setDiscardPixels(false);
  if (game.state != Playing) {
    std::fprintf(stderr, "busy_play_bench: the replay ended before frame %d\n", kBusyFrom);
    return 1;
  }
  size_t most = 0;
  game.targetFps = 60;
  frameTimer->restartPacing(60);
  const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double sound0 = soundThreadSeconds();
  int frames = 0;
  while (seconds(CLOCK_MONOTONIC) - wall0 < 20.0 && game.state == Playing) {
    while (platform::window().poll() != platform::WindowEvent::None) {
    }
    game.frame();
    ++frames;
    if (objectRegistry.size() > most) most = objectRegistry.size();
  }
  const double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  const double sound = soundThreadSeconds() - sound0;
  musicPlayer.stop();
  musicPlayer.close();
  std::fprintf(stderr, "busy_play_bench: %d frames in %.2f s, up to %zu objects\n", frames, wall,
               most);
  const bool large = settings.width > 640;
  std::printf("BENCH busy play %dx%d, %s: share of a core | %.1f %% | goal: at most %s\n",
              settings.width, settings.height,
              settings.hardTl == 2 ? "software presenter (HARD_TL=2)" : "default renderer (HARD_TL=0)",
              100.0 * cpu / wall, large ? "15 % (0.25x today's)" : "10 % (0.25x today's)");
  // The part of that figure spent mixing sound, the music's synthesis above
  // all, which no change to the drawing moves.
  std::printf("BENCH busy play %dx%d, %s: of which the sound thread | %.1f %% | goal: none (part of the share above)\n",
              settings.width, settings.height, settings.hardTl == 2 ? "software presenter" : "default renderer",
              100.0 * sound / wall);
  bench::stopServices();
  return 0;
}
