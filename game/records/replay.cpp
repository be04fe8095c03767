#include "game/records/replay.h"

#include <cstdio>
#include <cstring>

#include "game/gameplay/play_field.h"
#include "game/records/ranking_table.h"
#include "game/shell/game.h"
#include "platform/files.h"


// The game's ranking record (defined with the other single instances).
extern RankingTable rankingTable;
namespace {
constexpr const char* kLastPlayFile = "replay/vx_00.rpy";
constexpr const char* kBestPlayFile = "replay/vx_01.rpy";

// Little-endian writer over the file image.
struct Writer {
  std::vector<uint8_t>& out;
  void put(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
};

// Little-endian reader over a possibly short image: bytes past its end leave
// the matching bytes of the value as they were, as a short read into the
// block would.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint32_t get(uint32_t old, int bytes) {
    uint32_t value = old;
    for (int i = 0; i < bytes; ++i, ++pos) {
      if (pos >= size) continue;
      value &= ~(0xFFu << (8 * i));
      value |= static_cast<uint32_t>(data[pos]) << (8 * i);
    }
    return value;
  }
};
}  // namespace

namespace Replay {

void clear() { std::memset(&playField.replay, 0, sizeof playField.replay); }

std::vector<uint8_t> toBytes(const ReplayBlock& block) {
  std::vector<uint8_t> out;
  out.reserve(kReplayFileSize);
  Writer w{out};
  for (int16_t v : block.recDx) w.put(static_cast<uint16_t>(v), 2);
  for (int16_t v : block.recDy) w.put(static_cast<uint16_t>(v), 2);
  for (uint16_t v : block.recButtons) w.put(v, 2);
  for (char c : block.replayDate) w.put(static_cast<uint8_t>(c), 1);
  w.put(block.replayScoreLow, 4);
  w.put(static_cast<uint32_t>(block.replaySeed), 4);
  w.put(static_cast<uint32_t>(block.replayReserved), 4);
  return out;
}

void fromBytes(ReplayBlock& block, const uint8_t* data, size_t size) {
  Reader r{data, size};
  for (int16_t& v : block.recDx) v = static_cast<int16_t>(r.get(static_cast<uint16_t>(v), 2));
  for (int16_t& v : block.recDy) v = static_cast<int16_t>(r.get(static_cast<uint16_t>(v), 2));
  for (uint16_t& v : block.recButtons) v = static_cast<uint16_t>(r.get(v, 2));
  for (char& c : block.replayDate) c = static_cast<char>(r.get(static_cast<uint8_t>(c), 1));
  block.replayScoreLow = r.get(block.replayScoreLow, 4);
  block.replaySeed = static_cast<int32_t>(r.get(static_cast<uint32_t>(block.replaySeed), 4));
  block.replayReserved =
      static_cast<int32_t>(r.get(static_cast<uint32_t>(block.replayReserved), 4));
}

void save() {
  ReplayBlock& block = playField.replay;
  block.replayScoreLow = playField.scoreLow;
  block.replaySeed = game.playSeed;
  // The date and its zero; the rest of the 32 bytes keeps what it held.
  formatDateText(block.replayDate);
  // Replaced as one step: a crash or a full disk never leaves a torn file.
  platform::replaceFile(kLastPlayFile, toBytes(block));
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

int saveRecords(bool* bestPlayUnsaved) {
  if (bestPlayUnsaved) *bestPlayUnsaved = false;
  if (playField.replaying != 0 || game.slowWarning) return -1;
  Replay::save();
  int position = rankingTable.insertResult(playField.scoreHigh, playField.scoreLow,
                                           playField.chain, playField.bestFeverChain);
  if (position == 0) {
    // The best play gets the same bytes as the last play, written from the
    // block itself so a failed write of the last play cannot put an older
    // play in its place. A failed write leaves the older best play whole,
    // and the result screen says that it is not this one.
    const bool saved = platform::replaceFile(kBestPlayFile, Replay::toBytes(playField.replay));
    if (bestPlayUnsaved) *bestPlayUnsaved = !saved;
  }
  return position;
}
