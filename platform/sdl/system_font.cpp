// The system font: the file the platform names, rendered with SDL_ttf.
#include "platform/system_font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/sdl/japanese_font.h"

namespace platform {
namespace {

struct Rendered {
  std::unique_ptr<DeviceTexture> image;
  int width = 0, height = 0;
};

// Pictures kept at most; past that the cache starts over.
constexpr size_t CACHE_LIMIT = 256;

}  // namespace

struct SystemFont::Impl {
  std::string family;
  bool lookedUp = false;
  std::string file;
  int face = 0;  // inside a TrueType collection
  bool ttfStarted = false;

  // The font is looked up when first needed, or by prepare() on a thread of
  // its own: a run that never draws text (the replay checker) never starts
  // fontconfig, and the game's first frame does not wait for it. Whoever
  // comes first does the lookup under the lock; ready tells, without it,
  // that the lookup and the preparing thread's opening are both done, so
  // the font's state is the drawing thread's alone from then on.
  std::mutex lookUpLock;
  std::atomic<bool> ready{false};
  std::thread preparing;

  void lookUp() {
    if (ready.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> hold(lookUpLock);
    lookUpHeld();
    ready.store(true, std::memory_order_release);
  }
  void lookUpHeld() {
    if (lookedUp) return;
    lookedUp = true;
    const FontFace found = findJapaneseFont(family);
    file = found.file;
    face = found.face;
    if (!file.empty()) ttfStarted = TTF_Init() == 0;
    if (!ttfStarted) file.clear();
  }
  // On the preparing thread: nothing when the drawing thread looked up first.
  void prepareAt(int h) {
    std::lock_guard<std::mutex> hold(lookUpLock);
    if (lookedUp) return;
    lookUpHeld();
    if (!file.empty()) font(h);
    ready.store(true, std::memory_order_release);
  }
  int height = 16;
  std::map<int, TTF_Font*> fonts;
  // Keyed by text, colour without its alpha (applied when drawing) and height.
  std::map<std::tuple<std::string, uint32_t, int>, Rendered> cache;

  TTF_Font* font(int h) {
    auto it = fonts.find(h);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), h, face);
    // The line height, not the em size, is what must fit the requested pixels.
    for (int size = h; f && TTF_FontHeight(f) > h && size > 1;)
      if (TTF_SetFontSize(f, --size) != 0) break;
    fonts[h] = f;
    return f;
  }

  const Rendered* render(const std::string& text, uint32_t rgb, int h) {
    auto key = std::make_tuple(text, rgb, h);
    auto it = cache.find(key);
    if (it != cache.end()) return &it->second;
    if (cache.size() >= CACHE_LIMIT) cache.clear();
    Rendered& r = cache[key];
    TTF_Font* f = font(h);
    if (!f || text.empty()) return &r;
    const SDL_Color c{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), c);
    if (!s) return &r;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return &r;
    // Wider than the screen is never visible; keep what can be.
    r.width = std::min(argb->w, SCREEN_WIDTH);
    r.height = std::min(argb->h, SCREEN_HEIGHT);
    r.image = std::make_unique<DeviceTexture>(r.width, r.height);
    SDL_LockSurface(argb);
    for (int y = 0; y < r.height; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch);
      std::copy(row, row + r.width, r.image->texels() + size_t(y) * r.image->width());
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return &r;
  }
};

SystemFont::SystemFont(const std::string& family) : impl_(std::make_unique<Impl>()) {
  impl_->family = family;
}

SystemFont::~SystemFont() {
  if (impl_->preparing.joinable()) impl_->preparing.join();
  impl_->cache.clear();
  for (auto& [h, f] : impl_->fonts)
    if (f) TTF_CloseFont(f);
  if (impl_->ttfStarted) TTF_Quit();
}

void SystemFont::prepare() {
  if (impl_->preparing.joinable() || impl_->ready.load(std::memory_order_acquire)) return;
  Impl* impl = impl_.get();
  impl->preparing = std::thread([impl, h = impl->height] { impl->prepareAt(h); });
}

bool SystemFont::available() const {
  impl_->lookUp();
  return !impl_->file.empty();
}
const std::string& SystemFont::fontFile() const {
  impl_->lookUp();
  return impl_->file;
}
void SystemFont::select(int height) { impl_->height = height; }
int SystemFont::height() const { return impl_->height; }
size_t SystemFont::cachedCount() const { return impl_->cache.size(); }

void SystemFont::draw(RenderDevice& device, int x, int y, const std::string& text,
                      uint32_t colour, PixelRect clip) {
  if (!available() || !device.inScene() || (colour >> 24) == 0) return;
  const Rendered* r = impl_->render(text, colour & 0xFFFFFFu, impl_->height);
  if (r->image) device.drawClipped(*r->image, r->width, r->height, x, y, clip, colour >> 24);
}

}  // namespace platform
