// The picture of a play: background, targets, the play field and the HUD.
#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_drawing.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/shell/game.h"

PlayDrawState playDrawState;

namespace {

struct Line {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
  auto key() const { return std::array<int64_t, 5>{x1, y1, x2, y2, colour}; }
};

// The four lines of background cell (X, Y) for the pattern level % 5.
void cellLines(int pattern, int X, int Y, int s, uint32_t c, uint32_t d, Line out[4]) {
  switch (pattern) {
    case 1:
      out[0] = {X + s, 0, X + s, 480, c};
      out[1] = {0, Y + s, 640, Y + s, d};
      out[2] = {X + 2 * s, 0, X + 2 * s + 64, 480, c};
      out[3] = {0, Y + 2 * s, 640, Y + 2 * s + 64, d};
      break;
    case 2:
      out[0] = {X - s, 0, X - s, 480, c};
      out[1] = {0, Y + s, 640, Y + s, d};
      out[2] = {X - 2 * s, 0, X - 2 * s + 64, 480, c};
      out[3] = {0, Y + 2 * s, 640, Y + 2 * s + 64, d};
      break;
    case 3:
      out[0] = {X - s, 0, X - s, 480, c};
      out[1] = {0, Y - s - 64, 640, Y - s, d};
      out[2] = {X + s, 0, X + s, 480, c};
      out[3] = {0, Y + s, 640, Y + s + 64, d};
      break;
    case 4:
      if (s < 64) {
        out[0] = {X + 2 * s, 0, X + s, 480, c};
        out[1] = {0, Y + 2 * s, 640, Y + s, d};
      } else {
        out[0] = {X + 128, 0, X + s, 480, c};
        out[1] = {0, Y + 128, 640, Y + s, d};
      }
      out[2] = {X + 2 * s, 0, X + 2 * s + 64, 480, c};
      out[3] = {0, Y + 2 * s, 640, Y + 2 * s + 64, d};
      break;
    default:  // 0
      out[0] = {X - s, 0, X - s, 480, c};
      out[1] = {0, Y - s - 64, 640, Y - s, d};
      if (s < 64) {
        out[2] = {X + 2 * s, 0, X + s, 480, c};
        out[3] = {0, Y + 2 * s, 640, Y + s + 64, d};
      } else {
        out[2] = {X + 128, 0, X + s, 480, c};
        out[3] = {0, Y + 128, 640, Y + s + 64, d};
      }
      break;
  }
}

// The grid of 20 x 18 cells repeats most of its lines. Opaque lines over
// each other show the colour of the one drawn last, so drawing each distinct
// line once, in the order of its last appearance, gives the same picture.
void drawBackground(int level, int s) {
  uint32_t c = 0xFF202020, d = 0xFF404040;
  if (level / 5 == 0) {
    c = 0xFF002040;
    d = 0xFF004020;
  } else if (level / 5 == 1) {
    c = 0xFF200040;
    d = 0xFF400020;
  }
  const int pattern = ((level % 5) + 5) % 5;
  std::vector<Line> all;
  all.reserve(20 * 18 * 4);
  for (int i = -6; i <= 13; ++i) {
    for (int j = -6; j <= 11; ++j) {
      Line cell[4];
      cellLines(pattern, 64 * i, 64 * j, s, c, d, cell);
      all.insert(all.end(), cell, cell + 4);
    }
  }
  std::set<std::array<int64_t, 5>> seen;
  std::vector<const Line*> keep;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (seen.insert(it->key()).second) keep.push_back(&*it);
  }
  for (auto it = keep.rbegin(); it != keep.rend(); ++it) {
    const Line& l = **it;
    graphics->drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
  }
}

}  // namespace

void Game::drawPlay() {
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF000000);
  // The frame is drawn even when the device refuses the scene: the drawing
  // makes random draws that the play's course depends on.
  graphics->beginScene();
  drawField();
  drawHud();
  graphics->endScene();
}

void Game::drawField() {
  PlayDrawState& st = playDrawState;
  const bool noBackDraw = graphics->settings.noBackDraw != 0;
  const bool paint = graphics->keepsPicture();

  if (measuredFps >= 57) {
    st.slowTextCounter = 0;
    st.textMode = 0;
  } else {
    ++st.slowTextCounter;
    if (st.slowTextCounter > 420 && noBackDraw)
      st.textMode = 2;
    else if (st.slowTextCounter > 180)
      st.textMode = 1;
    else
      st.textMode = 0;
  }

  if (!noBackDraw) {
    // The background only paints; it makes no random draws.
    if (paint) drawBackground(level, st.scrollOffset);
    // The result scene shows the field frozen, background included.
    if (state != Result) {
      ++st.scrollOffset;
      if (st.scrollOffset > 128) st.scrollOffset = 0;
    }
  }

  graphics->beginSpriteBatch();
  if (paint) {
    for (GameObject* object : objectRegistry)
      if (object->isTarget()) static_cast<Target*>(object)->drawBody();
  } else {
    // Without a picture the bodies' drawing is their glows' random draws.
    for (GameObject* object : objectRegistry)
      if (object->isTarget()) static_cast<Target*>(object)->heatFlicker();
  }
  playField.draw();
  for (GameObject* object : objectRegistry) {
    if (!object->isTarget()) continue;
    Target* t = static_cast<Target*>(object);
    if (paint)
      t->drawOverlay(st.textMode);
    else if (t->dyingFrame > 0)
      t->popupDraws();
  }
  graphics->endSpriteBatch();
}
