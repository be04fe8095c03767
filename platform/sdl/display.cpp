// The real display: full-screen mode choice, the renderer, and presenting the
// back buffer, straight into the window's surface or through a streaming
// texture stretched onto the window.
#include "platform/sdl/display.h"
#include "platform/sdl/display_modes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/display_mode.h"
#include "platform/common/present_pacing.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/surface_scale.h"

namespace platform {
namespace {

std::mutex presentedMutex;
std::condition_variable presentedChanged;
bool framePresented = false;

class SdlPresenter : public Presenter {
 public:
  SdlPresenter(SDL_Renderer* renderer, bool paces) : renderer_(renderer), paces_(paces) {}
  ~SdlPresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  bool createTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    // Nearest texel keeps the bitmap text crisp when stretched.
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return texture_ != nullptr;
  }
  bool present(const uint32_t* pixels, PixelRect source, PixelRect destination) override {
    if (!texture_) return false;
    if (SDL_UpdateTexture(texture_, nullptr, pixels, SCREEN_WIDTH * 4) != 0) return false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (SDL_RenderClear(renderer_) != 0) return false;
    const SDL_Rect src{source.left, source.top, source.right - source.left,
                       source.bottom - source.top};
    const SDL_Rect dst{destination.left, destination.top, destination.right - destination.left,
                       destination.bottom - destination.top};
    if (SDL_RenderCopy(renderer_, texture_, &src, &dst) != 0) return false;
    SDL_RenderPresent(renderer_);
    noteFramePresented();
    if (paces_) keepCheckingPace();
    return true;
  }
  // A lost renderer loses its textures; make the streaming one again.
  void reset() override { createTexture(); }
  bool pacesAtSixtyHz() const override { return paces_; }

 private:
  // While the vertical blank paces the game, its presents must keep coming
  // 1/60 s apart; when they stop, presents no longer wait for it and the
  // game's timer paces again, so play keeps its speed.
  void keepCheckingPace() {
    const double ms = double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
    if (pacing_.notePresent(ms)) return;
    paces_ = false;
    SDL_RenderSetVSync(renderer_, 0);
  }
  PresentPacing pacing_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  bool paces_;
};

// The plain software presenter: the back buffer copied straight into the
// window's own surface (scaled to the nearest pixel where the window is
// larger) and shown, with no texture upload and no second blit. A surface of
// exactly the picture's size is offered to the device to draw in, so an
// unmoved picture is shown without a copy at all.
class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {
    SDL_AddEventWatch(&SurfacePresenter::watch, this);
  }
  ~SurfacePresenter() override { SDL_DelEventWatch(&SurfacePresenter::watch, this); }
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  // The window surface in the back buffer's own layout (32-bit, 8-bit red,
  // green, blue), or null.
  static SDL_Surface* usableSurface(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->format->BytesPerPixel != 4 || s->format->Rmask != 0x00FF0000 ||
        s->format->Gmask != 0x0000FF00 || s->format->Bmask != 0x000000FF)
      return nullptr;
    return s;
  }

  bool present(const uint32_t* pixels, PixelRect source, PixelRect destination) override {
    if (plane_ && pixels == plane_) {
      // Drawn in the surface itself, where it is shown (the device draws in
      // the plane only for unmoved pictures). The surface is not fetched
      // again: fetching one that SDL has let go would free it.
      if (SDL_UpdateWindowSurface(window_) != 0) return false;
      noteFramePresented();
      return true;
    }
    plane_ = nullptr;
    SDL_Surface* s = usableSurface(window_);
    if (!s) return false;
    const int srcW = source.right - source.left, srcH = source.bottom - source.top;
    const int dstW = destination.right - destination.left;
    const int dstH = destination.bottom - destination.top;
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 || source.left < 0 || source.top < 0 ||
        source.right > SCREEN_WIDTH || source.bottom > SCREEN_HEIGHT)
      return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    // The part of the destination inside the window; the rest shows black.
    const int x0 = std::max(0, destination.left), x1 = std::min(s->w, destination.right);
    const int y0 = std::max(0, destination.top), y1 = std::min(s->h, destination.bottom);
    const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
    if (x0 >= x1 || y0 >= y1) {
      SDL_FillRect(s, nullptr, black);
    } else {
      // Only the bands the picture leaves uncovered.
      const SDL_Rect bands[4] = {{0, 0, s->w, y0}, {0, y1, s->w, s->h - y1},
                                 {0, y0, x0, y1 - y0}, {x1, y0, s->w - x1, y1 - y0}};
      for (const SDL_Rect& band : bands)
        if (band.w > 0 && band.h > 0) SDL_FillRect(s, &band, black);
    }
    const PixelPlane window{static_cast<uint32_t*>(s->pixels), s->w, s->h, size_t(s->pitch) / 4};
    scaleNearest(pixels, SCREEN_WIDTH, source, window, destination, columns_);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (SDL_UpdateWindowSurface(window_) != 0) return false;
    if (isWholePicture(source) && isWholePicture(destination) && s->w == SCREEN_WIDTH &&
        s->h == SCREEN_HEIGHT && s->pitch == SCREEN_WIDTH * 4 && !SDL_MUSTLOCK(s))
      plane_ = static_cast<uint32_t*>(s->pixels);
    noteFramePresented();
    return true;
  }
  // The surface is fetched again at every present but one drawn in it.
  void reset() override { plane_ = nullptr; }
  bool pacesAtSixtyHz() const override { return false; }
  uint32_t* drawingPlane() override { return plane_; }

 private:
  // A window whose size changes gets a new surface at the next fetch, and the
  // old one is freed then: the device stops drawing in it first.
  static int SDLCALL watch(void* self, SDL_Event* event) {
    auto* presenter = static_cast<SurfacePresenter*>(self);
    if (presenter->plane_ && event->type == SDL_WINDOWEVENT &&
        event->window.windowID == SDL_GetWindowID(presenter->window_) &&
        (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         event->window.event == SDL_WINDOWEVENT_RESIZED)) {
      presenter->takePlaneBack();
      presenter->plane_ = nullptr;
    }
    return 0;
  }
  SDL_Window* window_;
  uint32_t* plane_ = nullptr;  // the surface's pixels while it may be drawn in
  std::vector<int> columns_;
};

