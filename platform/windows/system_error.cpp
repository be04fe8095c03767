/*
 * Turns the calling thread's last Windows error code into UTF-8 text, or into its bare number when
 * the system has no words for it.
 */
#include "platform/system_error.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace platform {

std::string lastSystemErrorText() {
  // Read before anything else, since later Windows calls may overwrite the code.
  const DWORD error = GetLastError();
  if (error == 0) return "unknown error";
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 && text ? std::wstring(text, length) : std::wstring();
  // The system allocated this buffer; words already holds its own copy.
  if (text) LocalFree(text);
  // The system ends its sentences with a line break.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
    words.pop_back();
  if (words.empty()) return "error " + std::to_string(error);
  return win32::narrow(words);
}

}  // namespace platform
