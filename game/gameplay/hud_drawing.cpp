// The head-up display over the play: scores, time bar, level, BIG stock and
// the beginner hints.
#include <cstdio>

#include "game/gameplay/arith.h"
#include "game/gameplay/play_drawing.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/records/ranking_table.h"
#include "game/shell/game.h"

extern RankingTable rankingTable;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr const char* kBrakeHint = "左クリックでブレーキをかけられます";
constexpr const char* kGiantHint = "　　　右クリックで巨大化します";
}  // namespace

void Game::drawHud() {
  // Without a picture only the hints' counting is left to do.
  if (!graphics->keepsPicture()) {
    if (hintTimer > 0) {
      int& fade = playDrawState.hintFade;
      --hintTimer;
      if (fade > 0) --fade;
      if (hintTimer == 0) fade = 255;
    }
    return;
  }
  char text[48];
  std::snprintf(text, sizeof text, "SCORE:%02u%09u", playField.scoreHigh, playField.scoreLow);
  drawText(10, 0, text, kWhite);
  // The best score of the stored ranking; it changes only when a play is saved.
  std::snprintf(text, sizeof text, "HI-SC:%02u%09u", rankingTable.scoreHigh[0],
                rankingTable.scoreLow[0]);
  drawText(320, 0, text, kWhite);

  const int top = truncInt(mul32(div32(playTime, 7200.0), 480.0));
  graphics->drawLine(0, top, 0, 480, 0x7FFF7F60);
  graphics->drawLine(1, top, 1, 480, 0xC0FF7F60);
  graphics->drawLine(2, top, 2, 480, 0x7FFF7F60);

  std::snprintf(text, sizeof text, " LV:%d", level);
  drawSmallText(592, 0, text, kWhite);
  std::snprintf(text, sizeof text, "BIG:%d", playField.bigStock);
  drawSmallText(592, 8, text, kWhite);

  // Counted in drawn frames: the first hint rises and fades out while the
  // second sinks and fades in.
  if (hintTimer > 0) {
    int& fade = playDrawState.hintFade;
    --hintTimer;
    graphics->drawSystemText(240, fade + 160, kBrakeHint, argb(fade, 0xFF, 0xFF, 0xFF));
    graphics->drawSystemText(240, 480 - fade, kGiantHint, argb(255 - fade, 0xFF, 0xFF, 0xFF));
    if (fade > 0) --fade;
    if (hintTimer == 0) fade = 255;
  }
}
