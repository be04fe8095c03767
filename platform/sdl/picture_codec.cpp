// BMP and PNG files through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/common/picture_codec.h"

namespace platform {
namespace {

LoadedImage failure(std::string why) {
  LoadedImage r;
  r.error = std::move(why);
  return r;
}

// The test is made on 64 bits, so a zero or huge side is refused before anything narrows it.
bool sideOk(uint64_t side) { return side >= 1 && side <= uint64_t(MAX_IMAGE_SIDE); }

}  // namespace

LoadedImage decodeBmpOrPng(const uint8_t* d, size_t size, bool png) {
  uint64_t w = 0, h = 0;
  // The size is checked before SDL_image allocates anything for it.
  if (!pictureHeaderSize(d, size, png, w, h)) return failure("picture header cut short");
  if (!sideOk(w) || !sideOk(h)) return failure("picture size out of range");
  // The stream reads straight from d without a copy, so d must stay valid until decoding is done.
  SDL_RWops* rw = SDL_RWFromConstMem(d, int(size));
  if (!rw) return failure(SDL_GetError());
  // The 1 hands rw to SDL_image, which closes it whether or not decoding succeeds.
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, png ? "PNG" : "BMP");
  if (!loaded) return failure(std::string("picture not readable: ") + IMG_GetError());
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return failure(SDL_GetError());
  LoadedImage img;
  // The decoded surface, not the header, sets the texture's size, so its sides are checked too.
  if (sideOk(uint64_t(argb->w)) && sideOk(uint64_t(argb->h))) {
    img.texture = std::make_unique<DeviceTexture>(argb->w, argb->h);
    img.pictureWidth = argb->w;
    img.pictureHeight = argb->h;
    SDL_LockSurface(argb);
    // Copied row by row: the surface's pitch is in bytes and may include padding, the texture's
    // stride is in texels.
    for (int y = 0; y < argb->h; ++y)
      std::memcpy(img.texture->texels() + size_t(y) * img.texture->width(),
                  static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch,
                  size_t(argb->w) * 4);
    SDL_UnlockSurface(argb);
  } else {
    img.error = "picture size out of range";
  }
  SDL_FreeSurface(argb);
  return img;
}

// Wraps the caller's pixels without copying, so rows must be packed with no gap: 100 pixels wide
// means 400 bytes a row.
bool writePngFile(const std::string& path, const uint32_t* argb, int width, int height) {
  if (!argb || width <= 0 || height <= 0) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height,
                                                      32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace platform
