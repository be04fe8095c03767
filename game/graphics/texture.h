// One picture sheet from data/, loaded into a device texture.
#pragma once
#include <stdexcept>

namespace platform {
class DeviceTexture;
}

enum TextureFilter { FILTER_NONE = 1, FILTER_POINT = 2, FILTER_LINEAR = 3 };

struct TextureLoadError : std::runtime_error {
  TextureLoadError() : std::runtime_error("DDSファイルががが") {}
};

class Texture {
 public:
  // Loads file (relative to the working directory); throws TextureLoadError.
  Texture(const char* file, int filter);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  void release();

  platform::DeviceTexture* texture = nullptr;
};

// The six sheets loaded at start-up, released by the game core's destructor.
extern Texture* fontTexture;
extern Texture* charaTexture;
extern Texture* bombTexture;
extern Texture* lightTexture;
extern Texture* logoTexture;
extern Texture* circleTexture;