DisplayMode asMode(const SDL_DisplayMode& m) {
  return {m.w, m.h, m.refresh_rate, int(SDL_BITSPERPIXEL(m.format))};
}

}  // namespace

std::optional<SDL_DisplayMode> pickDisplayMode(const std::vector<SDL_DisplayMode>& offered,
                                               const DisplayRequest& r,
                                               const SDL_DisplayMode& desktop) {
  std::vector<DisplayMode> modes;
  for (const SDL_DisplayMode& m : offered) modes.push_back(asMode(m));
  const ModeChoice choice = chooseDisplayMode(modes, r, asMode(desktop));
  if (!choice.mode) return std::nullopt;
  return offered[*choice.mode];
}

bool offersSize(const std::vector<SDL_DisplayMode>& offered, const DisplayRequest& r) {
  for (const SDL_DisplayMode& m : offered)
    if (m.w == r.width && m.h == r.height) return true;
  return false;
}

namespace {

// The display's full-screen modes, and what the common rule makes of them
// (the chosen one in found; choice.mode set when there is one).
ModeChoice findMode(int display, const DisplayRequest& r, SDL_DisplayMode& found) {
  std::vector<SDL_DisplayMode> offered;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) == 0) offered.push_back(m);
  }
  SDL_DisplayMode desktop{};
  SDL_GetDesktopDisplayMode(display, &desktop);
  const std::optional<SDL_DisplayMode> chosen = pickDisplayMode(offered, r, desktop);
  ModeChoice choice;
  choice.sizeOffered = offersSize(offered, r);
  if (chosen) {
    found = *chosen;
    choice.mode = 0;
  }
  return choice;
}

// Presents a few black frames and times them: only a display that really
// waits for a 60 Hz vertical blank spaces them about 16.7 ms apart (a mode
// switch that did not take effect, or a compositor that ignores the wait,
// shows here).
bool presentsAtSixtyHz(SDL_Renderer* renderer) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  std::vector<double> gaps;
  Uint64 last = 0;
  for (int i = 0; i < 16; ++i) {
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (i >= 4) gaps.push_back(double(now - last) * 1000.0 / double(SDL_GetPerformanceFrequency()));
    last = now;
  }
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  const double median = gaps[gaps.size() / 2];
  return median >= 14.0 && median <= 19.5;
}

// The software renderer presents through the window surface. Left alone,
// SDL opens a throw-away OpenGL context to decide how to back that surface,
// which loads the whole GL driver (tens of megabytes and a thread pool) for a
// renderer that never uses it; the plain X framebuffer is what it needs.
// Where the video driver has no framebuffer of its own (Wayland), the window
// surface can only be backed by an accelerated renderer, software OpenGL or
// not: refusing it there would leave nothing that shows a picture.
bool windowSurfaceNeedsRenderer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

