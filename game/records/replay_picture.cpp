/*
 * Replays a recording from its first frame up to the one asked for, then writes the pixels the
 * device holds as a PNG. Once the headless backend is chosen, success and reported errors share
 * one exit, which shuts the services down and restores the sound setting.
 */
#include "game/records/replay_picture.h"

#include <filesystem>

#include "game/graphics/graphics.h"
#include "game/records/replay.h"
#include "game/records/replay_checker.h"
#include "game/records/replay_run.h"
#include "game/shell/services.h"
#include "platform/headless/backend.h"
#include "platform/headless/sound_device.h"
#include "platform/image_file.h"
#include "platform/render_device.h"

std::string writeReplayPicture(const std::vector<uint8_t>& file, const std::string& gameFolder,
                               int frame, const std::string& outPath) {
  if (frame < 1) return "the frame number starts at 1";
  // The services enter the game folder: the picture's path is the caller's.
  std::error_code failed;
  const std::filesystem::path out = std::filesystem::absolute(outPath, failed);
  if (failed) return "cannot name " + outPath + ": " + failed.message();

  platform::useHeadless();
  platform::HeadlessSoundDevice& sound = platform::headlessSoundDevice();
  const bool keptSamples = sound.keepSamples;
  sound.keepSamples = false;
  std::string error;
  if (startReplayServices(gameFolder, true, error)) {
    // ReplayRun's constructor takes the seed from playField.replay, so the recording must be in
    // place first.
    Replay::fromBytes(playField.replay, file.data(), file.size());
    ReplayRun run;
    // The count is tested before stepping, so frame 1 takes one step and the run stops on the
    // wanted picture.
    while (run.framesRun() < frame && run.step()) {
    }
    if (run.framesRun() < frame) {
      error = "the replay's run has " + std::to_string(run.framesRun()) + " frames, not " +
              std::to_string(frame);
    } else if (!platform::writePngFile(out.string(), graphics->device->pixels(),
                                       platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT)) {
      error = "cannot write the picture " + outPath;
    }
  }
  // Also reached after a failed start, which can leave some services up.
  shutdownServices();
  sound.keepSamples = keptSamples;
  return error;
}
