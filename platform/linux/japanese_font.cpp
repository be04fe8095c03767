// The Japanese system font on Linux, through fontconfig.
#include "platform/sdl/japanese_font.h"

#include <fontconfig/fontconfig.h>

namespace platform {

// A family name, or a fallback fontconfig offers for it, that covers Japanese.
FontFace findJapaneseFont(const std::string& family) {
  if (!FcInit()) return {};
  FontFace face;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    FcCharSet* chars = nullptr;
    // Hiragana "a" and the kanji of "kanji": a font without them is no use.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
        FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x6F22))
      face.file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return face;
}

}  // namespace platform