SDL_Renderer* createSoftwareRenderer(SDL_Window* window, Uint32 vsync) {
  if (!windowSurfaceNeedsRenderer()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync);
}

// True where no graphics processor can be reached (Linux: no DRM device
// node, no NVIDIA one): every OpenGL there is a software rasterizer.
bool noGraphicsDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const char* node : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
    if (std::filesystem::exists(node, ec)) return false;
  return true;
#else
  return false;
#endif
}

// True when the accelerated renderer draws through an OpenGL that is itself
// a software rasterizer (Mesa's llvmpipe, softpipe or swrast): it costs far
// more processor time than our own presenter for the same picture.
bool isSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current right after its creation.
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  std::string lower(reinterpret_cast<const char*>(name));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(soft) != std::string::npos) return true;
  return false;
}

// The accelerated renderer, or null; software is set instead when it would
// only be a software OpenGL, or when no graphics device can be reached at
// all: our software presenter does the same work for a fraction of the
// processor time.
SDL_Renderer* createAcceleratedRenderer(SDL_Window* window, Uint32 vsync, bool& software) {
  software = false;
  if (windowSurfaceNeedsRenderer()) return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
  software = noGraphicsDevice();
  if (software) return nullptr;
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (r && isSoftwareGl(r)) {
    SDL_DestroyRenderer(r);
    software = true;
    return nullptr;
  }
  return r;
}

}  // namespace

void noteFramePresented() {
  if (framePresented) return;  // only the main thread sets it
  {
    std::lock_guard<std::mutex> lock(presentedMutex);
    framePresented = true;
  }
  presentedChanged.notify_all();
}

bool waitFirstFramePresented(int timeoutMs) {
  std::unique_lock<std::mutex> lock(presentedMutex);
  return presentedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [] { return framePresented; });
}

int openSdlDisplay(const DisplayRequest& r, std::unique_ptr<Presenter>& presenter) {
  SDL_Window* window = sdlWindow();
  if (!window) return 1;
  // (Whether a full-screen window minimises on focus loss is set with the
  // window itself, before video starts.)
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0) display = 0;
  if (r.fullScreen) {
    SDL_DisplayMode mode;
    const ModeChoice choice = findMode(display, r, mode);
    if (!choice.sizeOffered) {
      setDisplayFailureReason(missingSizeReason(r.width, r.height));
      return 2;
    }
    if (!choice.mode) return 4;
    SDL_DisplayMode desktop;
    const bool knowDesktop = SDL_GetDesktopDisplayMode(display, &desktop) == 0;
    SDL_SetWindowDisplayMode(window, &mode);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    if (knowDesktop) noteModeSwitch(desktop, mode);
  }
  if (r.renderer < 0 || r.renderer > 2) return 3;

  const bool vsync = r.fullScreen && r.vsyncWait;
  const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // 0: accelerated; 1: accelerated, else software; 2: software.
  bool software = r.renderer == 2;
  SDL_Renderer* renderer = nullptr;
  if (!software) {
    renderer = createAcceleratedRenderer(window, vsyncFlag, software);
    if (!renderer && !software) {
      if (r.renderer == 0) return 2;
      software = true;
    }
  }
  if (software) {
    // Without a wait for the vertical blank, straight into the window.
    if (!vsync && !windowSurfaceNeedsRenderer()) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (SurfacePresenter::usableSurface(window)) {
        presenter = std::make_unique<SurfacePresenter>(window);
        return 0;
      }
    }
    renderer = createSoftwareRenderer(window, vsyncFlag);
  }
  if (!renderer) return 2;

  // The display paces the game only when presenting really waits for a
  // 60 Hz vertical blank: the mode switch took effect, the renderer syncs,
  // and presents do come 1/60 s apart.
  bool paces = false;
  if (vsync) {
    SDL_DisplayMode current;
    SDL_RendererInfo info;
    paces = SDL_GetCurrentDisplayMode(display, &current) == 0 &&
            isSixtyHz(current.refresh_rate) && SDL_GetRendererInfo(renderer, &info) == 0 &&
            (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && presentsAtSixtyHz(renderer);
  }
  auto sdl = std::make_unique<SdlPresenter>(renderer, paces);
  if (!sdl->createTexture()) return 2;
  presenter = std::move(sdl);
  return 0;
}

}  // namespace platform
