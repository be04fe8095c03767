/*
 * Touches no file: reads hand back the caller's default, uncut whatever the buffer size, and
 * writes report failure.
 */
#include "platform/ini_file.h"
namespace platform {
int readIniInt(const std::string&, const std::string&, const std::string&, int d) { return d; }
std::string readIniString(const std::string&, const std::string&, const std::string&, const std::string& d, size_t) { return d; }
bool writeIniString(const std::string&, const std::string&, const std::string&, const std::string&) { return false; }
}  // namespace platform
