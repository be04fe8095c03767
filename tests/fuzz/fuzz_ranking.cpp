// The ranking record over any ranking.dat: RankingTable::load as start-up
// runs it, and readBytes over the bytes alone. A load keeps the file as read
// when its checksum holds and otherwise leaves the default table, with
// checksum and reserved word zero.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/records/ranking_table.h"

namespace {

bool isDefaultTable(const RankingTable& t) {
  RankingTable defaults;
  defaults.resetToDefaults();
  defaults.checksum = 0;
  defaults.reserved = 0;
  return t.toBytes() == defaults.toBytes();
}

// The record a fresh table shows after reading these bytes over its image.
std::vector<uint8_t> overlaid(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image = RankingTable().toBytes();
  std::copy(data, data + std::min(size, image.size()), image.begin());
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool entered = [] {
    std::filesystem::current_path(fuzz::scratchFolder());
    return true;
  }();
  (void)entered;

  RankingTable read;
  read.readBytes(data, size);
  FUZZ_CHECK(read.toBytes() == overlaid(data, size));
  for (int slot = 0; slot < kRankingSlots; ++slot) FUZZ_CHECK(read.dateText(slot).size() <= 10);
  FUZZ_CHECK(read.dateText(-1).empty() && read.dateText(kRankingSlots).empty());

  fuzz::writeFile(kRankingFileName, data, size);
  RankingTable loaded;
  loaded.load();
  if (read.computeChecksum() == read.checksum) {
    FUZZ_CHECK(loaded.toBytes() == read.toBytes());
  } else {
    FUZZ_CHECK(isDefaultTable(loaded));
  }
  return 0;
}
