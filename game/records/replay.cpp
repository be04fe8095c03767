#include "game/records/replay.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/gameplay/play_field.h"
#include "game/records/ranking_table.h"
#include "game/shell/game.h"
#include "platform/files.h"


// The game's ranking record (defined with the other single instances).
extern RankingTable rankingTable;
namespace {
constexpr const char* kLastPlayFile = "replay/vx_00.rpy";
constexpr const char* kBestPlayFile = "replay/vx_01.rpy";
// The 44-byte trailer after the three recorded channels: date, score, seed.
constexpr size_t kReplayTrailerOffset = kReplayFileSize - 44;

// Little-endian writer over the file image, made at its full size first.
struct Writer {
  uint8_t* out;
  template <int Bytes>
  void put(uint32_t value) {
    for (int i = 0; i < Bytes; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
  }
  // A recorded channel: 16 bits a frame.
  template <typename T, size_t N>
  void putWords(const T (&values)[N]) {
    for (size_t k = 0; k < N; ++k) {
      const auto v = static_cast<uint16_t>(values[k]);
      out[2 * k] = static_cast<uint8_t>(v);
      out[2 * k + 1] = static_cast<uint8_t>(v >> 8);
    }
    out += 2 * N;
  }
};

// Little-endian reader over a possibly short image: bytes past its end leave
// the matching bytes of the value as they were, as a short read into the
// block would.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  template <int Bytes>
  uint32_t get(uint32_t old) {
    uint32_t value = 0;
    if (pos + Bytes <= size) {
      for (int i = 0; i < Bytes; ++i) value |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
      pos += Bytes;
      return value;
    }
    value = old;
    for (int i = 0; i < Bytes; ++i, ++pos) {
      if (pos >= size) continue;
      value &= ~(0xFFu << (8 * i));
      value |= static_cast<uint32_t>(data[pos]) << (8 * i);
    }
    return value;
  }
  // A recorded channel; frames past the end of a short image keep theirs.
  template <typename T, size_t N>
  void getWords(T (&values)[N]) {
    if (pos + 2 * N > size) {
      for (T& v : values) v = static_cast<T>(get<2>(static_cast<uint16_t>(v)));
      return;
    }
    const uint8_t* p = data + pos;
    for (size_t k = 0; k < N; ++k) values[k] = static_cast<T>(p[2 * k] | p[2 * k + 1] << 8);
    pos += 2 * N;
  }
};
}  // namespace

namespace Replay {

void clear() { std::memset(&playField.replay, 0, sizeof playField.replay); }

std::vector<uint8_t> toBytes(const ReplayBlock& block) {
  std::vector<uint8_t> out(kReplayFileSize);
  Writer w{out.data()};
  w.putWords(block.recDx);
  w.putWords(block.recDy);
  w.putWords(block.recButtons);
  for (char c : block.replayDate) w.put<1>(static_cast<uint8_t>(c));
  w.put<4>(block.replayScoreLow);
  w.put<4>(static_cast<uint32_t>(block.replaySeed));
  w.put<4>(static_cast<uint32_t>(block.replayReserved));
  return out;
}

void fromBytes(ReplayBlock& block, const uint8_t* data, size_t size) {
  Reader r{data, size};
  r.getWords(block.recDx);
  r.getWords(block.recDy);
  r.getWords(block.recButtons);
  for (char& c : block.replayDate) c = static_cast<char>(r.get<1>(static_cast<uint8_t>(c)));
  block.replayScoreLow = r.get<4>(block.replayScoreLow);
  block.replaySeed = static_cast<int32_t>(r.get<4>(static_cast<uint32_t>(block.replaySeed)));
  block.replayReserved =
      static_cast<int32_t>(r.get<4>(static_cast<uint32_t>(block.replayReserved)));
}

bool save() {
  ReplayBlock& block = playField.replay;
  block.replayScoreLow = playField.scoreLow;
  block.replaySeed = game.playSeed;
  // The date and its zero; the rest of the 32 bytes keeps what it held.
  formatDateText(block.replayDate);
  // Replaced as one step: a crash or a full disk never leaves a torn file.
  return platform::replaceFile(kLastPlayFile, toBytes(block));
}

int load(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "replay/vx_%02d.rpy", index);
  auto data = platform::readFileStart(name, kReplayFileSize);
  if (!data) return 1;
  // A shorter file replaces only the start of the block.
  fromBytes(playField.replay, data->data(), data->size());
  return 0;
}

}  // namespace Replay

namespace {

// Set while F2 would play a play other than rank 1's.
bool bestPlayMismatch = false;

// True when the file is a whole replay whose recorded score and date are
// those of rank 1. (The replay keeps no high score word: two plays of one
// day whose low words are equal are taken as the same.)
bool holdsRankOnesPlay(const char* path) {
  const auto data = platform::readFileStart(path, kReplayFileSize);
  if (!data || data->size() != kReplayFileSize) return false;
  const uint8_t* trailer = data->data() + kReplayTrailerOffset;
  const uint32_t scoreLow = static_cast<uint32_t>(trailer[32]) | static_cast<uint32_t>(trailer[33]) << 8 |
                            static_cast<uint32_t>(trailer[34]) << 16 |
                            static_cast<uint32_t>(trailer[35]) << 24;
  const void* zero = std::memchr(trailer, '\0', 32);
  const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - trailer) : 32;
  const std::string date(reinterpret_cast<const char*>(trailer), length);
  return scoreLow == rankingTable.scoreLow[0] && date == rankingTable.dateText(0);
}

}  // namespace

SaveOutcome saveRecords() {
  SaveOutcome outcome;
  if (playField.replaying != 0 || game.slowWarning) return outcome;
  outcome.lastPlayUnsaved = !Replay::save();
  // The row carries the replay's own date, so the two always match.
  const int position =
      rankingTable.insertResult(playField.scoreHigh, playField.scoreLow, playField.chain,
                                playField.bestFeverChain, &outcome.rankingUnsaved,
                                playField.replay.replayDate);
  // A row that is not on disk is not shown as kept, and the best play's
  // file keeps matching the rank 1 that is.
  if (position < 0 || outcome.rankingUnsaved) return outcome;
  outcome.row = position;
  if (position == 0) {
    // Written from the block itself, so a failed write of the last play
    // cannot put an older play in its place. A failed write leaves the
    // older best play whole, and the result screen says that it is not
    // this one.
    const bool saved = platform::replaceFile(kBestPlayFile, Replay::toBytes(playField.replay));
    outcome.bestPlayUnsaved = !saved;
    bestPlayMismatch = !saved && platform::fileExists(kBestPlayFile);
  }
  return outcome;
}

BestPlayState checkBestPlay() {
  bestPlayMismatch = false;
  const bool present = platform::fileExists(kBestPlayFile);
  if (present && holdsRankOnesPlay(kBestPlayFile)) return BestPlayState::Agrees;
  // Rank 1 saved, its replay not yet: the last play's file still holds it.
  if (holdsRankOnesPlay(kLastPlayFile) &&
      platform::copyFile(kLastPlayFile, kBestPlayFile, kReplayFileSize))
    return BestPlayState::Completed;
  // No best play at all: F2 plays nothing, which says nothing wrong.
  if (!present) return BestPlayState::Agrees;
  bestPlayMismatch = true;
  return BestPlayState::Disagrees;
}

bool bestPlayDisagrees() { return bestPlayMismatch; }
