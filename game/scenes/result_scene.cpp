// The scene after a play: how it ended, GAME OVER, the save, the ranking
// with the new row, and the white fade back to the title.
#include "game/scenes/result_scene.h"

#include <cstring>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/arith.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/input/input.h"
#include "game/records/replay.h"
#include "game/scenes/ranking_screen.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "platform/keyboard.h"

namespace {

uint8_t resultEntered = 0;
uint8_t gameOverEntered = 0;
int32_t gameOverTimer = 0;
// The left button must be seen released before it counts: a button held
// from the play does not skip the message.
uint8_t gameOverLatch = 1;
uint8_t rankingLatch2 = 1;
int32_t leaveCounter = 0;
int32_t ballLostFrames = 0, ballLostTrail = 0;
int32_t timeUpFrames = 0, timeUpTrail = 0;
int32_t overheatFrames = 0;

constexpr Rect kTargetBody{0, 0, 32, 32};
constexpr Rect kGlowSpot{0, 0, 64, 64};

bool leftDown() { return input->query(MOUSE_LEFT) != 0; }

// Ball lost and time up: a sound, then the trail runs out over 61 frames.
void runOutTrail(int32_t& frames, int32_t& trail, const char* sound) {
  if (frames == 0) {
    soundSystem->play(sound);
    trail = playField.speed;
  } else if (trail > 0) {
    playField.speed = trail;
    --trail;
  }
  ++frames;
  if (frames > 60) {
    frames = 0;
    resultScene.step = ResultGameOver;
  }
}

void runOverheat() {
  int32_t& f = overheatFrames;
  if (f == 0) {
    game.setFade(0, 255, 1, 255, 255, 255);
    resultScene.effectFrames = 0;
    soundSystem->play("data/bom18.wav");
  }
  if (f >= 1 && f <= 255 && f % 5 == 0) game.shake = 6 + frameTimer->nextRandom() % 25;
  if (f == 256) {
    game.setFade(255, 0, -32, 255, 255, 255);
    // Hides every target once the white clears.
    for (GameObject* object : objectRegistry) {
      if (!object->isTarget()) continue;
      Target* target = static_cast<Target*>(object);
      if (target->heat >= 0) {
        target->appearTimer = 100;
        target->heat = 0;
      }
    }
  }
  ++f;
  ++resultScene.effectFrames;
  if (f > 264) {
    f = 0;
    resultScene.step = ResultGameOver;
  }
}

void runGameOver() {
  if (!gameOverEntered) {
    const SaveOutcome saved = saveRecords();
    resultScene.newRow = saved.row;
    resultScene.rankingUnsaved = saved.rankingUnsaved ? 1 : 0;
    resultScene.lastPlayUnsaved = saved.lastPlayUnsaved ? 1 : 0;
    resultScene.bestPlayUnsaved = saved.bestPlayUnsaved ? 1 : 0;
    gameOverEntered = 1;
    gameOverTimer = 0;
  }
  if (gameOverLatch && !leftDown()) gameOverLatch = 0;
  if (gameOverTimer != 0) --gameOverTimer;
  if (gameOverTimer == 0 && !gameOverLatch && leftDown()) {
    gameOverTimer = 64;
    game.setFade(0, 64, 1, 0, 0, 0);
  }
  if (gameOverTimer == 1) {
    resultScene.step = ResultRanking;
    gameOverEntered = 0;
    gameOverLatch = 1;
  }
}

void runRanking() {
  if (rankingLatch2 && !leftDown()) rankingLatch2 = 0;
  if (!rankingLatch2 && leftDown()) {
    resultScene.step = ResultLeave;
    rankingLatch2 = 1;
  }
}

void runLeave() {
  if (leaveCounter == 0) game.setFade(0, 255, 4, 255, 255, 255);
  leaveCounter += 4;
  if (leaveCounter > 250) {
    leaveCounter = 0;
    resultScene.step = ResultToTitle;
  }
}

// The overheated target grows from its centre under a flickering glow.
void drawExplosion() {
  const int e = resultScene.effectFrames;
  if (e < 1 || e > 255) return;
  const float s = static_cast<float>(e) / 10.0f + 1.0f;
  for (GameObject* object : objectRegistry) {
    if (!object->isTarget() || static_cast<Target*>(object)->heat <= 319) continue;
    const float x = static_cast<float>(object->getX());
    const float y = static_cast<float>(object->getY());
    const int v = 64 + frameTimer->nextRandom() % 192;
    const uint32_t grey = 0xFF000000u | static_cast<uint32_t>(v) << 16 |
                          static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(v);
    graphics->drawImageEx(truncInt(x - 16 * s + 16), truncInt(y - 16 * s + 16), s, 0.0f,
                          kTargetBody, charaTexture->texture, 0xFFFFFFFF, false);
    graphics->setBlend(BLEND_ONE, BLEND_ONE);
    graphics->drawImageEx(truncInt(x - 32 * s + 16), truncInt(y - 32 * s + 16), s, 0.0f,
                          kGlowSpot, lightTexture->texture, grey, true);
    graphics->setBlend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
  }
}

// One line for each file the save step could not write, centred, from y
// down: the ranking (the table shown is the one on disk), the last play's
// replay (F1 still plays the play before), the best play's (F2 still plays
// an older one).
void drawSaveNotes(int y) {
  const char* notes[] = {resultScene.rankingUnsaved ? "RANKING NOT SAVED" : nullptr,
                         resultScene.lastPlayUnsaved ? "REPLAY NOT SAVED" : nullptr,
                         resultScene.bestPlayUnsaved ? "BEST REPLAY NOT SAVED" : nullptr};
  for (const char* note : notes) {
    if (!note) continue;
    const int width = 16 * static_cast<int>(std::strlen(note));
    game.drawText((640 - width) / 2, y, note, 0xFFFFFFFF);
    y += 18;
  }
}

// The table, and under its tenth row the notes of what was not saved.
void drawRankingWithSaveNote() {
  drawRankingTable(resultScene.newRow);
  drawSaveNotes(336);
}

}  // namespace

