/*
 * Gives the Windows login name as UTF-8, or "player" when the call fails or the name is empty.
 */
#include "platform/user.h"

#include <windows.h>
#include <lmcons.h>

#include "platform/windows/wide_text.h"

namespace platform {

std::string loginName() {
  wchar_t name[UNLEN + 1];
  DWORD length = UNLEN + 1;
  // The returned length counts the closing null, so 1 means empty.
  if (GetUserNameW(name, &length) && length > 1) return win32::narrow(std::wstring(name, length - 1));
  return "player";
}

}  // namespace platform
