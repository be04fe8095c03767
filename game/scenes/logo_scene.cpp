// The logo strip at program start: it brightens, falls, rests, falls away
// while the screen turns white, then hands over to the title. Once per run.
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/gameplay/arith.h"
#include "game/shell/game.h"

namespace {
int32_t logoFrames = 0;
double logoFallSpeed = 0.0;
bool logoStarted = false;
constexpr Rect kLogoStrip{0, 0, 640, 80};
}  // namespace

void Game::updateLogo() {
  if (!logoStarted) {
    logoStarted = true;
    logoCounter = 0;
  }
  ++logoFrames;
  if (logoFrames < 70) return;  // about a second of black
  if (logoCounter < 255 || logoCounter > 355) {
    logoCounter += 3;
    logoY = truncInt(logoY + logoFallSpeed);
    logoFallSpeed += 0.05;
  } else {
    logoCounter += 1;
    logoFallSpeed = 0.0;
  }
  if (logoCounter == 515) setFade(0, 255, 2, 255, 255, 255);
  if (logoCounter > 769) setFade(0, 255, 255, 255, 255, 255);
  if (logoCounter > 770) {
    setFade(253, 255, 1, 255, 255, 255);
    state = Title;
    logoCounter = 0;
  }
}

void Game::drawLogo() {
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF000000);
  graphics->beginScene();
  graphics->beginSpriteBatch();
  uint32_t colour = 0xFFFFFFFF;
  if (logoCounter < 255) {
    const uint32_t c = static_cast<uint32_t>(logoCounter) & 0xFF;
    colour = 0xFF000000 | c << 16 | c << 8 | c;
  }
  graphics->drawImage(-10, logoY, kLogoStrip, logoTexture->texture, colour, false);
  graphics->endSpriteBatch();
  graphics->endScene();
}
