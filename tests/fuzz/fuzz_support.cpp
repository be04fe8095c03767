/*
 * Gives each fuzzing process one scratch folder, created on the first request and deleted by an
 * exit handler, and writes whole input files for readers that take a path. A failed write ends in
 * the same abort as a failed check, so a target does not go on with a partial file.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fuzz {

void checkFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n", what, file, line);
  std::abort();
}

const std::string& scratchFolder() {
  // Never destroyed, so the removal at exit still knows the name.
  static const std::string* folder = [] {
    std::random_device entropy;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::filesystem::path made;
    // create_directory returns false when the name already exists, so a collision draws another
    // number.
    do {
      made = base / ("vx-fuzz-" + std::to_string(entropy()));
    } while (!std::filesystem::create_directory(made));
    auto* name = new std::string(made.string());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return name;
  }();
  return *folder;
}

std::string scratchPath(const std::string& name) { return scratchFolder() + "/" + name; }

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffered bytes, so the check after it also catches a late write error.
  out.close();
  FUZZ_CHECK(out.good());
}

}  // namespace fuzz
