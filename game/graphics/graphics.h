// The display device and every drawing operation of the 640 x 480 screen.
#pragma once
#include <cstdint>

#include "game/graphics/display_settings.h"

namespace platform {
class RenderDevice;
class DeviceTexture;
class SystemFont;
}  // namespace platform

// Left, top, right, bottom; right and bottom exclusive.
struct Rect {
  int32_t left, top, right, bottom;
};

// Blend factor codes.
enum BlendFactor { BLEND_ONE = 2, BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6 };

constexpr int CLEAR_TARGET_AND_DEPTH = 3;
constexpr int FVF_SCREEN_VERTEX = 0x144;

class Graphics {
 public:
  Graphics();
  virtual ~Graphics();

  // 0 or an error code 1-4.
  int init(void* window, DisplaySettings settings);
  void shutdown();
  void applyFrameStates();
  void setCamera(const float eye[3], const float at[3], const float up[3], int32_t nearZ,
                 int32_t farZ);
  void setFog(bool enable, float start, float end, uint32_t colour);
  void clear(int flags, uint32_t colour);
  // The device's scene pair; drawing outside it has no effect.
  bool beginScene();
  void endScene();
  void present(Rect source, Rect destination);
  // True when presenting waits for a real 60 Hz vertical blank, so the game
  // core may leave its pacing to the display.
  bool vsyncPaces() const;

  void setBlend(int src, int dest);
  void bindTexture(int stage, platform::DeviceTexture* texture, int fvf);
  void drawImage(int32_t x, int32_t y, Rect source, platform::DeviceTexture* texture,
                 uint32_t colour, bool forceQuads);
  void drawImageEx(int32_t x, int32_t y, float scale, float rotation, Rect source,
                   platform::DeviceTexture* texture, uint32_t colour, bool forceQuads);
  void drawSprite(int32_t x, int32_t y, Rect source, platform::DeviceTexture* texture,
                  const float* scaling, const float* rotationCentre, float rotation,
                  uint32_t colour);
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
  void drawCircle(int32_t cx, int32_t cy, int32_t radius, uint32_t colour);
  void drawSystemText(int32_t x, int32_t y, const char* text, uint32_t colour);
  void selectSystemFont(int32_t height);
  void beginSpriteBatch();
  void endSpriteBatch();

  // False when the device keeps no picture (the replay checker): the drawing
  // operations then paint nothing and return at once, and the callers may
  // leave out work that only prepares a picture (text formatting). Random
  // draws and state changes made while drawing must still happen.
  bool keepsPicture() const;

  // The 640 x 480 ARGB picture drawn so far (tests, benchmarks, the checker).
  const uint32_t* pixels() const;

  int32_t fontHeight = 16;
  void* window = nullptr;
  platform::RenderDevice* device = nullptr;
  platform::SystemFont* font = nullptr;
  DisplaySettings settings;

  // The texture last passed to bindTexture (compared by identity only).
  platform::DeviceTexture* cachedTexture = nullptr;
  // What the drawing asked of the device, for tests.
  int textureBinds = 0;
  int spriteBatchBegins = 0, spriteBatchEnds = 0;
};

extern Graphics* graphics;
