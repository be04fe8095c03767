// A replay file of any content, read as the title's F1 reads it: the block
// takes the file's bytes field by field, a short file only the start of it,
// and written again it gives those bytes back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/gameplay/play_field.h"
#include "game/records/replay.h"

namespace {
// Replay::load reads from the working directory's replay folder.
bool enterScratchFolder() {
  std::filesystem::current_path(fuzz::scratchFolder());
  std::filesystem::create_directory("replay");
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool entered = enterScratchFolder();
  (void)entered;
  fuzz::writeFile("replay/vx_00.rpy", data, size);
  // What the block held before shows through past the end of a short file.
  ReplayBlock& block = playField.replay;
  Replay::clear();
  block.replaySeed = -1;
  block.recButtons[kRecordFrames - 1] = 0xBEEF;
  static const std::vector<uint8_t> before = Replay::toBytes(block);
  FUZZ_CHECK(Replay::load(0) == 0);
  const std::vector<uint8_t> after = Replay::toBytes(block);
  const size_t read = std::min(size, kReplayFileSize);
  FUZZ_CHECK(after.size() == kReplayFileSize);
  FUZZ_CHECK(std::equal(data, data + read, after.begin()));
  FUZZ_CHECK(std::equal(after.begin() + static_cast<long>(read), after.end(),
                        before.begin() + static_cast<long>(read)));
  return 0;
}
