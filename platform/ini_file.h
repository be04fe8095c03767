// INI file reads and writes: sections and keys compare case-insensitively,
// a missing file or key gives the default, a write keeps every other line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The longest settings file read; a longer one reads as missing and is
// never rewritten.
constexpr size_t kIniMaxBytes = 64 * 1024;

// Integer read: leading blanks skipped, optional sign, decimal digits up to
// the first non-digit; no digits gives 0; a missing key gives the default.
int readIniInt(const std::string& path, const std::string& section,
               const std::string& key, int defaultValue);

// String read, cut to bufferSize - 1 bytes (room for the end mark). A value
// surrounded by one pair of quotes loses them.
std::string readIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue,
                          size_t bufferSize);

// The same string read over a file's bytes already in memory.
std::string readIniStringFrom(const std::vector<uint8_t>& bytes, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              size_t bufferSize);

// Writes key=value into section, creating file, section or key as needed and
// keeping every other line. The file is replaced atomically. False on failure.
bool writeIniString(const std::string& path, const std::string& section,
                    const std::string& key, const std::string& value);

}  // namespace platform
