#include "platform/windows/boxes.h"

#include "platform/windows/wide_text.h"

namespace platform::win32 {
namespace {

thread_local HHOOK boxHook = nullptr;

// Names the Yes and No buttons as the box is about to show, then steps aside.
LRESULT CALLBACK nameButtons(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDYES, L"はい");
    SetDlgItemTextW(box, IDNO, L"いいえ");
    UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
    return 0;
  }
  return CallNextHookEx(boxHook, code, wParam, lParam);
}

}  // namespace

BoxAnswer showBox(HWND owner, const std::string& text, const std::string& caption,
                  BoxButtons buttons) {
  const std::wstring wideText = widen(text);
  const std::wstring wideCaption = widen(caption);
  UINT style = MB_SETFOREGROUND | (owner ? MB_APPLMODAL : MB_TASKMODAL);
  if (buttons == BoxButtons::YesNo) {
    style |= MB_YESNO | MB_DEFBUTTON1;
    boxHook = SetWindowsHookExW(WH_CBT, nameButtons, nullptr, GetCurrentThreadId());
  } else {
    style |= MB_OK;
  }
  const int pressed = MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), style);
  if (boxHook) {
    UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
  }
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  // A box that could not be shown answers its default.
  if (pressed == 0) return BoxAnswer::Yes;
  return pressed == IDYES ? BoxAnswer::Yes : BoxAnswer::No;
}

}  // namespace platform::win32
