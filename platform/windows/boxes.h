// Message boxes with the program's own button texts: OK, or はい and いいえ
// with はい the default, whatever language Windows speaks.
#pragma once
#include <windows.h>

#include <string>

#include "platform/message_box.h"

namespace platform::win32 {

BoxAnswer showBox(HWND owner, const std::string& text, const std::string& caption,
                  BoxButtons buttons);

}  // namespace platform::win32
