// A headless play: frame timer, input and a fresh play field and registry.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/input/input.h"
#include "game/scenes/result_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/services.h"
#include "platform/headless/backend.h"

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::useHeadless();
    // The play alone: frame timer and input, no window, display or sound.
    ServiceOptions options;
    options.window = false;
    options.useMouse = false;
    options.initGame = false;
    startServices(options);
    frameTimer->setSeed(1234);
    clearObjectRegistry();
    playField.replaying = 0;
    playField.reset(320, 240);
    game.state = Playing;
    game.stateFrame = 0;
    game.playTime = 0;
    game.level = 1;
    game.shake = 0;
    resultScene.step = 0;
  }

  void TearDown() override { shutdownServices(); }

 public:
  // A present, still target of the given kind and heat at (x, y).
  static Target* addTarget(double x, double y, int kind = 0, int heat = 0) {
    Target* t = createTarget();
    t->init(static_cast<int>(x), static_cast<int>(y), kind);
    t->x = x;
    t->y = y;
    t->velX = 0.0;
    t->velY = 0.0;
    t->appearTimer = 0;
    t->heat = heat;
    return t;
  }

  static std::vector<Target*> targets() {
    std::vector<Target*> out;
    for (GameObject* o : objectRegistry) {
      if (o->isTarget()) out.push_back(static_cast<Target*>(o));
    }
    return out;
  }

  // Puts the ball at (x, y) with a velocity, the field active and the
  // cursor on the ball (no pull).
  static void placeBall(double x, double y, double vx, double vy) {
    playField.fieldState = Active;
    playField.ballX = x;
    playField.ballY = y;
    playField.ballVelX = vx;
    playField.ballVelY = vy;
    playField.cursorX = static_cast<int>(x);
    playField.cursorY = static_cast<int>(y);
  }
};
