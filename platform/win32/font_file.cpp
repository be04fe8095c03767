// The Japanese Gothic font on Windows: the system's own, which come as
// TrueType collections (the face is chosen by its index), else the
// IPAGothic file shipped beside the game.
#include "platform/win32/font_file.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

bool exists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

FontFile findJapaneseFont() {
  wchar_t windows[MAX_PATH];
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::wstring fonts = std::wstring(windows, length) + L"\\Fonts\\";
    // MS UI Gothic is the second face of its collection; the others lead theirs.
    const struct {
      const wchar_t* file;
      int face;
    } system[] = {{L"msgothic.ttc", 1}, {L"YuGothM.ttc", 0}, {L"meiryo.ttc", 0}};
    for (const auto& candidate : system)
      if (exists(fonts + candidate.file)) return {narrow(fonts + candidate.file), candidate.face};
  }
  const std::wstring shipped = programFolder() + L"\\ipag.ttf";
  if (exists(shipped)) return {narrow(shipped), 0};
  return {};
}

}  // namespace platform::win32
