// The full-screen colour layer of the fade and the ranking displays.
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/shell/game.h"

// The one opaque white texel at (15, 15) of the character sheet, stretched
// over the screen twice: as a sprite and as a quad (translucent colours
// therefore compound).
void Game::fillScreen(uint32_t colour) {
  if (!graphics || !charaTexture || !charaTexture->texture) return;
  const Rect texel{15, 15, 16, 16};
  const float scaling[2] = {640.0f, 480.0f};
  graphics->drawSprite(0, 0, texel, charaTexture->texture, scaling, nullptr, 0.0f, colour);
  graphics->drawImageEx(0, 0, 640.0f, 0.0f, texel, charaTexture->texture, colour, false);
}
