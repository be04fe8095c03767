// The play field's own picture: countdown ring, ball, trail, walls, gauge,
// cursor line, fever-chain digits and the bonus line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/gameplay/arith.h"
#include "game/gameplay/play_drawing.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Adds the image to what is already there, so darker colours give a weaker glow. Callers return to
// normal() afterwards, since the blend mode stays set for later drawing.
void additive() { graphics->setBlend(BLEND_ONE, BLEND_ONE); }
void normal() { graphics->setBlend(BLEND_SRCALPHA, BLEND_INVSRCALPHA); }

// The fever-chain digits and, after the fever, the bonus line. The bonus is
// paid here, so it advances once per drawn frame, painted or not, as do the
// pop-up drop and the digits' random colour.
void drawFeverChain(PlayField& f, bool paint) {
  if (f.popTimer > 0) --f.popTimer;
  uint32_t colour = kWhite;
  if (f.feverChain >= 25) {
    // Three separate statements fix the order of the draws; as arguments of one call, their order
    // would be up to the compiler.
    const int r = 128 + frameTimer->nextRandom() % 128;
    const int g = 128 + frameTimer->nextRandom() % 128;
    const int b = 128 + frameTimer->nextRandom() % 128;
    colour = argb(0xFF, r, g, b);
  }
  // Paid on the even frames of the bonus line, the first time only.
  if (f.bonusTimer != 0 && f.bonusTimer % 2 == 0 && f.bonus == 0) {
    // Computed wide and held to the int range: a product past it cannot
    // come from a normal play, and must not wrap into a negative bonus.
    const int64_t bonus = static_cast<int64_t>(f.feverChain) * f.chain * 1000;
    // A fever chain of 12 with a chain of 30 pays 360000. The stored bonus blocks a second
    // payment; a product of 0 does not, but paying 0 again adds nothing.
    f.bonus = static_cast<int32_t>(std::clamp<int64_t>(bonus, 0, INT32_MAX));
    f.addScore(static_cast<uint32_t>(f.bonus));
  }
  if (paint) {
    const std::string digits = std::to_string(f.feverChain);
    const int p = f.popTimer;
    // The digits start low and rise to their resting line, slowing as they arrive: popTimer 12
    // puts them 48 pixels down, 6 only 12, and 0 none.
    const int drop = p * p / 3;
    for (size_t k = 0; k < digits.size(); ++k) {
      const int kk = static_cast<int>(k);
      const Rect digit = region::feverDigit(digits[k] - '0');
      if (f.bonusTimer == 0) {
        // The digits grow at 10, 20 and 30. The spacing is 32 times the scale, so a new scale
        // needs a new step as well as a new height.
        if (f.feverChain < 10)
          graphics->drawImage(32 * kk + 20, drop + 400, digit, fontTexture->texture, colour, false);
        else if (f.feverChain < 20)
          graphics->drawImageEx(48 * kk + 20, drop + 368, 1.5f, 0.0f, digit, fontTexture->texture,
                                colour, false);
        else if (f.feverChain < 30)
          graphics->drawImageEx(64 * kk + 20, drop + 336, 2.0f, 0.0f, digit, fontTexture->texture,
                                colour, false);
        else
          graphics->drawImageEx(80 * kk + 20, drop + 320, 2.5f, 0.0f, digit, fontTexture->texture,
                                colour, false);
      } else if (f.bonusTimer % 2 == 0) {
        // During the bonus line the chain blinks, shown on even frames only, at the smallest size
        // and in white whatever its length.
        graphics->drawImage(32 * kk + 20, drop + 400, digit, fontTexture->texture, kWhite, false);
      }
    }
    if (f.bonusTimer != 0) {
      const int t = f.bonusTimer;
      // The line slides up from below while the timer is above 200, rests at 220, and slides down
      // again over the last 40 frames: t = 230 and t = 10 both give 370.
      int y = 220;
      if (t > 200)
        y = (t - 200) * (t - 200) / 6 + 220;
      else if (t <= 40)
        y = (40 - t) * (40 - t) / 6 + 220;
      char text[32];
      std::snprintf(text, sizeof text, "BOUNS:%09d", f.bonus);
      game.drawText(200, y, text, kWhite);
    }
  }
  // The countdown comes after payment and painting, so both see the same timer value. Clearing the
  // chain at 0 is what ends the line, since draw calls this only for a positive chain; clearing
  // the bonus lets the next one be paid.
  if (f.bonusTimer > 0) {
    --f.bonusTimer;
    if (f.bonusTimer == 0) {
      f.feverChain = 0;
      f.bonus = 0;
    }
  }
}

}  // namespace

