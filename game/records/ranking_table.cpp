#include "game/records/ranking_table.h"
#include <cstring>
const char* const kRankingFileName = "ranking.dat";
void formatDateText(char out[10]) { std::memcpy(out, " 06/01/01", 10); }  // stub
RankingTable::RankingTable() { std::memset(date, 0, sizeof date); std::memset(scoreLow, 0, sizeof scoreLow); checksum = 0; std::memset(scoreHigh, 0, sizeof scoreHigh); std::memset(chain, 0, sizeof chain); std::memset(bestFeverChain, 0, sizeof bestFeverChain); reserved = 85; }
void RankingTable::load() {}
int RankingTable::insertResult(uint32_t, uint32_t, int32_t, int32_t) { return -1; }
int32_t RankingTable::computeChecksum() const { return 0; }
void RankingTable::resetToDefaults() {}
void RankingTable::readBytes(const uint8_t*, size_t) {}
std::vector<uint8_t> RankingTable::toBytes() const { return std::vector<uint8_t>(kRankingFileSize); }
std::string RankingTable::dateText(int) const { return {}; }
