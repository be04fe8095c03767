// English text from the glyph cells of the font sheet: a 16-pixel and an
// 8-pixel font, one cell per byte.
#include <cstring>

#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/shell/game.h"

namespace {

struct Cell {
  int row, column;
};

// Row 2 after the digits: "+-*/:._()[]!?><", then "{}@" in the small font only.
constexpr char SYMBOLS[] = "+-*/:._()[]!?><{}@";
constexpr int LARGE_SYMBOLS = 15;

// Every byte without a glyph of its own shows the "A" cell.
Cell cellOf(unsigned char c, bool small) {
  if (c >= 'A' && c <= 'Z') return {0, c - 'A'};
  if (c >= 'a' && c <= 'z') return {1, c - 'a'};
  if (c == ' ') return {2, 0};
  if (c >= '0' && c <= '9') return {2, c - '0' + 1};
  const int symbols = small ? int(sizeof SYMBOLS) - 1 : LARGE_SYMBOLS;
  for (int i = 0; i < symbols; ++i)
    if (SYMBOLS[i] == char(c)) return {2, 11 + i};
  return {0, 0};
}

void drawString(int x, int y, const char* text, uint32_t colour, bool small) {
  const size_t length = text ? std::strlen(text) : 0;
  const int advance = small ? 8 : 16, pitch = small ? 9 : 17, size = small ? 8 : 16;
  const int top = small ? 64 : 0;
  for (size_t i = 0; i < length; ++i) {
    const int64_t px = int64_t(x) + int64_t(advance) * int64_t(i);
    if (px > 640) break;  // past the right edge nothing more can show
    const Cell c = cellOf(static_cast<unsigned char>(text[i]), small);
    const Rect source{pitch * c.column, top + pitch * c.row, pitch * c.column + size,
                      top + pitch * c.row + size};
    graphics->drawImage(int32_t(px), y, source, fontTexture->texture, colour, false);
  }
}

}  // namespace

void Game::drawText(int x, int y, const char* text, uint32_t colour) {
  if (!graphics || !graphics->keepsPicture() || !fontTexture) return;
  drawString(x, y, text, colour, false);
}

void Game::drawSmallText(int x, int y, const char* text, uint32_t colour) {
  if (!graphics || !graphics->keepsPicture() || !fontTexture) return;
  graphics->beginSpriteBatch();
  drawString(x, y, text, colour, true);
  graphics->endSpriteBatch();
}
