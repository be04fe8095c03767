// The ranking record: its file image, default table, checksum, start-up load
// and the insertion of a finished play. The tool reads the same record.
#include "game/records/ranking_table.h"

#include <cstring>
#include <ctime>

#include "platform/files.h"

const char* const kRankingFileName = "ranking.dat";

namespace {

// The checksum's fixed values; the tool uses the same ones through this file.
constexpr uint32_t kM1 = 1103;
constexpr uint32_t kM2 = 40009;
constexpr uint32_t kM3 = 317;
constexpr uint32_t kM4 = 7717;
constexpr int32_t kN = 1999999973;

// Offsets of the fields in the 528-byte file.
constexpr size_t kDateOffset = 0;
constexpr size_t kScoreLowOffset = 200;
constexpr size_t kChecksumOffset = 280;
constexpr size_t kScoreHighOffset = 284;
constexpr size_t kChainOffset = 364;
constexpr size_t kFeverChainOffset = 444;
constexpr size_t kReservedOffset = 524;

constexpr char kDefaultDate[10] = " 06/01/01";

uint32_t getWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void putWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void putTwoDigits(char* out, int v) {
  v %= 100;
  if (v < 0) v += 100;
  out[0] = static_cast<char>('0' + v / 10);
  out[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

void formatDateText(char out[10]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (const std::tm* t = std::localtime(&now)) local = *t;
  // " YY/MM/DD"
  out[0] = ' ';
  putTwoDigits(out + 1, local.tm_year + 1900);
  out[3] = '/';
  putTwoDigits(out + 4, local.tm_mon + 1);
  out[6] = '/';
  putTwoDigits(out + 7, local.tm_mday);
  out[9] = '\0';
}

RankingTable::RankingTable() { clearRecord(85); }

void RankingTable::clearRecord(int32_t reservedValue) {
  std::memset(date, 0, sizeof date);
  std::memset(scoreLow, 0, sizeof scoreLow);
  checksum = 0;
  std::memset(scoreHigh, 0, sizeof scoreHigh);
  std::memset(chain, 0, sizeof chain);
  std::memset(bestFeverChain, 0, sizeof bestFeverChain);
  reserved = reservedValue;
}

void RankingTable::resetToDefaults() {
  for (int k = 0; k < kRankingSlots; ++k) {
    scoreLow[k] = 10000u - static_cast<uint32_t>(k % 10) * 1000u;
    scoreHigh[k] = 0;
    chain[k] = 0;
    bestFeverChain[k] = 0;
    std::memcpy(date[k], kDefaultDate, sizeof date[k]);
  }
}

int32_t RankingTable::computeChecksum() const {
  // Signed 32-bit arithmetic with wrap-around, done unsigned so that no
  // overflow is undefined; the remainder is the truncating signed one.
  uint32_t sum = 0;
  for (int i = 0; i < kRankingRows; ++i) {
    sum += scoreLow[i] * kM1;
    sum += scoreHigh[i] * kM2;
    sum += static_cast<uint32_t>(chain[i]) * kM3;
    sum += static_cast<uint32_t>(bestFeverChain[i]) * kM4;
    sum = static_cast<uint32_t>(static_cast<int32_t>(sum) % kN);
  }
  return static_cast<int32_t>(sum);
}

void RankingTable::readBytes(const uint8_t* data, size_t size) {
  // Overlay the bytes on the current image, so a short file replaces only
  // the start of the record.
  std::vector<uint8_t> image = toBytes();
  if (data && size > 0) std::memcpy(image.data(), data, size < image.size() ? size : image.size());
  const uint8_t* p = image.data();
  for (int k = 0; k < kRankingSlots; ++k) {
    std::memcpy(date[k], p + kDateOffset + 10 * k, 10);
    scoreLow[k] = getWord(p + kScoreLowOffset + 4 * k);
    scoreHigh[k] = getWord(p + kScoreHighOffset + 4 * k);
    chain[k] = static_cast<int32_t>(getWord(p + kChainOffset + 4 * k));
    bestFeverChain[k] = static_cast<int32_t>(getWord(p + kFeverChainOffset + 4 * k));
  }
  checksum = static_cast<int32_t>(getWord(p + kChecksumOffset));
  reserved = static_cast<int32_t>(getWord(p + kReservedOffset));
}

std::vector<uint8_t> RankingTable::toBytes() const {
  std::vector<uint8_t> image(kRankingFileSize, 0);
  uint8_t* p = image.data();
  for (int k = 0; k < kRankingSlots; ++k) {
    std::memcpy(p + kDateOffset + 10 * k, date[k], 10);
    putWord(p + kScoreLowOffset + 4 * k, scoreLow[k]);
    putWord(p + kScoreHighOffset + 4 * k, scoreHigh[k]);
    putWord(p + kChainOffset + 4 * k, static_cast<uint32_t>(chain[k]));
    putWord(p + kFeverChainOffset + 4 * k, static_cast<uint32_t>(bestFeverChain[k]));
  }
  putWord(p + kChecksumOffset, static_cast<uint32_t>(checksum));
  putWord(p + kReservedOffset, static_cast<uint32_t>(reserved));
  return image;
}

std::string RankingTable::dateText(int slot) const {
  if (slot < 0 || slot >= kRankingSlots) return {};
  // A date from the file may lack its zero: never read past its 10 bytes.
  const char* text = date[slot];
  const void* zero = std::memchr(text, '\0', sizeof date[slot]);
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : sizeof date[slot];
  return std::string(text, length);
}

void RankingTable::load() {
  const auto data = platform::readFileStart(kRankingFileName, kRankingFileSize);
  if (!data) {
    resetToDefaults();
    return;
  }
  readBytes(data->data(), data->size());
  if (computeChecksum() != checksum) {
    // Edited or damaged: the whole record is cleared, then the defaults.
    clearRecord(0);
    resetToDefaults();
  }
}

int RankingTable::insertResult(uint32_t newHigh, uint32_t newLow, int32_t newChain,
                               int32_t newFeverChain, bool* unsaved, const char* newDate) {
  if (unsaved) *unsaved = false;
  int position = -1;
  for (int i = 0; i < kRankingRows; ++i) {
    // An equal score goes below the entry it equals.
    if (newHigh > scoreHigh[i] || (newHigh == scoreHigh[i] && newLow > scoreLow[i])) {
      position = i;
      break;
    }
  }
  if (position < 0) return -1;
  const RankingTable before = *this;
  for (int j = kRankingRows - 1; j > position; --j) {
    scoreLow[j] = scoreLow[j - 1];
    scoreHigh[j] = scoreHigh[j - 1];
    chain[j] = chain[j - 1];
    bestFeverChain[j] = bestFeverChain[j - 1];
    std::memcpy(date[j], date[j - 1], sizeof date[j]);
  }
  scoreLow[position] = newLow;
  scoreHigh[position] = newHigh;
  chain[position] = newChain;
  bestFeverChain[position] = newFeverChain;
  if (newDate) {
    // At most 9 characters and the zero, the rest of the 10 bytes zero.
    std::memset(date[position], 0, sizeof date[position]);
    for (size_t k = 0; k + 1 < sizeof date[position] && newDate[k] != '\0'; ++k)
      date[position][k] = newDate[k];
  } else {
    formatDateText(date[position]);
  }
  checksum = computeChecksum();
  // Replaced as one step: a failed write leaves the old file as it was, and
  // the table in memory follows it, so what the game shows is what the next
  // start reads.
  if (!platform::replaceFile(kRankingFileName, toBytes())) {
    *this = before;
    if (unsaved) *unsaved = true;
  }
  return position;
}
