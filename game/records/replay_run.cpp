#include "game/records/replay_run.h"

#include <algorithm>
#include <cstdio>

#include "game/gameplay/object_registry.h"
#include "game/scenes/result_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "platform/headless/clock.h"

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
// Upper bounds that end a run whose scenes never hand over.
constexpr int kMaxPlayFrames = kRecordFrames + 1;
constexpr int kMaxResultFrames = 2000;

const char* endName(int step) {
  switch (step) {
    case ResultBallLost: return "ball lost";
    case ResultOverheat: return "overheat";
    case ResultTimeUp: return "time up";
    default: return "recording end";
  }
}

void traceFrame(std::ostream& out) {
  char line[256];
  std::snprintf(line, sizeof line,
                "frame %d playTime %d score %u %u chain %d gauge %d ballX %a ballY %a "
                "objects %zu random %08x\n",
                playField.frameIndex - 1, game.playTime, playField.scoreHigh, playField.scoreLow,
                playField.chain, playField.gauge, playField.ballX, playField.ballY,
                objectRegistry.size(), static_cast<uint32_t>(frameTimer->randomState));
  out << line;
}
}  // namespace

ReplayRun::ReplayRun(int maxPlayFrames) : maxPlayFrames_(std::min(maxPlayFrames, kMaxPlayFrames)) {
  // The title's hand-over to a replayed play.
  playField.replaying = 1;
  game.playSeed = playField.replay.replaySeed;
  frameTimer->setSeed(game.playSeed);
  game.state = NewPlay;
}

bool ReplayRun::step(std::ostream* trace) {
  if (ended_) return false;
  ++framesRun_;
  const int before = game.state;
  const int32_t indexBefore = playField.frameIndex;
  platform::headlessClock().advance(kFrameMs);
  if (game.frame() != 0) {
    if (playing_) end_ = endName(0);
    ended_ = true;
    return true;
  }
  if (playing_) {
    if (before == Playing && trace && playField.frameIndex != indexBefore) traceFrame(*trace);
    if (game.state == Result) {
      end_ = endName(resultScene.step);
      // From here on as a live play: the result scene shows its ending.
      playField.replaying = 0;
      playing_ = false;
    } else if ((game.state != Playing && game.state != NewPlay) ||
               ++playFrames_ > maxPlayFrames_) {
      end_ = endName(0);
      ended_ = true;
    }
  } else if (resultScene.step == ResultGameOver || game.state != Result ||
             ++resultFrames_ > kMaxResultFrames) {
    // The live game saves in the next frame, the first of GAME OVER; a
    // bonus still running is paid while the ending draws the field.
    ended_ = true;
  }
  return true;
}
