// The replay checker's system font: none. Nobody sees its picture, so no
// font is looked up and text draws nothing.
#include "platform/system_font.h"

namespace platform {

struct SystemFont::Impl {
  std::string file;
  int height = 16;
};

SystemFont::SystemFont(const std::string&) : impl_(std::make_unique<Impl>()) {}
SystemFont::~SystemFont() = default;
bool SystemFont::available() const { return false; }
const std::string& SystemFont::fontFile() const { return impl_->file; }
void SystemFont::select(int height) { impl_->height = height; }
int SystemFont::height() const { return impl_->height; }
size_t SystemFont::cachedCount() const { return 0; }
void SystemFont::draw(RenderDevice&, int, int, const std::string&, uint32_t, PixelRect) {}

}  // namespace platform
