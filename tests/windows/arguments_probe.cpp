// Started by the arguments test with a command line of its choosing:
// writes arguments.txt beside itself, one argument a line, as the game
// receives them (UTF-8 from the wide command line).
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

int main(int argc, char** argv) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  std::ofstream out(std::filesystem::path(folder + L"arguments.txt"), std::ios::binary);
  for (const std::string& argument : platform::programArguments(argc, argv)) out << argument << "\n";
  return 0;
}
