// The fuzz targets, the most each reader reads, and the small valid files
// each starts from, made by the game's own writers where it has them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// The frames a fuzzed play of the replay_run target runs: its input is a
// seed and the mouse of these frames, six bytes each.
constexpr size_t kReplayRunFrames = 16;
constexpr size_t kReplayRunInput = 4 + 6 * kReplayRunFrames;

struct Target {
  const char* name;  // program fuzz_<name>, kept inputs in tests/fuzz-regressions/<name>/
  size_t maxLen;     // longest input worth trying: what the reader reads at most
  int timeoutSeconds;  // one input running longer than this is a hang
  std::vector<Bytes> (*seeds)();
};

const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

}  // namespace fuzz
