// The real display: full-screen mode choice, the renderer, and presenting the
// back buffer through a streaming texture stretched onto the window.
#include "platform/sdl/display.h"
#include "platform/sdl/display_modes.h"

#include <algorithm>
#include <vector>

#include "platform/common/display_mode.h"
#include "platform/common/present_pacing.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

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
SDL_Renderer* createSoftwareRenderer(SDL_Window* window, Uint32 vsync) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync);
}

SDL_Renderer* createRenderer(SDL_Window* window, int choice, Uint32 vsync) {
  switch (choice) {
    case 0: return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    case 1:
      if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync))
        return r;
      return createSoftwareRenderer(window, vsync);
    default: return createSoftwareRenderer(window, vsync);
  }
}

}  // namespace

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
  SDL_Renderer* renderer = createRenderer(window, r.renderer, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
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
