#include "game/graphics/texture.h"
Texture::Texture(const char*, int) {}  // stub
Texture::~Texture() { release(); }
void Texture::release() { texture = nullptr; }
