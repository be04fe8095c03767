// The Japanese Gothic font on Windows: the system's own, which come as
// TrueType collections, else the IPAGothic file shipped beside the game.
#include "platform/sdl/japanese_font.h"

#include <windows.h>

#include <SDL_ttf.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/windows/wide_text.h"

namespace platform {
namespace {

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The face of a collection whose family is family; -1 when none is.
int faceNamed(const std::string& file, const char* family) {
  const bool started = TTF_WasInit() || TTF_Init() == 0;
  if (!started) return -1;
  int found = -1;
  for (int face = 0; face < 16 && found < 0; ++face) {
    TTF_Font* font = TTF_OpenFontIndex(file.c_str(), 12, face);
    if (!font) break;
    const char* name = TTF_FontFaceFamilyName(font);
    if (name && std::strcmp(name, family) == 0) found = face;
    TTF_CloseFont(font);
  }
  return found;
}

}  // namespace

// The family the game asks for names a Linux font; on Windows the Gothic
// the system draws its own Japanese interface with comes first.
FontFace findJapaneseFont(const std::string&) {
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::wstring fonts = std::wstring(windows, length) + L"\\Fonts\\";
    const struct {
      const wchar_t* file;
      const char* family;
    } system[] = {{L"msgothic.ttc", "MS UI Gothic"}, {L"YuGothM.ttc", "Yu Gothic UI"},
                  {L"meiryo.ttc", "Meiryo UI"}};
    for (const auto& candidate : system) {
      if (!isFile(fonts + candidate.file)) continue;
      const std::string file = win32::narrow(fonts + candidate.file);
      const int face = faceNamed(file, candidate.family);
      return {file, face < 0 ? 0 : face};
    }
    // IPAGothic installed for all users.
    if (isFile(fonts + L"ipag.ttf")) return {win32::narrow(fonts + L"ipag.ttf"), 0};
  }
  const std::string shipped = joinPath(programFolder(), "ipag.ttf");
  if (isFile(win32::widen(shipped))) return {shipped, 0};
  return {};
}

}  // namespace platform
