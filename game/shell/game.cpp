#include "game/shell/game.h"

#include <cstdio>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace {
// Fade progress: kept by the frame, not by setFade, so a new fade set while
// one runs goes on from the current alpha.
int32_t fadeAlpha = 0;
bool fadeRunning = false;

void releaseSlot(Texture*& slot) {
  delete slot;
  slot = nullptr;
}
}  // namespace

Game::Game() {
  state = Logo;
  fadeActive = false;
  slowWarning = false;
  playSeed = 151;
}

Game::~Game() {
  releaseSlot(fontTexture);
  releaseSlot(charaTexture);
  releaseSlot(bombTexture);
  releaseSlot(lightTexture);
  releaseSlot(logoTexture);
  releaseSlot(circleTexture);
  musicPlayer.close();
}

Rect shakenDestination(int32_t shake, int32_t stateFrame, int random, int32_t width,
                       int32_t height) {
  if (shake == 0) return Rect{0, 0, width, height};
  // Horizontally a random offset, vertically the whole amplitude, its
  // direction alternating with the play's frames.
  int32_t dx = random % shake - shake / 2;
  int32_t dy = ((stateFrame % 2) * 2 - 1) * shake;
  return Rect{dx, dy, width + dx, height + dy};
}

void Game::setFade(int from, int to, int step, int red, int green, int blue) {
  if (step == 0) return;
  fadeFrom = from;
  fadeTo = to;
  fadeStep = step;
  fadeRed = red;
  fadeGreen = green;
  fadeBlue = blue;
  fadeActive = true;
}

int Game::frame() {
  static bool firstCall = true;
  static bool drawThisFrame = true;
  static int32_t frameCount = 0;
  static int32_t lastFps = 0;
  static uint32_t lastSecond = 0;
  static int32_t slowSeconds = 0;

  if (firstCall) {
    lastSecond = platform::clock().milliseconds() / 1000;
    firstCall = false;
  }

  if (input) input->update();
  if (soundSystem) soundSystem->beginFrame();

  // Escape ends the program from any scene, active window or not.
  if (platform::keyboard().query(platform::Key::Escape) != 0) state = Quit;

  switch (state) {
    case NewPlay: startNewPlay(); break;
    case Playing: updatePlay(); break;
    case Result: updateResult(); break;
    case Title: updateTitle(); break;
    case Logo: updateLogo(); break;
    default: return 1;  // Quit and every unknown state end the program.
  }

  if (graphics->settings.drawEveryOtherFrame != 0) drawThisFrame = !drawThisFrame;
  graphics->applyFrameStates();

  // The state as the update left it: a new play is drawn in its first frame.
  if (drawThisFrame) {
    switch (state) {
      case Playing: drawPlay(); break;
      case Result: drawResult(); break;
      case Title: drawTitle(); break;
      case Logo: drawLogo(); break;
      default: break;
    }
  }

  if (showFps != 0) {
    graphics->beginScene();
    char text[32];
    std::snprintf(text, sizeof text, "FPS:%d", lastFps);
    drawSmallText(580, 470, text, 0xFFFFFFFF);
    graphics->endScene();
  }

  ++frameCount;
  uint32_t second = platform::clock().milliseconds() / 1000;
  if (second != lastSecond) {
    lastFps = frameCount;
    frameCount = 0;
    lastSecond = second;
    if (lastFps >= 57) {
      slowSeconds = 0;
    } else {
      ++slowSeconds;
      if (slowSeconds > 12) graphics->settings.noBackDraw = 1;
      if (slowSeconds > 15) slowWarning = true;
      // A slow machine never races to catch up the lost time.
      frameTimer->restartPacing(targetFps);
    }
    measuredFps = lastFps;
  }

  if (!graphics->vsyncPaces()) frameTimer->paceFrame(targetFps);

  if (fadeActive) {
    if (!fadeRunning) {
      fadeAlpha = fadeFrom;
      fadeRunning = true;
    }
    graphics->beginScene();
    fillScreen(static_cast<uint32_t>(fadeAlpha & 0xFF) << 24 |
               static_cast<uint32_t>(fadeRed & 0xFF) << 16 |
               static_cast<uint32_t>(fadeGreen & 0xFF) << 8 |
               static_cast<uint32_t>(fadeBlue & 0xFF));
    graphics->endScene();
    // Drawn with the alpha before the step: the end value itself shows once.
    fadeAlpha += fadeStep;
    if ((fadeStep < 0 && fadeAlpha < fadeTo) || (fadeStep > 0 && fadeAlpha > fadeTo)) {
      fadeRunning = false;
      fadeActive = false;
    }
  }

  if (slowWarning) {
    // In its own scene pair, since the device ignores drawing outside one.
    graphics->beginScene();
    drawText(610, 440, "!!", 0xFFFFFFFF);
    graphics->endScene();
  }

  // The shake's draw comes from the play's generator: replays repeat it.
  int random = shake != 0 ? frameTimer->nextRandom() : 0;
  graphics->present(Rect{0, 0, 640, 480},
                    shakenDestination(shake, stateFrame, random, graphics->settings.width,
                                      graphics->settings.height));

  if (shake > 0) --shake;
  return 0;
}
