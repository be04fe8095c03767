// Feeds every kept input of tests/fuzz-regressions/<target>/ to the fuzz
// target's own entry point: a reader that failed once must never fail on
// that input again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/seeds.h"

#define VX_FUZZ_TARGETS(X) \
  X(wav) X(ini) X(midi) X(ranking) X(tool) X(dds) X(bmp) X(replay_file) X(replay) X(server)

#define VX_DECLARE(name) extern "C" int vxFuzz_##name(const uint8_t* data, size_t size);
VX_FUZZ_TARGETS(VX_DECLARE)

namespace {

struct Entry {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

#define VX_ENTRY(name) Entry{#name, vxFuzz_##name},
const Entry kEntries[] = {VX_FUZZ_TARGETS(VX_ENTRY)};

std::vector<std::filesystem::path> keptInputs(const std::string& target) {
  std::vector<std::filesystem::path> files;
  std::filesystem::path folder = std::filesystem::path(VX_REGRESSIONS_DIR) / target;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The input in a buffer of exactly its size, as libFuzzer hands it over, so
// a read past its end is caught.
void feed(const Entry& entry, const std::vector<uint8_t>& bytes, const std::string& what) {
  std::fprintf(stderr, "%s: %s (%zu bytes)\n", entry.name, what.c_str(), bytes.size());
  std::vector<uint8_t> exact(bytes);
  exact.shrink_to_fit();
  EXPECT_EQ(entry.run(exact.data(), exact.size()), 0) << what;
}

// The empty input, the smallest seed, then every kept input of the folder.
void replayAll(const Entry& entry) {
  const fuzz::Target* target = fuzz::findTarget(entry.name);
  ASSERT_NE(target, nullptr);
  // The empty input starts every fuzzing run; the seed shows that the
  // target's own checks hold on a valid file.
  feed(entry, {}, "empty input");
  std::vector<fuzz::Bytes> seeds = target->seeds();
  ASSERT_FALSE(seeds.empty());
  feed(entry, *std::min_element(seeds.begin(), seeds.end(),
                                [](const auto& a, const auto& b) { return a.size() < b.size(); }),
       "smallest seed");
  for (const auto& path : keptInputs(entry.name)) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_TRUE(in.good() || in.eof()) << path;
    feed(entry, bytes, path.filename().string());
  }
}

// One case per target, each in its own process like a fuzzing run.
#define VX_CASE(name) \
  TEST(FuzzRegressions, name) { replayAll(Entry{#name, vxFuzz_##name}); }
VX_FUZZ_TARGETS(VX_CASE)

TEST(FuzzRegressionsCover, EveryFuzzTarget) {
  for (const fuzz::Target& t : fuzz::targets()) {
    bool found = std::any_of(std::begin(kEntries), std::end(kEntries),
                             [&](const Entry& e) { return std::string(e.name) == t.name; });
    EXPECT_TRUE(found) << t.name;
  }
}

}  // namespace
