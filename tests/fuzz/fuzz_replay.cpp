// A short play of any input through the replay checker: the input is a seed
// and the mouse of the first frames (dx, dy, buttons, 16 bits each), which
// the rest of the recording repeats. Fuzzing runs only those frames, so
// over a thousand plays a second start, move and end; the regression set runs
// each kept input to its end, by the last recorded frame at the latest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/seeds.h"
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
#include "platform/headless/backend.h"
#include "platform/headless/display.h"
#include "platform/render_device.h"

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
  // Nobody looks at the picture, as in the checker.
  options.discardPixels = true;
  options.silent = true;
  FUZZ_CHECK(startServices(options));
}

uint32_t le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (startServices(), true);
  (void)started;
  // The block as the program starts with it, so a run depends on its input
  // alone. The headless display notes every present of a run; one process
  // runs millions here, so those notes go with each run.
  Replay::clear();
  platform::headlessDisplay().sources.clear();
  platform::headlessDisplay().destinations.clear();
  ReplayBlock& block = playField.replay;
  if (size >= 4) block.replaySeed = static_cast<int32_t>(le(data, 4));
  const size_t frames = size >= 4 ? std::min<size_t>((size - 4) / 6, fuzz::kReplayRunFrames) : 0;
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* p = data + 4 + 6 * f;
    block.recDx[f] = static_cast<int16_t>(le(p, 2));
    block.recDy[f] = static_cast<int16_t>(le(p + 2, 2));
    block.recButtons[f] = static_cast<uint16_t>(le(p + 4, 2));
  }
#ifdef VX_FUZZ_REGRESSION
  // Past the fuzzed frames only here, so only here filled.
  for (size_t f = frames; frames > 0 && f < static_cast<size_t>(kRecordFrames); ++f) {
    block.recDx[f] = block.recDx[f % frames];
    block.recDy[f] = block.recDy[f % frames];
    block.recButtons[f] = block.recButtons[f % frames];
  }
  const int playFrames = kRecordFrames + 1;
#else
  const int playFrames = static_cast<int>(fuzz::kReplayRunFrames);
#endif
  const int32_t seed = block.replaySeed;
  ReplayCheck check = checkLoadedReplay(nullptr, playFrames);
  // A capped run may pass its cap by the frame that ends it.
  const int mostFrames = playFrames > kRecordFrames ? kRecordFrames : playFrames + 1;
  FUZZ_CHECK(check.frames >= 0 && check.frames <= mostFrames);
  FUZZ_CHECK(check.end == "ball lost" || check.end == "overheat" || check.end == "time up" ||
             check.end == "recording end");
  FUZZ_CHECK(check.seed == seed);
  return 0;
}
