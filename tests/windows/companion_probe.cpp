// Started by the shell test by its base name: writes companion-ran.txt
// beside itself, with the number of arguments it was given.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char**) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  std::ofstream(std::filesystem::path(folder + L"companion-ran.txt")) << argc - 1 << "\n";
  return 0;
}
