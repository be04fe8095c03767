// The new-play set-up and the Playing handler of the game core.
#include "game/audio/music_player.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/gameplay/play_sound.h"
#include "game/input/input.h"
#include "game/records/ranking_table.h"
#include "game/scenes/result_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "platform/keyboard.h"

namespace {
constexpr int kStartTargets = 6;
constexpr int kTimeLimit = 7200;
constexpr int kItemInterval = 300;
constexpr int kLevelFrames = 1536;
}  // namespace

void Game::startNewPlay() {
  playField.reset(320, 240);
  // The old objects must go before the first createTarget, because this call deletes whatever is
  // registered.
  clearObjectRegistry();
  for (int i = 0; i < kStartTargets; ++i) {
    Target* t = createTarget();
    if (!t) break;
    const int x = frameTimer->nextRandom() % 628;
    const int y = frameTimer->nextRandom() % 400;
    t->init(x, y, 0);
  }
  // Beginner hints until the best score's lower word reaches 100000.
  hintTimer = rankingTable.scoreLow[0] < 100000u ? 255 : 0;
  setFade(255, 0, -16, 0, 0, 0);
  state = Playing;
  stateFrame = 0;
  playTime = 0;
  level = 1;
  targetFps = 60;
  measuredFps = 60;
}

void Game::updatePlay() {
  const bool f9 = platform::keyboard().query(platform::Key::F9) != 0;
  const bool windowActive = input != nullptr && input->windowActive != 0;
  // A replay ends once its 25200 recorded frames are used up, before update would run a frame
  // without input.
  if ((f9 && windowActive) || (playField.replaying && playField.frameIndex >= kRecordFrames)) {
    state = Title;
    musicPlayer.stop();
    musicPlayer.close();
    setFade(255, 0, 255, 0, 0, 0);
    return;
  }

  playField.update();
  // Target::update only moves a finished target out to x -10000. Erasing it here would upset the
  // walk, so removal waits for the end of the frame.
  for (GameObject* o : objectRegistry) {
    if (o->isTarget()) static_cast<Target*>(o)->update();
  }
  bounceTargets();
  ++stateFrame;
  // A hit winds playTime back by heat / 10 + 1 but leaves stateFrame alone, so hits lengthen the
  // play without delaying items or levels.
  ++playTime;

  if (stateFrame % kItemInterval == 0) {
    if (Target* item = createTarget()) {
      // y is drawn first here, unlike the new-play set-up.
      const int y = frameTimer->nextRandom() % 400;
      const int x = frameTimer->nextRandom() % 628;
      item->init(x, y, KIND_ITEM);
    }
  }
  if (stateFrame % kLevelFrames == 0) {
    ++level;
    // Play starts at level 1, so the stock first grows on reaching level 3, at frame 3072.
    if (level % 2 == 1) {
      ++playField.bigStock;
      playSound("data/bell02.wav");
    }
  }
  // Without hits this is the 7201st frame. Time up replaces an overheat result set earlier in the
  // same frame.
  if (playTime > kTimeLimit) {
    state = Result;
    resultScene.step = ResultTimeUp;
  }
  removeSentAwayObjects();
}
