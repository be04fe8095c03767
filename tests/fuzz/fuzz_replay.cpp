// A replay file of any content: Replay::load as the title's F1 runs it, then
// the replay checker plays the loaded block through the game's own code. The
// play must end, by the last recorded frame at the latest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/records/replay.h"
#include "game/records/replay_checker.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/services.h"
#include "platform/platform.h"

namespace {

// The services as the replay checker starts them, headless and silent, in a
// scratch folder that sees the built game's data.
void startServices() {
  platform::useHeadless();
  namespace fs = std::filesystem;
  const char* gameDir = std::getenv("VX_GAME_DIR");
  fs::path data = fs::path(gameDir ? gameDir : VX_FUZZ_GAME_DIR) / "data";
  FUZZ_CHECK(fs::exists(data / "font.dds"));
  const fs::path folder = fuzz::scratchFolder();
  fs::create_directory_symlink(data, folder / "data");

  ServiceOptions options;
  options.folder = folder.string();
  options.makeReplayFolder = true;
  options.display.fullScreen = 0;
  options.display.vsyncWait = 0;
  // The background grid makes no random draws, so the play runs the same
  // without it; it is most of the time of a frame under the sanitizers.
  options.display.noBackDraw = 1;
  options.silent = true;
  FUZZ_CHECK(startServices(options));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (startServices(), true);
  (void)started;
  fuzz::writeFile("replay/vx_00.rpy", data, size);
  // Each input on the block as the program starts with it, so a run
  // depends on its input alone.
  Replay::clear();
  FUZZ_CHECK(Replay::load(0) == 0);
  ReplayCheck check = checkReplay(Replay::toBytes(playField.replay), nullptr);
  FUZZ_CHECK(check.frames >= 0 && check.frames <= kRecordFrames);
  FUZZ_CHECK(check.end == "ball lost" || check.end == "overheat" || check.end == "time up" ||
             check.end == "recording end");
  FUZZ_CHECK(check.seed == playField.replay.replaySeed);
  return 0;
}
