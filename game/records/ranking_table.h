// The ten best results: the 528-byte record of ranking.dat and its checksum.
// Compiled into both the game and the tool.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kRankingFileSize = 528;
constexpr int kRankingSlots = 20;
constexpr int kRankingRows = 10;

// " YY/MM/DD" of the current local date, 9 characters and a zero.
void formatDateText(char out[10]);

class RankingTable {
 public:
  RankingTable();
  void load();
  // Position 0-9, or -1 when the result does not enter. An entered result
  // is written to ranking.dat at once, dated with date (" YY/MM/DD", today
  // when null). When that write fails the table goes back to what it was,
  // which is what the file still holds, and *unsaved is set: the position is
  // then the one the result would have had.
  int insertResult(uint32_t scoreHigh, uint32_t scoreLow, int32_t chain, int32_t bestFeverChain,
                   bool* unsaved = nullptr, const char* date = nullptr);
  int32_t computeChecksum() const;
  void resetToDefaults();

  // Reads the record as far as the bytes go (a short file fills the start).
  void readBytes(const uint8_t* data, size_t size);
  // The 528 bytes of the file, little-endian, field by field.
  std::vector<uint8_t> toBytes() const;
  // The date of a slot as text, never read past its 10 bytes.
  std::string dateText(int slot) const;

  char date[kRankingSlots][10];
  uint32_t scoreLow[kRankingSlots];
  int32_t checksum;
  uint32_t scoreHigh[kRankingSlots];
  int32_t chain[kRankingSlots];
  int32_t bestFeverChain[kRankingSlots];
  int32_t reserved;

 private:
  // Every field zero, reserved as given.
  void clearRecord(int32_t reservedValue);
};

extern const char* const kRankingFileName;  // "ranking.dat"

// The game's table (defined with the other single instances).
extern RankingTable rankingTable;
