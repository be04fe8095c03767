// Drawing the frames of a long scripted play, a full fever included, with
// the software display device on one core: median and worst milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/services.h"
#include "platform/headless/backend.h"
#include "platform/headless/mouse.h"
#include "platform/platform.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: play_frames_bench BUILD_DIR\n");
    return 2;
  }
  platform::useHeadless();
  ServiceOptions options;
  options.folder = (std::filesystem::path(argv[1]) / "game").string();
  options.display.fullScreen = 0;
  options.display.vsyncWait = 0;
  try {
    if (startServices(options).failed == ServiceStep::Display) {
      std::fprintf(stderr, "no display device\n");
      return 1;
    }
  } catch (const platform::ProcessExit&) {
    std::fprintf(stderr, "start-up failed (game data built?)\n");
    return 1;
  }

  // A play starts from the title, which has been on the screen for a while
  // by then (the player has to click): a frame presented, and a little time.
  {
    graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF000000);
    const Rect whole{0, 0, 640, 480};
    graphics->present(whole, whole);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  frameTimer->setSeed(4242);
  std::vector<double> ms;
  // Plays follow each other until 6000 frames are drawn; each gets a full
  // fever 300 frames in, whatever it has reached by then.
  int playFrame = 0;
  for (int n = 0; n < 6000; ++n, ++playFrame) {
    if (game.state != Playing) {
      game.startNewPlay();
      playFrame = 0;
    }
    const int phase = n % 120;
    platform::headlessMouse().push(phase == 0 ? 600 : phase == 60 ? -600 : 0,
                                   phase == 30 ? 300 : phase == 90 ? -300 : 0, 0);
    input->update();
    if (playFrame == 300) {
      playField.gauge = 640;
      playField.feverTimer = 640;
    }
    game.updatePlay();
    const auto start = std::chrono::steady_clock::now();
    game.drawPlay();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  // The music is closed before the platform's statics go, as at a normal end.
  musicPlayer.stop();
  musicPlayer.close();
  if (ms.empty()) {
    std::fprintf(stderr, "no play frame was drawn\n");
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("BENCH play frame drawing, median of %zu frames | %.3f ms | goal: below 8 ms\n",
              ms.size(), ms[ms.size() / 2]);
  std::printf("BENCH play frame drawing, worst | %.3f ms | goal: below 16 ms\n", ms.back());
  return 0;
}