void Game::updateResult() {
  if (!resultEntered) {
    // After a replay: straight to the closing fade, nothing shown or saved.
    if (playField.replaying) {
      resultScene.step = ResultLeave;
      resultScene.skipTable = 1;
    } else {
      resultScene.skipTable = 0;
    }
    resultScene.rankingUnsaved = 0;
    resultScene.lastPlayUnsaved = 0;
    resultScene.bestPlayUnsaved = 0;
    resultEntered = 1;
    targetFps = 60;
  }
  // Clears F9's pressed mark before the next play's abandon test.
  platform::keyboard().query(platform::Key::F9);
  switch (resultScene.step) {
    case ResultBallLost:
      runOutTrail(ballLostFrames, ballLostTrail, "data/pyoro34.wav");
      break;
    case ResultTimeUp:
      runOutTrail(timeUpFrames, timeUpTrail, "data/fall05.wav");
      break;
    case ResultOverheat:
      runOverheat();
      break;
    case ResultGameOver:
      runGameOver();
      break;
    case ResultRanking:
      runRanking();
      break;
    case ResultLeave:
      runLeave();
      break;
    case ResultToTitle:
      state = Title;
      resultEntered = 0;
      musicPlayer.stop();
      musicPlayer.close();
      break;
    default:
      break;
  }
}

void Game::drawResult() {
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF000000);
  graphics->beginScene();
  drawField();
  // The frame that ends a replay is drawn before the scene has seen it: it
  // shows the field alone, as the rest of a replay's result does.
  const int step = playField.replaying && !resultEntered ? 0 : resultScene.step;
  switch (step) {
    case ResultGameOver:
      drawText(270, 200, "GAME OVER", 0xFFFFFFFF);
      drawSaveNotes(240);
      break;
    case ResultTimeUp:
      drawText(270, 200, " TIME UP!", 0xFFFFFFFF);
      break;
    case ResultOverheat:
      drawExplosion();
      break;
    case ResultRanking:
      drawRankingWithSaveNote();
      break;
    case ResultLeave:
      if (!resultScene.skipTable) drawRankingWithSaveNote();
      break;
    default:
      break;
  }
  drawHud();
  graphics->endScene();
}
