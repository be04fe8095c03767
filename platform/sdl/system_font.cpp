// The system font: the file the platform names, rendered with SDL_ttf.
#include "platform/system_font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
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
  std::string file;
  int face = 0;  // inside a TrueType collection
  bool ttfStarted = false;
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
  const FontFace found = findJapaneseFont(family);
  impl_->file = found.file;
  impl_->face = found.face;
  if (!impl_->file.empty()) impl_->ttfStarted = TTF_Init() == 0;
  if (!impl_->ttfStarted) impl_->file.clear();
}

SystemFont::~SystemFont() {
  impl_->cache.clear();
  for (auto& [h, f] : impl_->fonts)
    if (f) TTF_CloseFont(f);
  if (impl_->ttfStarted) TTF_Quit();
}

bool SystemFont::available() const { return !impl_->file.empty(); }
const std::string& SystemFont::fontFile() const { return impl_->file; }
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
