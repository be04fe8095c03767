// The system font of a run that never looks at pixels: no font, so text of
// the system font draws nothing, as on a machine without a Japanese font.
#include "platform/system_font.h"

namespace platform {

struct SystemFont::Impl {
  std::string file;
  int height = 0;
};

SystemFont::SystemFont(const std::string&) : impl_(std::make_unique<Impl>()) {}
SystemFont::~SystemFont() = default;
void SystemFont::prepare() {}
bool SystemFont::available() const { return false; }
const std::string& SystemFont::fontFile() const { return impl_->file; }
void SystemFont::select(int height) { impl_->height = height; }
int SystemFont::height() const { return impl_->height; }
size_t SystemFont::cachedCount() const { return 0; }
void SystemFont::draw(RenderDevice&, int, int, const std::string&, uint32_t, PixelRect) {}

}  // namespace platform
