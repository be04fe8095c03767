// The title: the bobbing title picture, the menu, the ranking view and the
// replay keys, and the hand-over to a new play.
#include "game/scenes/title_scene.h"

#include <cmath>
#include <cstdlib>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/angle_table.h"
#include "game/gameplay/arith.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/input/input.h"
#include "game/records/replay.h"
#include "game/records/replay_file.h"
#include "game/records/visible_text.h"
#include "game/scenes/ranking_screen.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/startup.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

using platform::Key;

uint8_t titleEntered = 0;
int32_t fadeInCounter = 0;
int32_t fadeOutCounter = 0;
// A button must first be seen released before it counts as a click.
uint8_t menuLatch = 1;
uint8_t rankingLatch = 1;
uint8_t rankingEntered = 0;
int32_t rankingDelay = 0;
int32_t rankingExit = 0;
float titleAngle = 0.0f;
std::string replayToWatch;

constexpr Rect kTitlePicture{0, 128, 640, 256};
constexpr Rect kBottomBand{0, 448, 640, 480};

bool keyDown(Key key) { return platform::keyboard().query(key) != 0; }

// Coming back from a replay with its key still held would start it again at
// once; the frame waits until the key is let go, or the program is asked to
// end (the main loop then sees the request at its next poll).
void waitForRelease(Key key) {
  while (keyDown(key) && !platform::window().endAsked()) frameTimer->sleepMs(1);
}

// The hand-over to a replayed play, its recording already in the block.
void beginReplay() {
  soundSystem->play("data/cursor27.wav");
  titleScene.step = TitleFadeOut;
  menuLatch = 1;
  playField.replaying = 1;
  game.playSeed = playField.replay.replaySeed;
}

void startReplay(int index) {
  Replay::load(index);
  beginReplay();
}

// A file that is not a replay gets its box, and the menu stays.
void watchReplayFile(const std::string& path) {
  const ReplayFile file = readReplayFile(path);
  if (!file.readable()) {
    platform::messageBox().show(
        "読めるリプレイではありません(´・ω・`)\n" + visibleName(path) + "\n" +
            replayFileProblemJapanese(file),
        "警告", platform::BoxButtons::Ok, platform::window().handle());
    // The time the box stood open is not made up for.
    frameTimer->restartPacing(game.targetFps);
    return;
  }
  Replay::fromBytes(playField.replay, file.bytes.data(), file.bytes.size());
  beginReplay();
}

void updateMenu() {
  if (!replayToWatch.empty()) {
    const std::string path = std::move(replayToWatch);
    replayToWatch.clear();
    watchReplayFile(path);
    return;
  }
  if (menuLatch && !input->query(MOUSE_LEFT)) menuLatch = 0;
  if (!menuLatch && input->query(MOUSE_LEFT)) {
    // Watching needs no name; a play of one's own is recorded under it.
    if (nameMissing()) runRegistration();
    soundSystem->play("data/cursor27.wav");
    titleScene.step = TitleFadeOut;
    menuLatch = 1;
    playField.replaying = 0;
    game.playSeed = std::rand() % 32767;
  }
  if (!menuLatch && input->query(MOUSE_RIGHT)) {
    soundSystem->play("data/cursor28.wav");
    titleScene.step = TitleRanking;
    menuLatch = 1;
  }
  // The replay keys ignore the latch; F2 after F1 in one frame wins.
  if (keyDown(Key::F1) && platform::fileExists("replay/vx_00.rpy")) startReplay(0);
  if (keyDown(Key::F2) && platform::fileExists("replay/vx_01.rpy")) startReplay(1);
}

