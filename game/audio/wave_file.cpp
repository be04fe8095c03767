#include "game/audio/wave_file.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Where the chunk after one at pos with the given size begins: chunks of odd
// size carry one byte of padding. 64-bit, so a huge size cannot wrap.
uint64_t nextChunk(uint64_t pos, uint32_t size) { return pos + 8 + size + (size & 1); }

// The wave format record: read whole from the file, whatever the chunk says.
constexpr size_t kFormatRecordBytes = 18;

}  // namespace

int parseWave(const std::vector<uint8_t>& file, WaveData& out) {
  const uint64_t fileSize = file.size();
  const uint8_t* bytes = file.data();

  // The RIFF form of type "WAVE", searched among the top-level chunks.
  uint64_t pos = 0;
  uint64_t formEnd = 0;
  for (;;) {
    if (pos + 12 > fileSize) return 2;
    uint32_t size = read32(bytes + pos + 4);
    if (isId(bytes + pos, "RIFF") && isId(bytes + pos + 8, "WAVE")) {
      formEnd = std::min<uint64_t>(pos + 8 + size, fileSize);
      pos += 12;
      break;
    }
    pos = nextChunk(pos, size);
  }

  // The form's first chunk, whatever its identifier, holds the format.
  if (pos + 8 > formEnd) return 3;
  uint32_t formatSize = read32(bytes + pos + 4);
  uint64_t record = pos + 8;
  if (record + kFormatRecordBytes > fileSize) return 4;
  const uint8_t* f = bytes + record;
  out.format.formatTag = read16(f);
  out.format.channels = read16(f + 2);
  out.format.samplesPerSec = read32(f + 4);
  out.format.avgBytesPerSec = read32(f + 8);
  out.format.blockAlign = read16(f + 12);
  out.format.bitsPerSample = read16(f + 14);
  if (out.format.formatTag != 1) return 4;
  pos = nextChunk(pos, formatSize);

  // The "data" chunk, searched from there to the end of the form.
  for (;;) {
    if (pos + 8 > formEnd) return 5;
    uint32_t size = read32(bytes + pos + 4);
    if (isId(bytes + pos, "data")) {
      uint64_t start = pos + 8;
      if (start + size > fileSize) return 6;
      out.dataOffset = static_cast<size_t>(start);
      out.dataSize = size;
      return 0;
    }
    pos = nextChunk(pos, size);
  }
}
