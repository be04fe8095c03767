// UTF-8, the program's text, to UTF-16 for Windows calls and back.
#pragma once
#include <string>

namespace platform::win32 {

// Invalid UTF-8 sequences become U+FFFD, so a damaged name still shows.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

}  // namespace platform::win32
