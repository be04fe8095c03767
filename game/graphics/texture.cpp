// A picture sheet from data/ in a device texture.
#include "game/graphics/texture.h"

#include "platform/image_file.h"
#include "platform/render_device.h"

// The filter only matters for resizing and mip levels; pictures are padded,
// never resized, and drawing samples the top level, so every filter loads alike.
Texture::Texture(const char* file, int) {
  if (!file) throw TextureLoadError();
  platform::LoadedImage image = platform::loadImageFile(file);
  if (!image) throw TextureLoadError();
  texture = image.texture.release();
}

Texture::~Texture() { release(); }

void Texture::release() {
  delete texture;
  texture = nullptr;
}
