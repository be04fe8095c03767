// The INI reader over any config.ini: every setting the game and the tool
// read, then the tool's write of the name, which must keep every other
// setting as it read before and give back the name it wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

// A few of the game's keys: every read parses the whole file again.
constexpr const char* kIntKeys[] = {"Width", "FullScreen", "SOUND", "BGM"};

struct Settings {
  std::vector<int> numbers;
  std::string name;
  bool operator==(const Settings&) const = default;
};

Settings readSettings(const std::string& path) {
  Settings s;
  for (const char* key : kIntKeys) s.numbers.push_back(platform::readIniInt(path, "CONFIG", key, 7));
  s.name = platform::readIniString(path, "CONFIG", "NAME", "!NO_NAME!", 20);
  FUZZ_CHECK(s.name.size() <= 19);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::scratchPath("config.ini");
  fuzz::writeFile(path, data, size);
  Settings before = readSettings(path);
  std::string longName = platform::readIniString(path, "CONFIG", "NAME", "", 50);
  FUZZ_CHECK(longName.size() <= 49);

  FUZZ_CHECK(platform::writeIniString(path, "CONFIG", "NAME", "Fuzz Name"));
  Settings after = readSettings(path);
  FUZZ_CHECK(after.name == "Fuzz Name");
  after.name = before.name;
  FUZZ_CHECK(after == before);
  return 0;
}