// Runs in three phases: a delay while the screen darkens, the table until a fresh left click, then
// the closing fade.
void updateRanking() {
  if (!rankingEntered) {
    rankingEntered = 1;
    // This update already takes one off, so the table appears on the 67th update, just after the
    // 66 frames of the fade from 0 to 65.
    rankingDelay = 67;
    rankingExit = -100;
    game.setFade(0, 65, 1, 0, 0, 0);
    titleScene.showTable = 0;
  }
  if (rankingDelay > 0) {
    --rankingDelay;
    if (rankingDelay == 0) titleScene.showTable = 1;
  }
  if (rankingLatch && !input->query(MOUSE_LEFT)) rankingLatch = 0;
  if (rankingExit == -100 && rankingDelay == 0 && !rankingLatch && input->query(MOUSE_LEFT)) {
    // Drops to 63 in this same update; 1 is reached on the 63rd update, which returns to the menu.
    rankingExit = 64;
    game.setFade(64, 0, -1, 0, 0, 0);
    titleScene.showTable = 0;
  }
  if (rankingExit > 0) --rankingExit;
  if (rankingExit == 1) {
    titleScene.step = TitleMenu;
    rankingEntered = 0;
    rankingLatch = 1;
  }
}

void drawTitlePicture() {
  titleAngle += 1.0f;
  if (titleAngle > 360.0f) titleAngle -= 360.0f;
  // A whole angle: it starts at 0 and moves by whole degrees.
  const int y = truncInt(titleSway(int(titleAngle)) * 20 + 100);
  graphics->drawImage(0, y, kTitlePicture, logoTexture->texture, 0xFFFFFFFF, false);
  graphics->drawImage(0, 448, kBottomBand, logoTexture->texture, 0xFFFFFFFF, false);
  if (titleScene.step == TitleMenu) {
    game.drawText(140, 330, "LEFT CLICK  ... START", 0xFF000000);
    game.drawText(140, 350, "RIGHT CLICK ... RANKING", 0xFF000000);
    // F2 would play another play than the ranking's first: said before it is pressed.
    if (bestPlayDisagrees()) game.drawText(64, 390, "F2 REPLAY: NOT THE 1ST RANK PLAY", 0xFF000000);
  }
}

}  // namespace

void requestReplayWatch(const std::string& path) { replayToWatch = path; }

void Game::updateTitle() {
  if (!titleEntered) {
    targetFps = 60;
    titleEntered = 1;
  }
  // Clears F9's pressed mark, so an old press cannot abandon the next play.
  platform::keyboard().query(Key::F9);
  switch (titleScene.step) {
    case TitleFadeIn:
      if (fadeInCounter == 0) {
        setFade(255, 0, -4, 255, 255, 255);
        waitForRelease(Key::F1);
        waitForRelease(Key::F2);
      }
      // 252 is the first multiple of 4 above 250, so the menu opens after the 63rd update.
      fadeInCounter += 4;
      if (fadeInCounter > 250) {
        fadeInCounter = 0;
        titleScene.step = TitleMenu;
      }
      break;
    case TitleMenu:
      updateMenu();
      break;
    case TitleFadeOut:
      if (fadeOutCounter == 0) setFade(0, 255, 4, 0, 0, 0);
      fadeOutCounter += 4;
      if (fadeOutCounter > 250) {
        fadeOutCounter = 0;
        titleScene.step = TitleStart;
      }
      break;
    // startNewPlay runs in the next frame, since this frame's scene is already chosen. Resetting
    // step and titleEntered here makes the next visit begin with the fade-in.
    case TitleStart:
      state = NewPlay;
      titleScene.step = TitleFadeIn;
      titleEntered = 0;
      musicPlayer.stop();
      musicPlayer.close();
      musicPlayer.open("data/Stage1.mid");
      musicPlayer.play();
      // Equal seeds give equal nextRandom sequences, which a replay needs to repeat its play.
      frameTimer->setSeed(playSeed);
      break;
    case TitleRanking:
      updateRanking();
      break;
    default:
      break;
  }
}

void Game::drawTitle() {
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFFFFFFFF);
  graphics->beginScene();
  switch (titleScene.step) {
    case TitleFadeIn:
    case TitleMenu:
    case TitleFadeOut:
      drawTitlePicture();
      break;
    case TitleRanking:
      drawTitlePicture();
      // -1 matches no row, so nothing is underlined and no random number is drawn.
      if (titleScene.showTable) drawRankingTable(-1);
      break;
    default:
      break;
  }
  graphics->endScene();
}
