// fuzz_seeds --list: each target's name, longest input and time limit in
// seconds, one target a line.
// fuzz_seeds NAME FOLDER: writes the target's seed files into FOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/seeds.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (const fuzz::Target& t : fuzz::targets()) std::printf("%s %zu %d\n", t.name, t.maxLen, t.timeoutSeconds);
    return 0;
  }
  const fuzz::Target* target = argc == 3 ? fuzz::findTarget(argv[1]) : nullptr;
  if (!target) {
    std::fprintf(stderr, "usage: fuzz_seeds --list | fuzz_seeds NAME FOLDER\n");
    return 2;
  }
  std::filesystem::create_directories(argv[2]);
  int n = 0;
  for (const fuzz::Bytes& seed : target->seeds()) {
    char name[32];
    std::snprintf(name, sizeof name, "seed-%03d", n++);
    std::ofstream out(std::filesystem::path(argv[2]) / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    if (!out) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", argv[2], name);
      return 1;
    }
  }
  return 0;
}
