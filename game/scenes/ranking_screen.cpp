// The dimmed ten-row high-score table, drawn inside the caller's scene.
#include "game/scenes/ranking_screen.h"

#include <cstdio>
#include <string>

#include "game/graphics/graphics.h"
#include "game/records/ranking_table.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"

extern RankingTable rankingTable;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr const char* kRowLabels[kRankingRows] = {" 1st", " 2nd", " 3rd", " 4th", " 5th",
                                                  " 6th", " 7th", " 8th", " 9th", "10th"};
}  // namespace

void drawRankingTable(int highlightRow) {
  game.fillScreen(0x40000000);
  game.drawText(154, 24, "- HIGH SCORE RANKING -", kWhite);
  game.drawText(5, 110, "RANK     SCORE     CHAIN  A.C   DATE", kWhite);
  for (int i = 0; i < kRankingRows; ++i) {
    // The date is copied out first: a damaged file may leave it unterminated.
    const std::string date = rankingTable.dateText(i);
    char row[96];
    std::snprintf(row, sizeof row, "%s  %02u%09u  %05d  %03d %s", kRowLabels[i],
                  rankingTable.scoreHigh[i], rankingTable.scoreLow[i], rankingTable.chain[i],
                  rankingTable.bestFeverChain[i], date.c_str());
    game.drawText(5, 140 + 18 * i, row, kWhite);
    if (i == highlightRow) {
      // A new colour every frame: the underline flickers.
      const uint32_t a = static_cast<uint32_t>(255 * frameTimer->nextRandom()) & 0xFF;
      const uint32_t b = static_cast<uint32_t>(255 * frameTimer->nextRandom()) & 0xFF;
      const uint32_t c = static_cast<uint32_t>(255 * frameTimer->nextRandom()) & 0xFF;
      graphics->drawLine(0, 156 + 18 * i, 640, 156 + 18 * i, 0xFF000000 | a << 16 | b << 8 | c);
    }
  }
}
