// setenv and unsetenv for the tests built for Windows, through the C
// library's _putenv_s (an empty value removes the variable there).
#pragma once
#ifdef _WIN32
#include <cstdlib>
#include <filesystem>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value);
}

// A folder's path as Windows keeps it (wide characters), as a value.
inline int setenv(const char* name, const wchar_t* value, int overwrite) {
  return setenv(name, std::filesystem::path(value).string().c_str(), overwrite);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif
