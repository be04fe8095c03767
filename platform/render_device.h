// The display device, drawn in software: a 640 x 480 ARGB back buffer,
// textures, pre-transformed triangle fans and lines, the two blend pairs, and
// a presenter that shows the picture (the backend's display, or a recording
// when headless).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// Left, top, right, bottom; right and bottom exclusive.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelRect&) const = default;
};

// The whole picture, SCREEN_WIDTH x SCREEN_HEIGHT from the top left.
inline bool isWholePicture(const PixelRect& r) {
  return r == PixelRect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
}

// A pre-transformed vertex: screen position, depth, reciprocal w, ARGB
// colour, texture coordinates (0..1 over the whole texture).
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

// An A8R8G8B8 texture whose sides are powers of two.
class DeviceTexture {
 public:
  DeviceTexture(int width, int height);  // all texels transparent black
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t* texels() { return texels_.data(); }
  const uint32_t* texels() const { return texels_.data(); }
  uint32_t texel(int x, int y) const { return texels_[size_t(y) * width_ + x]; }

 private:
  int width_, height_;
  std::vector<uint32_t> texels_;
};

// Blend factor codes of the device.
enum DeviceBlend {
  DEVICE_BLEND_ZERO = 1,
  DEVICE_BLEND_ONE = 2,
  DEVICE_BLEND_SRCALPHA = 5,
  DEVICE_BLEND_INVSRCALPHA = 6,
};

// How the display is set up; the values of the game's display settings.
struct DisplayRequest {
  bool fullScreen = false;
  int width = SCREEN_WIDTH;
  int height = SCREEN_HEIGHT;
  bool bit32 = false;
  bool vsyncWait = false;
  int renderer = 0;  // 0 accelerated, 1 accelerated else software, 2 software
};

// What shows the back buffer on the display.
class RenderDevice;

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the source part of the picture stretched onto the destination.
  // False when the display refused.
  virtual bool present(const uint32_t* pixels, PixelRect source, PixelRect destination) = 0;
  // Brings a display that refused back; its result is not looked at.
  virtual void reset() = 0;
  // True when presenting waits for a vertical blank at 60 Hz.
  virtual bool pacesAtSixtyHz() const = 0;
  // A window picture of the presenter's own, SCREEN_WIDTH x SCREEN_HEIGHT
  // with rows SCREEN_WIDTH pixels apart, that holds what the last present
  // showed and may be drawn in until the next present: presenting it again
  // unmoved (whole picture onto the whole window) then copies nothing. Null
  // when there is none.
  virtual uint32_t* drawingPlane() { return nullptr; }
  // The device that may be drawing in the plane.
  void lendPlaneTo(RenderDevice* device) { borrower_ = device; }

 protected:
  // Called while the plane still holds its pixels, just before it goes:
  // the device copies them out and draws in its own buffer again.
  void takePlaneBack();

 private:
  RenderDevice* borrower_ = nullptr;
};

// Opens the display as requested: 0, or 1 no window, 2 no renderer or, in
// full screen, no mode of the size at all, 3 renderer choice out of range,
// 4 no 60 Hz mode of the size offered.
int openDisplay(const DisplayRequest& request, std::unique_ptr<Presenter>& presenter);
// What the last openDisplay has to tell the player beyond its code (the
// size the display lacks), or "".
const std::string& displayFailureReason();

// A display mode: its size, refresh rate and depth.
struct DisplayMode {
  int width, height, refreshRate, bitsPerPixel;
};

// The device: draws into the back buffer between beginScene and endScene.
//
// Rasterization rule: pixel centres lie at integer coordinates (no half-pixel
// offset) and a pixel is covered when its centre is inside the primitive, with
// the top-left fill rule for centres on an edge. A quad with integer corners
// therefore covers exactly the pixels from its left/top corner up to, not
// including, its right/bottom one, and with texture coordinates texel/size
// every pixel samples exactly the texel of the same offset. Lines leave out
// their last pixel. Sampling is nearest-texel with wrapping addresses.
class RenderDevice {
 public:
  RenderDevice();
  explicit RenderDevice(std::unique_ptr<Presenter> presenter);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // Fills the whole back buffer; allowed outside a scene.
  void clear(uint32_t colour);
  // False when a scene is already open.
  bool beginScene();
  void endScene();
  bool inScene() const { return inScene_; }
  // For runs that only need the play, not its picture (the replay checker):
  // every draw is accepted and nothing is written to the back buffer.
  void setDiscardPixels(bool discard) { discardPixels_ = discard; }
  bool discardsPixels() const { return discardPixels_; }

  void setBlend(int source, int destination);
  void setTexture(DeviceTexture* texture) { texture_ = texture; }
  DeviceTexture* texture() const { return texture_; }

  // Triangle fan of count vertices: texture x vertex colour, blended.
  void drawTriangleFan(const ScreenVertex* vertices, int count);
  // Line list: vertex pairs; untextured when no texture is set.
  void drawLineList(const ScreenVertex* vertices, int count);
  // The sprite: source rectangle of texture, scaled about its top-left corner,
  // rotated about centre (in the scaled frame, clockwise for positive angles),
  // translated; always alpha blended, whatever the blend state.
  void drawSprite(DeviceTexture* texture, PixelRect source, float scaleX, float scaleY,
                  float centreX, float centreY, float rotation, float x, float y,
                  uint32_t colour);
  // The top-left imageWidth x imageHeight of an ARGB image drawn unscaled at
  // (x, y), its alpha multiplied by alpha, alpha blended, only inside clip.
  void drawClipped(const DeviceTexture& image, int imageWidth, int imageHeight, int x, int y,
                   PixelRect clip, uint32_t alpha = 255);

  // Shows the back buffer; on refusal resets the display once and returns false.
  // After a present of the whole picture unmoved the next frames are drawn in
  // the presenter's drawing plane when it offers one; what is drawn on top of
  // the last frame without a clear shows the same either way.
  bool present(PixelRect source, PixelRect destination);
  bool pacesAtSixtyHz() const { return presenter_ && presenter_->pacesAtSixtyHz(); }
  // Stops drawing in the presenter's plane, taking what it holds along.
  void leavePlane();

  // The back buffer: the frame being drawn, and the last one until then.
  const uint32_t* pixels() const { return target_; }
  uint32_t* pixels() { return target_; }

 private:
  void fillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                    DeviceTexture* texture, int src, int dst, bool cull);
  bool fillAlignedQuad(const ScreenVertex* v, DeviceTexture* texture, int src, int dst);
  void drawLine(const ScreenVertex& a, const ScreenVertex& b);

  std::vector<uint32_t> backBuffer_;
  uint32_t* target_;  // where drawing goes: backBuffer_ or the presenter's plane
  std::unique_ptr<Presenter> presenter_;
  DeviceTexture* texture_ = nullptr;
  int srcBlend_ = DEVICE_BLEND_SRCALPHA, dstBlend_ = DEVICE_BLEND_INVSRCALPHA;
  bool inScene_ = false;
  bool discardPixels_ = false;
};

}  // namespace platform
