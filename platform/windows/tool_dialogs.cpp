// The tool's dialog as a Windows dialog made from a template in memory: the
// same controls, texts, places (in dialog units) and default button as the
// GTK form, in the system's dialog font.
#include "platform/windows/tool_dialogs.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/windows/boxes.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_services.h"

namespace platform::win32 {
namespace {

constexpr WORD kSendId = IDOK;  // Return presses it, as the default button
constexpr WORD kShowRankingId = 1001;
constexpr WORD kNameBoxId = 1002;
constexpr WORD kLabelId = 1003;
constexpr WORD kNoteId = 1004;
// Predefined control classes, named by their atoms in a template.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

// Builds a DLGTEMPLATEEX with its items, each on a DWORD boundary.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short x, short y, short cx, short cy, const std::wstring& title,
                 WORD pointSize, const std::wstring& font) {
    word(1);       // version
    word(0xFFFF);  // extended template
    dword(0);      // help id
    dword(0);      // extended style
    dword(style);
    countAt_ = bytes_.size();
    word(0);  // item count, filled in as items are added
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    word(0);  // no menu
    word(0);  // the standard dialog class
    text(title);
    word(pointSize);
    word(FW_NORMAL);
    bytes_.push_back(0);  // not italic
    bytes_.push_back(DEFAULT_CHARSET);
    text(font);
  }

  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD controlClass,
            const std::wstring& title) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    dword(0);  // help id
    dword(0);  // extended style
    dword(style | WS_CHILD | WS_VISIBLE);
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    dword(id);
    word(0xFFFF);
    word(controlClass);
    text(title);
    word(0);  // no creation data
    uint16_t count = static_cast<uint16_t>(bytes_[countAt_] | bytes_[countAt_ + 1] << 8) + 1;
    bytes_[countAt_] = static_cast<uint8_t>(count);
    bytes_[countAt_ + 1] = static_cast<uint8_t>(count >> 8);
  }

  // A DWORD-aligned copy, as the dialog manager reads it.
  std::vector<DWORD> finished() const {
    std::vector<DWORD> aligned((bytes_.size() + 3) / 4, 0);
    std::copy(bytes_.begin(), bytes_.end(), reinterpret_cast<uint8_t*>(aligned.data()));
    return aligned;
  }

 private:
  void word(WORD w) {
    bytes_.push_back(static_cast<uint8_t>(w));
    bytes_.push_back(static_cast<uint8_t>(w >> 8));
  }
  void dword(DWORD d) {
    word(static_cast<WORD>(d));
    word(static_cast<WORD>(d >> 16));
  }
  void text(const std::wstring& s) {
    for (wchar_t c : s) word(static_cast<WORD>(c));
    word(0);
  }

  std::vector<uint8_t> bytes_;
  size_t countAt_ = 0;
};

// Widens a control whose text does not fit its rectangle in the dialog's
// font, as the GTK form gives a label or button its natural width.
void fitToText(HWND dialog, int id, int margin) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return;
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT box;
  GetWindowRect(control, &box);
  const int width = extent.cx + margin;
  if (width <= box.right - box.left) return;
  SetWindowPos(control, nullptr, 0, 0, width, box.bottom - box.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

struct WindowsToolDialogs::State {
  HWND dialog = nullptr;
  std::optional<DialogEvent> pending;
  bool shown = false;

  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      fitToText(dialog, kLabelId, 0);
      fitToText(dialog, kSendId, 8);
      fitToText(dialog, kShowRankingId, 8);
      return FALSE;  // the focus is set when the dialog is first shown
    }
    auto* self = reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (LOWORD(wParam) == kSendId) self->pending = DialogEvent::Send;
        else if (LOWORD(wParam) == kShowRankingId) self->pending = DialogEvent::ShowRanking;
        // Escape's cancel does nothing, as in the GTK form.
        return TRUE;
      case WM_CLOSE:
        // The close box only reports; the tool decides what ends.
        self->pending = DialogEvent::Close;
        return TRUE;
      default:
        return FALSE;
    }
  }
};

WindowsToolDialogs::WindowsToolDialogs() : state_(std::make_unique<State>()) {}

WindowsToolDialogs::~WindowsToolDialogs() {
  if (state_->dialog) DestroyWindow(state_->dialog);
}

BoxAnswer WindowsToolDialogs::show(const std::string& text, const std::string& caption,
                                   BoxButtons buttons, bool ownedByDialog) {
  return showBox(ownedByDialog ? state_->dialog : nullptr, text, caption, buttons);
}

bool WindowsToolDialogs::openDialog(DialogForm form, const std::string& note) {
  State& s = *state_;
  if (s.dialog) DestroyWindow(s.dialog);
  s.dialog = nullptr;

  const bool registerOnly = form == DialogForm::RegisterOnly;
  // Centred on the screen, in the system's dialog font; the note line makes
  // it taller.
  DialogTemplate t(DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION |
                       WS_SYSMENU,
                   0, 0, 171, static_cast<short>(note.empty() ? 61 : 84), L"ランキング送信", 9,
                   L"MS Shell Dlg");
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 39, 46, 14, kSendId, kButtonClass,
         registerOnly ? L"登録" : L"送信");
  if (!registerOnly)
    t.item(BS_PUSHBUTTON | WS_TABSTOP, 105, 39, 55, 14, kShowRankingId, kButtonClass,
           L"ランキング表示");
  // Shown but not editable: the name comes from config.ini or the login.
  t.item(ES_AUTOHSCROLL | ES_LEFT | WS_BORDER | WS_DISABLED, 30, 14, 72, 14, kNameBoxId, kEditClass,
         L"");
  t.item(SS_LEFT, 12, 17, 15, 8, kLabelId, kStaticClass, L"名前");
  // Its lines break where the text breaks them (two at most).
  if (!note.empty()) t.item(SS_LEFT, 12, 58, 155, 18, kNoteId, kStaticClass, widen(note));
  const std::vector<DWORD> memory = t.finished();
  s.dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                        reinterpret_cast<LPCDLGTEMPLATEW>(memory.data()), nullptr,
                                        State::procedure, reinterpret_cast<LPARAM>(&s));
  s.shown = false;
  return s.dialog != nullptr;
}

void WindowsToolDialogs::setNameText(const std::string& text) {
  if (state_->dialog) SetDlgItemTextW(state_->dialog, kNameBoxId, widen(text).c_str());
}

std::string WindowsToolDialogs::nameText() {
  if (!state_->dialog) return {};
  HWND box = GetDlgItem(state_->dialog, kNameBoxId);
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  return narrow(text);
}

DialogEvent WindowsToolDialogs::waitEvent() {
  State& s = *state_;
  if (!s.dialog) return DialogEvent::Close;
  if (!s.shown) {
    ShowWindow(s.dialog, SW_SHOWNORMAL);
    SetFocus(GetDlgItem(s.dialog, kSendId));
    s.shown = true;
  }
  SetForegroundWindow(s.dialog);
  s.pending.reset();
  MSG message;
  while (!s.pending) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) return DialogEvent::Close;
    // The dialog manager's keys: Return for the default button, Tab.
    if (IsDialogMessageW(s.dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return *s.pending;
}

}  // namespace platform::win32

namespace platform {

ToolDialogs& win32ToolDialogs() {
  static win32::WindowsToolDialogs dialogs;
  return dialogs;
}

}  // namespace platform
