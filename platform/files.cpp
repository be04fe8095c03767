/*
 * Answers file requests without touching a disk: reads yield nothing, writes, copies and folder
 * creation report failure, and the working directory is "."; the vector overload forwards to the
 * pointer one.
 */
#include "platform/files.h"
namespace platform {
std::string workingDirectory() { return "."; }
bool makeFolder(const std::string&) { return false; }
bool fileExists(const std::string&) { return false; }
std::optional<std::vector<uint8_t>> readFile(const std::string&, size_t) { return std::nullopt; }
bool replaceFile(const std::string&, const void*, size_t) { return false; }
bool replaceFile(const std::string& p, const std::vector<uint8_t>& d) { return replaceFile(p, d.data(), d.size()); }
bool copyFile(const std::string&, const std::string&) { return false; }
}  // namespace platform
