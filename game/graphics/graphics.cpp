#include "game/graphics/graphics.h"
// stub
Graphics::Graphics() {}
Graphics::~Graphics() {}
int Graphics::init(void*, DisplaySettings s) { settings = s; return 0; }
void Graphics::shutdown() {}
void Graphics::applyFrameStates() {}
void Graphics::setCamera(const float*, const float*, const float*, int32_t, int32_t) {}
void Graphics::setFog(bool, float, float, uint32_t) {}
void Graphics::clear(int, uint32_t) {}
bool Graphics::beginScene() { return true; }
void Graphics::endScene() {}
void Graphics::present(Rect, Rect) {}
bool Graphics::vsyncPaces() const { return false; }
void Graphics::setBlend(int, int) {}
void Graphics::bindTexture(int, platform::DeviceTexture*, int) {}
void Graphics::drawImage(int32_t, int32_t, Rect, platform::DeviceTexture*, uint32_t, bool) {}
void Graphics::drawImageEx(int32_t, int32_t, float, float, Rect, platform::DeviceTexture*, uint32_t, bool) {}
void Graphics::drawSprite(int32_t, int32_t, Rect, platform::DeviceTexture*, const float*, const float*, float, uint32_t) {}
void Graphics::drawLine(int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void Graphics::drawCircle(int32_t, int32_t, int32_t, uint32_t) {}
void Graphics::drawSystemText(int32_t, int32_t, const char*, uint32_t) {}
void Graphics::selectSystemFont(int32_t) {}
void Graphics::beginSpriteBatch() {}
void Graphics::endSpriteBatch() {}
const uint32_t* Graphics::pixels() const { return nullptr; }
