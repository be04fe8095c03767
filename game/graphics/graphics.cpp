// The display device, its frame states, and the drawing operations of the
// 640 x 480 screen.
#include "game/graphics/graphics.h"

#include <cstring>
#include <limits>
#include <memory>

#include "platform/render_device.h"
#include "platform/system_font.h"

namespace {

using platform::ScreenVertex;

constexpr int32_t SCREEN_W = 640, SCREEN_H = 480;

// Saturates rather than wraps, so a coordinate computed in 64 bits that leaves the 32-bit range
// stays on its own side of the screen.
int32_t clampToInt(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

platform::PixelRect pixelRect(Rect r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

Graphics::Graphics() = default;

Graphics::~Graphics() { shutdown(); }

// Returns openDisplay's code when that is not 0, and then creates neither device nor font. The
// settings are stored before the attempt, so they stay changed even on failure. The device and
// font pointers are overwritten without a delete, so a second init needs a shutdown first.
int Graphics::init(void* windowHandle, DisplaySettings s) {
  window = windowHandle;
  settings = s;
  platform::DisplayRequest request;
  request.fullScreen = settings.fullScreen != 0;
  request.width = settings.width;
  request.height = settings.height;
  request.bit32 = settings.bit32 != 0;
  request.vsyncWait = settings.vsyncWait != 0;
  request.renderer = settings.hardTl;
  std::unique_ptr<platform::Presenter> presenter;
  if (int code = platform::openDisplay(request, presenter)) return code;
  device = new platform::RenderDevice(std::move(presenter));
  font = new platform::SystemFont();
  // Must follow the creation of the font, because selectSystemFont passes the height on only when
  // a font exists.
  selectSystemFont(16);
  return 0;
}

// Both pointers are nulled after the delete, so the destructor may run this again after an
// explicit call. With device null, keepsPicture is false and the drawing methods return early.
void Graphics::shutdown() {
  delete font;
  font = nullptr;
  delete device;
  device = nullptr;
}

void Graphics::applyFrameStates() { setBlend(BLEND_SRCALPHA, BLEND_INVSRCALPHA); }

// The picture is drawn entirely with pre-transformed vertices at depth 0, so
// neither the camera nor fog changes it.
void Graphics::setCamera(const float*, const float*, const float*, int32_t, int32_t) {}
void Graphics::setFog(bool, float, float, uint32_t) {}

// Only bit 1 of flags has an effect. CLEAR_TARGET_AND_DEPTH is 3, which contains it, so the colour
// is cleared and the depth bit is ignored.
void Graphics::clear(int flags, uint32_t colour) {
  if (device && (flags & 1)) device->clear(colour);
}

bool Graphics::beginScene() { return device && device->beginScene(); }

void Graphics::endScene() {
  if (device) device->endScene();
}

void Graphics::present(Rect source, Rect destination) {
  if (!device) return;
  device->present(pixelRect(source), pixelRect(destination));
  // Once the first frame is out, the system font is made ready in the
  // background, so the first line of text (a play's first frame) does not
  // stall on the font lookup.
  if (font && keepsPicture()) font->prepare();
}

bool Graphics::vsyncPaces() const { return device && device->pacesAtSixtyHz(); }

// The factors stay in force for later drawing until the next call, so code that switches to
// additive blending has to switch back itself, as the target drawing does.
void Graphics::setBlend(int src, int dest) {
  if (device) device->setBlend(src, dest);
}

// The stage and vertex format are ignored. Textures are compared by address, and textureBinds
// counts only real changes: three images in a row from one sheet add at most one.
void Graphics::bindTexture(int, platform::DeviceTexture* texture, int) {
  if (texture == cachedTexture) return;
  cachedTexture = texture;
  ++textureBinds;
  if (device) device->setTexture(texture);
}

void Graphics::drawImage(int32_t x, int32_t y, Rect source, platform::DeviceTexture* texture,
                         uint32_t colour, bool forceQuads) {
  if (!keepsPicture() || !texture) return;
  // 64-bit sizes keep the sums below from overflowing when x or y is near the 32-bit limits.
  const int64_t W = texture->width(), H = texture->height();
  // The whole texture decides, not the source rectangle.
  if (x + W < 0 || x > SCREEN_W || y + H < 0 || y > SCREEN_H) return;
  const int64_t w = int64_t(source.right) - source.left, h = int64_t(source.bottom) - source.top;
  const float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
  // Texture coordinates are fractions of the whole sheet: a left edge of 64 on a sheet 256 wide
  // becomes 0.25.
  const float u0 = float(source.left) / float(W), u1 = float(source.right) / float(W);
  const float v0 = float(source.top) / float(H), v1 = float(source.bottom) / float(H);
  const ScreenVertex quad[4] = {{x0, y0, 0, 1, colour, u0, v0},
                                {x1, y0, 0, 1, colour, u1, v0},
                                {x1, y1, 0, 1, colour, u1, v1},
                                {x0, y1, 0, 1, colour, u0, v1}};
  bindTexture(0, texture, FVF_SCREEN_VERTEX);
  // Only the exact value 1 selects the sprite; with another value, or with forceQuads set, the fan
  // is drawn. Both ways use the source rectangle at its own size.
  if (!forceQuads && settings.useD3dxSprite == 1)
    device->drawSprite(texture, pixelRect(source), 1, 1, 0, 0, 0, x0, y0, colour);
  else
    device->drawTriangleFan(quad, 4);
}

// Unlike drawImage this has no off-screen test. The scale applies to both axes of the source size,
// so the single texel of fillScreen at scale 640 becomes a 640 x 640 square that covers the
// screen.
void Graphics::drawImageEx(int32_t x, int32_t y, float scale, float rotation, Rect source,
                           platform::DeviceTexture* texture, uint32_t colour, bool forceQuads) {
  if (!keepsPicture() || !texture) return;
  const int64_t w = int64_t(source.right) - source.left, h = int64_t(source.bottom) - source.top;
  // A rotated image always goes through the sprite.
  if ((!forceQuads && settings.useD3dxSprite == 1) || rotation != 0.0f) {
    const float scaling[2] = {scale, scale};
    // Halved as whole numbers before the conversion, so a source 15 pixels wide turns about 7, not
    // 7.5.
    const float centre[2] = {float(w / 2), float(h / 2)};
    drawSprite(x, y, source, texture, scaling, centre, rotation, colour);
    return;
  }
  const float W = float(texture->width()), H = float(texture->height());
  const float x0 = float(x), y0 = float(y);
  const float x1 = x0 + float(w) * scale, y1 = y0 + float(h) * scale;
  const float u0 = float(source.left) / W, u1 = float(source.right) / W;
  const float v0 = float(source.top) / H, v1 = float(source.bottom) / H;
  const ScreenVertex quad[4] = {{x0, y0, 0, 1, colour, u0, v0},
                                {x1, y0, 0, 1, colour, u1, v0},
                                {x1, y1, 0, 1, colour, u1, v1},
                                {x0, y1, 0, 1, colour, u0, v1}};
  bindTexture(0, texture, FVF_SCREEN_VERTEX);
  device->drawTriangleFan(quad, 4);
}

// A null scaling means 1 on both axes and a null rotationCentre means (0, 0); when given, each
// must point to two floats. The texture goes straight to the device, so cachedTexture and
// textureBinds are left as they were.
void Graphics::drawSprite(int32_t x, int32_t y, Rect source, platform::DeviceTexture* texture,
                          const float* scaling, const float* rotationCentre, float rotation,
                          uint32_t colour) {
  if (!keepsPicture() || !texture) return;
  const float sx = scaling ? scaling[0] : 1.0f, sy = scaling ? scaling[1] : 1.0f;
  const float cx = rotationCentre ? rotationCentre[0] : 0.0f;
  const float cy = rotationCentre ? rotationCentre[1] : 0.0f;
  device->drawSprite(texture, pixelRect(source), sx, sy, cx, cy, rotation, float(x), float(y),
                     colour);
}

void Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (!keepsPicture()) return;
  // With no texture bound the line takes its colour from the vertices alone. The next image finds
  // a different cachedTexture and binds its sheet again.
  bindTexture(0, nullptr, FVF_SCREEN_VERTEX);
  const ScreenVertex line[2] = {{float(x1), float(y1), 0, 1, colour, 0, 1},
                                {float(x2), float(y2), 0, 1, colour, 0, 1}};
  device->drawLineList(line, 2);
}

// The midpoint circle: eight one-pixel lines per step.
void Graphics::drawCircle(int32_t cx, int32_t cy, int32_t radius, uint32_t colour) {
  if (!keepsPicture()) return;
  // d tells when the radius must shrink by a pixel. For radius 22 it starts at -41 and runs -35,
  // -25, -11, 7; at 7, with i = 4, r drops to 21 and d becomes -55. A negative radius fails the
  // loop test at once and draws nothing.
  int64_t i = 0, r = radius, d = 3 - 2 * int64_t(radius);
  while (r >= i) {
    const int64_t points[8][2] = {{cx + r, cy + i}, {cx - r, cy + i}, {cx + r, cy - i},
                                  {cx - r, cy - i}, {cx + i, cy + r}, {cx - i, cy + r},
                                  {cx + i, cy - r}, {cx - i, cy - r}};
    for (const auto& p : points) {
      const int32_t px = clampToInt(p[0]), py = clampToInt(p[1]);
      // A point is drawn as a line to its right-hand neighbour, so each one passes through
      // drawLine and its texture change.
      drawLine(px, py, clampToInt(int64_t(px) + 1), py, colour);
    }
    if (d >= 0) {
      // The order matters: d is corrected with the already reduced r, and below with the already
      // increased i.
      --r;
      d -= 4 * r;
    }
    ++i;
    d += 4 * i + 2;
  }
}

void Graphics::drawSystemText(int32_t x, int32_t y, const char* text, uint32_t colour) {
  if (!keepsPicture() || !font || !text) return;
  const uint64_t length = std::strlen(text);
  // The width is estimated at half the font height per byte, plus 30 pixels of slack: 10 bytes at
  // height 16 give 80 + 30, so the clip ends at x + 110. The clip is one font height tall.
  const int64_t right = int64_t(x) + int64_t((length * uint64_t(fontHeight)) / 2) + 30;
  const platform::PixelRect clip{x, y, clampToInt(right), clampToInt(int64_t(y) + fontHeight)};
  font->draw(*device, x, y, text, colour, clip);
}

// Heights other than the five listed fall back to 16. fontHeight is stored even without a font,
// since drawSystemText sizes its clip from it.
void Graphics::selectSystemFont(int32_t height) {
  if (height != 8 && height != 16 && height != 24 && height != 32 && height != 64) height = 16;
  fontHeight = height;
  if (font) font->select(height);
}

// Sprites are drawn at once in call order, so a batch only marks its bounds.
void Graphics::beginSpriteBatch() {
  if (settings.useD3dxSprite != 0) ++spriteBatchBegins;
}

void Graphics::endSpriteBatch() {
  if (settings.useD3dxSprite != 0) ++spriteBatchEnds;
}

// Also serves as the null check: a method that has passed this test may use device without testing
// it again.
bool Graphics::keepsPicture() const { return device && !device->discardsPixels(); }

const uint32_t* Graphics::pixels() const { return device ? device->pixels() : nullptr; }
