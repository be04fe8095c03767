// The replay viewer's program, run by its web page: it loads a replay into
// the game, runs it one frame at a time (drawn or not) and answers what the
// page shows beside the picture. The page writes the game's data into
// /game/data before the first start; the picture and the sounds reach it
// through the backend.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/records/replay.h"
#include "game/records/replay_checker.h"
#include "game/records/replay_run.h"
#include "game/shell/services.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/render_device.h"

namespace {

std::unique_ptr<ReplayRun> run;
bool servicesUp = false;
std::string message;
std::string text;  // the last text handed to the page

void stopServices() {
  run.reset();
  if (servicesUp) shutdownServices();
  servicesUp = false;
}

}  // namespace

extern "C" {

// Starts the replay of size bytes at data from its first frame (again);
// 0 when it runs, else vxViewerError() says why.
int vxViewerStart(const uint8_t* data, int size) {
  stopServices();
  if (!data || size != int(kReplayFileSize)) {
    message = "this is not a replay: " + std::to_string(size) + " bytes, a replay has " +
              std::to_string(kReplayFileSize);
    return 1;
  }
  platform::install(platform::realBackend());
  // A start that stops halfway leaves its services for shutdownServices.
  servicesUp = true;
  try {
    if (!startReplayServices("/game", true, message, true)) {
      stopServices();
      return 2;
    }
    Replay::fromBytes(playField.replay, data, size_t(size));
    run = std::make_unique<ReplayRun>();
  } catch (const platform::ProcessExit&) {
    message = "the game data could not be loaded";
    stopServices();
    return 2;
  }
  return 0;
}

const char* vxViewerError() { return message.c_str(); }

// Runs the next frame, its picture drawn when draw is not 0; 0 once the run
// has ended.
int vxViewerStep(int draw) {
  if (!run) return 0;
  graphics->device->setDiscardPixels(draw == 0);
  return run->step() ? 1 : 0;
}

int vxViewerFrame() { return run ? run->framesRun() : 0; }
int vxViewerEnded() { return run ? run->ended() : 1; }
int vxViewerChain() { return playField.chain; }
int vxViewerBestFeverChain() { return playField.bestFeverChain; }

const char* vxViewerScore() {
  char s[32];
  if (playField.scoreHigh == 0) std::snprintf(s, sizeof s, "%u", playField.scoreLow);
  else std::snprintf(s, sizeof s, "%u%09u", playField.scoreHigh, playField.scoreLow);
  text = s;
  return text.c_str();
}

// The run's summary so far, the lines vx-replay prints for the whole run.
const char* vxViewerSummary() {
  if (!run) return "";
  text = formatReplayCheck(replayRunCheck(*run), false);
  return text.c_str();
}

}  // extern "C"
