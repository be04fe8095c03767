// A target's picture: body, glow and explosion below the play field's
// drawing; popups and the overheat warning above it.
#include <cstdio>

#include "game/gameplay/arith.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/play_drawing.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

void additive() { graphics->setBlend(BLEND_ONE, BLEND_ONE); }
void normal() { graphics->setBlend(BLEND_SRCALPHA, BLEND_INVSRCALPHA); }

// The glow of a hot target, flickering with a random grey.
void drawHeatGlow(int x, int y, int r) {
  const int g = r % 256;
  additive();
  graphics->drawImageEx(x - 48, y - 48, 2.0f, 0.0f, region::kGlowSpot, lightTexture->texture,
                        argb(0xFF, g, g, g), true);
  normal();
}

// One popup line: a random colour and a one-pixel jitter (five draws) when
// it is a top value, else its fixed colour.
struct Popup {
  char text[40];
  uint32_t colour;
  int dx = 0, dy = 0;
};

// Five draws; Target::popupDraws makes the same draws without a popup.
void randomLook(Popup& p) {
  const int r = frameTimer->nextRandom() % 255;
  const int g = frameTimer->nextRandom() % 192;
  const int b = frameTimer->nextRandom() % 127;
  p.colour = argb(0xFF, r, g, b);
  p.dx = frameTimer->nextRandom() % 3 - 1;
  p.dy = frameTimer->nextRandom() % 3 - 1;
}

// Above these a popup line takes a random look.
constexpr int kRandomLookChain = 750;
constexpr int kRandomLookPoints = 200000;

Popup chainPopup(int c) {
  Popup p;
  if (c > kRandomLookChain) {
    std::snprintf(p.text, sizeof p.text, "CHAIN:%d!!", c);
    randomLook(p);
  } else if (c > 450) {
    std::snprintf(p.text, sizeof p.text, "CHAIN:%d!", c);
    p.colour = 0xFF00FF7F;
  } else if (c >= 200) {
    std::snprintf(p.text, sizeof p.text, "CHAIN:%d!", c);
    p.colour = 0xFFFF7F00;
  } else {
    std::snprintf(p.text, sizeof p.text, "CHAIN:%d", c);
    p.colour = 0xFF007FFF;
  }
  return p;
}

Popup pointsPopup(int points) {
  Popup p;
  std::snprintf(p.text, sizeof p.text, "%d PTS", points);
  if (points > kRandomLookPoints)
    randomLook(p);
  else if (points > 100000)
    p.colour = 0xFFFF7F00;
  else if (points > 50000)
    p.colour = 0xFF00FF7F;
  else if (points >= 25000)
    p.colour = 0xFF7F7F00;
  else
    p.colour = 0xFF007FFF;
  return p;
}

void drawPopup(const Popup& p, int x, int y, int textMode) {
  if (textMode == 0) game.drawSmallText(x + 1, y + 1, p.text, p.colour);
  if (textMode < 2) game.drawSmallText(x, y, p.text, kWhite);
}

struct WarningShape {
  int bendX, bendY, endX, endY, textX, textY;
};
// By quadrant of the screen, so the label points towards the middle.
constexpr WarningShape kWarning[4] = {
    {25, 25, 100, 25, 30, 14},
    {-25, 25, -100, 25, -97, 14},
    {25, -25, 100, -25, 30, -36},
    {-25, -25, -100, -25, -97, -36},
};

}  // namespace

void Target::popupDraws() {
  // A random look is five draws.
  const int looks = (popupChain > kRandomLookChain) + (popupPoints > kRandomLookPoints);
  for (int i = 0; i < 5 * looks; ++i) frameTimer->nextRandom();
}

int Target::heatFlicker() {
  if (appearTimer > 64 || dyingFrame > 0) return -1;
  const bool hot = kind == KIND_ITEM ? heat > 255 : heat >= 255;
  return hot ? frameTimer->nextRandom() % (4 * heat) : -1;
}

void Target::drawBody() {
  const int flicker = heatFlicker();
  if (appearTimer > 64 || !graphics->keepsPicture()) return;
  const int px = truncInt(x), py = truncInt(y);

  if (dyingFrame > 0) {
    if (dyingFrame < 16) {
      graphics->endSpriteBatch();
      additive();
      graphics->drawImage(px - 48, py - 48, region::explosion(dyingFrame), bombTexture->texture,
                          kWhite, true);
      normal();
      graphics->beginSpriteBatch();
    }
    return;
  }

  // Appearing targets blink three frames on, three off.
  const int a = appearTimer == 0 ? 255 : (255 - appearTimer) * ((appearTimer % 6) / 3);
  if (kind == KIND_ITEM) {
    graphics->drawImage(px, py, region::kTargetBody, charaTexture->texture,
                        argb(a, 0x00, 0x80, 0xC0), false);
  } else if (heat < 192) {
    // Red turning pale as it heats.
    graphics->drawImage(px, py, region::kTargetBody, charaTexture->texture,
                        argb(a, 0xC0, heat, heat), false);
  } else {
    graphics->drawImage(px, py, region::kTargetBody, charaTexture->texture,
                        argb(a, 0xC0, 0xC0, 0xC0), false);
  }
  if (flicker >= 0) drawHeatGlow(px, py, flicker);
  if (a != 0) {
    additive();
    graphics->drawImage(px, py, region::kTargetHighlight, charaTexture->texture, 0xFF606060,
                        true);
    normal();
  }
}

void Target::drawOverlay(int textMode) {
  if (!graphics->keepsPicture()) {
    if (dyingFrame > 0) popupDraws();
    return;
  }
  const int px = truncInt(x), py = truncInt(y);
  if (dyingFrame > 0) {
    Popup chainLine = chainPopup(popupChain);
    Popup pointsLine = pointsPopup(popupPoints);
    // The frozen field of the result scene keeps its popups still; the
    // draws are made all the same, so the random sequence does not change.
    if (game.state == Result) chainLine.dx = chainLine.dy = pointsLine.dx = pointsLine.dy = 0;
    drawPopup(chainLine, px + chainLine.dx, py - 9 + chainLine.dy, textMode);
    drawPopup(pointsLine, px + pointsLine.dx, py + pointsLine.dy, textMode);
    return;
  }
  if (kind == KIND_ITEM || heat <= 255 || heat % 10 >= 7) return;

  int q = 0;
  if (px > 320 && py < 240)
    q = 1;
  else if (px < 320 && py > 240)
    q = 2;
  else if (px > 320 && py > 240)
    q = 3;
  const WarningShape& w = kWarning[q];
  const uint32_t colour = argb(0xFF, 4 * heat, 255 - 4 * heat, 128 - 2 * heat);
  const int cx = px + 16, cy = py + 16;
  graphics->drawCircle(cx, cy, 22, colour);
  graphics->drawLine(cx, cy, cx + w.bendX, cy + w.bendY, colour);
  graphics->drawLine(cx + w.bendX, cy + w.bendY, cx + w.endX, cy + w.endY, colour);
  game.drawSmallText(cx + w.textX + 1, cy + w.textY + 1, "WARNING!!", 0xFFFF0000);
  game.drawSmallText(cx + w.textX, cy + w.textY, "WARNING!!", kWhite);
}
