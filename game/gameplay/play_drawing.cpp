// The picture of a play: background, targets, the play field and the HUD.
#include <array>
#include <vector>

#include "game/gameplay/background_grid.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_drawing.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/shell/game.h"

PlayDrawState playDrawState;

namespace {

// The grid's scroll offset runs from 0 to 128 and round again.
constexpr int kScrollOffsets = 129;

// The grid is drawn each frame, at one of its scroll offsets: the level's
// lists are kept until the level changes.
void drawBackground(int level, int s) {
  thread_local int listedLevel = 0;
  thread_local std::array<std::vector<GridLine>, kScrollOffsets> listed;
  thread_local std::vector<GridLine> other;
  if (level != listedLevel) {
    for (auto& lines : listed) lines.clear();
    listedLevel = level;
  }
  std::vector<GridLine>* lines = &other;
  if (s >= 0 && s < int(listed.size())) lines = &listed[size_t(s)];
  if (lines == &other || lines->empty()) distinctGridLines(level, s, *lines);
  for (const GridLine& l : *lines) graphics->drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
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
      if (st.scrollOffset >= kScrollOffsets) st.scrollOffset = 0;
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