void PlayField::draw() {
  // Without a picture only the fever chain's counting and draws are left.
  if (!graphics->keepsPicture()) {
    // This has the same condition as the painted call at the end of draw, so the score and the
    // random sequence advance alike with and without a picture.
    if (feverChain > 0) drawFeverChain(*this, false);
    return;
  }
  if (opening) {
    graphics->drawCircle(centreX, centreY, 104, 0x7FFFFFFF);
    // The inner ring shrinks with the countdown inside the fixed outer one: half the time left
    // gives a radius of 52.
    const double ring = mul32(div32(countdown, countdownReset), 104.0);
    graphics->drawCircle(centreX, centreY, truncInt(ring), 0x7FFFFFFF);
  }

  if (fieldState == Active || fieldState == HitPause) {
    if (giantTimer > 0) {
      graphics->drawCircle(centreX, centreY, 96, kWhite);
      // The ring dims as giant mode runs out: 150 frames left give l = 64 and the colour 114, 52,
      // 64. The 300 has to match kGiantFrames in ball.cpp, or the fade no longer starts at full
      // strength.
      const int l = truncInt(mul32(div32(giantTimer, 300.0), 128.0));
      additive();
      // The ball's centre is 8 pixels from its corner, so an offset of -88 starts the image 96
      // pixels from the centre, the radius of the circle above.
      graphics->drawImageEx(truncInt(sub32(ballX, 88.0)), truncInt(sub32(ballY, 88.0)), 0.75f,
                            0.0f, region::kGiantRing, circleTexture->texture,
                            argb(0xFF, l + 50, l / 2 + 20, l), false);
      normal();
    }
    graphics->drawImage(truncInt(ballX), truncInt(ballY), region::kBall, charaTexture->texture,
                        0xFFFF0000, false);

    graphics->endSpriteBatch();
    // The trail gets longer with speed. At speed 0 the loop does not run, so the division by speed
    // below is never reached with zero.
    const int n = std::min(speed, kTrailLength);
    for (int i = 0; i < n; ++i) {
      // Brightness falls with age: at speed 10 the entry with i = 5 gets 127. Each entry uses the
      // mode stored with it, so a mode change colours only the newer part of the trail.
      const int v = truncInt(mul32(div32(speed - i, speed), 255.0));
      uint32_t colour = kWhite;
      if (trailMode[i] == MODE_NORMAL)
        colour = argb(0xFF, v, v / 2, v / 4);
      else if (trailMode[i] == MODE_FEVER)
        colour = argb(0xFF, v, v, v);
      additive();
      graphics->drawImage(trailX[i] - 24, trailY[i] - 24, region::kGlowSpot,
                          lightTexture->texture, colour, true);
      normal();
    }
    graphics->beginSpriteBatch();
  }

  if (walls[0] > 0) drawWall(16, 0, 16, 480);
  if (walls[1] > 0) drawWall(0, 16, 640, 16);
  if (walls[2] > 0) drawWall(624, 0, 624, 480);
  if (walls[3] > 0) drawWall(0, 440, 640, 440);

  graphics->drawLine(0, 468, gauge, 468, 0xFF007FFF);
  const int edgeAlpha = truncInt(mul32(div32(gauge, 640.0), 255.0));
  graphics->drawLine(0, 467, gauge, 467, argb(edgeAlpha, 0x00, 0x7F, 0xFF));
  graphics->drawLine(0, 469, gauge, 469, argb(edgeAlpha, 0x00, 0x7F, 0xFF));
  if (!graphics->settings.noBackDraw) {
    // The glow is capped at the picture's width and laid in tiles of 64: a gauge of 200 draws
    // three whole tiles, then a strip 8 pixels wide at x = 192.
    const int t = std::min(gauge, 640);
    const uint32_t colour = argb(0xFF, 0, 0, truncInt(mul32(div32(t, 640.0), 255.0)));
    for (int j = 0; j < t / 64; ++j) {
      additive();
      graphics->drawImage(64 * j, 436, region::kHorizontalGlow, lightTexture->texture, colour,
                          true);
      normal();
    }
    Rect cut = region::kHorizontalGlow;
    cut.right = cut.left + t % 64;
    additive();
    graphics->drawImage(64 * (t / 64), 436, cut, lightTexture->texture, colour, true);
    normal();
  }

  // The line is pure red when the cursor is on the ball and pales with distance, reaching white at
  // 800, the diagonal of a 640 x 480 picture.
  const int g = truncInt(mul32(div32(cursorDistance, 800.0), 255.0));
  graphics->drawLine(centreX, centreY, cursorX, cursorY, argb(0xFF, 0xFF, g, g));
  graphics->drawCircle(cursorX, cursorY, 8, kWhite);

  if (feverChain > 0) drawFeverChain(*this, true);
}

// Takes only horizontal or vertical walls, told apart by equal y values. The end point shapes the
// line alone: the glow has a fixed count of tiles, 640 pixels across or 512 down, so a shorter
// wall would still glow at full length.
void PlayField::drawWall(int x1, int y1, int x2, int y2) {
  uint32_t line = 0xFF00FF7F, glow = 0xFF008040;
  if (mode == MODE_FEVER) {
    line = 0xFF0000FF;
    glow = 0xFF000060;
    // The end of a fever blinks the glow every three frames.
    if (feverEnding) glow = (game.stateFrame % 6) / 3 == 0 ? 0xFF606000 : 0xFF000060;
  }
  graphics->drawLine(x1, y1, x2, y2, line);
  if (y1 == y2) {
    for (int i = 0; i < 10; ++i) {
      additive();
      graphics->drawImage(x1 + 64 * i, y1 - 32, region::kHorizontalGlow, lightTexture->texture,
                          glow, true);
      normal();
    }
  } else {
    for (int i = 0; i < 8; ++i) {
      additive();
      graphics->drawImage(x1 - 32, y1 + 64 * i, region::kVerticalGlow, lightTexture->texture,
                          glow, true);
      normal();
    }
  }
}
