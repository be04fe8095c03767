// Writes ranking.dat into the working directory through the game's record
// code: the default table with a best entry of 123456, chain 42, A.C 7,
// dated " 25/03/24", and its checksum.
#include <cstring>
#include <fstream>

#include "game/records/ranking_table.h"

int main() {
  RankingTable table;
  table.resetToDefaults();
  table.scoreLow[0] = 123456;
  table.chain[0] = 42;
  table.bestFeverChain[0] = 7;
  std::memcpy(table.date[0], " 25/03/24", 10);
  table.checksum = table.computeChecksum();
  const std::vector<uint8_t> bytes = table.toBytes();
  std::ofstream out(kRankingFileName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
