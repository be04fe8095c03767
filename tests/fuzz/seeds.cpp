/*
 * Builds the starting inputs of the fuzz targets in memory and keeps the table that ties a
 * target's name to its longest input, its time limit and the function that makes its seeds.
 * Callers go through targets() or findTarget(), and a seed function runs only when it is called
 * through its entry. Formats with a writer in the program are made by that writer, while the rarer
 * layouts are assembled byte by byte with put16 and put32. The replay target's inputs are derived
 * from the replay files, so both targets start from the same plays.
 */
#include "fuzz/seeds.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string_view>

#include "assets/picture.h"
#include "audio/midi_builder.h"
#include "audio/wav_builder.h"
#include "game/gameplay/play_field.h"
#include "game/records/replay.h"
#include "game/records/ranking_rules.h"
#include "game/records/ranking_table.h"

namespace fuzz {
namespace {

// A view made from a string literal ends at its first zero byte, so these texts cannot hold one.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::vector<Bytes> wavSeeds() {
  using namespace wav;
  Bytes extra = format();  // an 18-byte record with its extra size
  put16(extra, 0);
  // The 22 counts the bytes after the first 18, and 18 + 22 = 40, so the resize below has to end
  // at exactly 40. What it adds is zero.
  Bytes extensible = format(2, 44100, 16);  // a 40-byte record, still PCM
  put16(extensible, 22);
  extensible.resize(40, 0);
  return {
      simple(),
      simple(samples(3)),  // odd data chunk and its pad byte
      form("WAVE", chunk("fmt ", format(2, 11025, 8)) + chunk("data", samples(32))),
      form("WAVE", chunk("fmt ", extra) + chunk("fact", samples(4)) + chunk("data", samples(16))),
      form("WAVE", chunk("fmt ", extensible) + chunk("LIST", samples(5)) + chunk("data", samples(8))),
      chunk("JUNK", samples(7)) + simple(samples(12)),  // the form after another top-level chunk
  };
}

std::vector<Bytes> midiSeeds() {
  using namespace midi;
  const Bytes eot = endOfTrack();
  // The second argument of header counts tracks only: the third song declares 3 and has three,
  // with a chunk of another type between the first two that a reader must step over.
  return {
      song(),
      header(0, 1) + track(melody()),
      header(1, 3) + track(eot) + chunk("XFIH", bytes({1, 2, 3})) + track(melody()) + track(melody()),
      header(0, 1) + track(bytes({0x81, 0x80, 0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8, 0x00, 0xFF, 0x59, 0x02, 0, 0,
                                  0x00, 0xB0, 0x07, 0x64, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xF0, 0x01, 0xF7}) + eot),
  };
}

std::vector<Bytes> iniSeeds() {
  // The cases cover a byte order mark, both line endings, repeated sections, a header without its
  // bracket and a last line without a line feed. 4294967297 is 2^32 + 1, which does not fit in 32
  // bits.
  return {
      text("[CONFIG]\nWidth=800\nHeight=600\nFullScreen=0\nNAME=Player\n"),
      text("\xEF\xBB\xBF[CONFIG]\r\nFullScreen=1\r\nVSYNC_WAIT=1\r\nSOUND=2\r\nBGM=0\r\n"),
      text("; settings\n[OTHER]\nWidth=1\n\n[config]\n  width = -12 \nname=\"quoted\"\nFPS=4294967297"),
      text("[CONFIG]\nNAME=!NO_NAME!\n[CONFIG]\nNAME=second\n[RANKING]\nHOST=localhost\n"),
      text("[CONFIG\nDRAWLEVEL=+3px\nNOBACKDRAW\nHARD_TL==1\nFOG='1'\nBIT=0x20\r"),
  };
}

// A table as the game writes it: the defaults with a new best entry, its
// checksum computed.
Bytes rankingFile(uint32_t scoreLow, uint32_t scoreHigh, int32_t chain, int32_t feverChain,
                  const char* date = " 25/03/24") {
  RankingTable table;
  table.resetToDefaults();
  table.scoreLow[0] = scoreLow;
  table.scoreHigh[0] = scoreHigh;
  table.chain[0] = chain;
  table.bestFeverChain[0] = feverChain;
  // The copy takes the whole field and does not stop at a zero, so date must point to at least
  // that many bytes.
  std::memcpy(table.date[0], date, sizeof table.date[0]);
  // Comes after every change to the table, since load keeps a file only when the stored checksum
  // matches its contents.
  table.checksum = table.computeChecksum();
  return table.toBytes();
}

Bytes defaultRankingFile() {
  RankingTable table;
  table.resetToDefaults();
  // Sets this file apart from the table a failed load leaves, whose checksum is zero.
  table.checksum = table.computeChecksum();
  return table.toBytes();
}

std::vector<Bytes> rankingSeeds() {
  Bytes full = rankingFile(123456, 0, 42, 7);
  return {
      full,
      defaultRankingFile(),
      rankingFile(0xFFFFFFFFu, 0xFFFFFFFFu, -1, 0x7FFFFFFF, "1234567890"),  // date without its zero
      Bytes(full.begin(), full.begin() + 284),  // short: ends behind the checksum
  };
}

// The tool's files in one input: ranking.dat, config.ini, a zero byte,
// data/ranking.ini.
Bytes toolInput(const Bytes& ranking, std::string_view config, std::string_view settings) {
  // The tool target cuts its input at kRankingFileSize, so ranking must be a full table here, or
  // the start of config would be read as table bytes. It then splits at the first zero, so config
  // must not contain one.
  Bytes b = ranking;
  b.insert(b.end(), config.begin(), config.end());
  b.push_back(0);
  b.insert(b.end(), settings.begin(), settings.end());
  return b;
}

std::vector<Bytes> toolSeeds() {
  constexpr std::string_view kSettings =
      "[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n";
  // The fifth input has an empty config but still its zero byte, so an empty config.ini is
  // written. The last one ends with the table, so neither settings file exists. The second mixes
  // bytes that need percent-encoding with others that do not, and takes P, Q and R to negative and
  // extreme values.
  return {
      toolInput(rankingFile(123456, 0, 42, 7), "[CONFIG]\nNAME=A B&C\n", kSettings),
      toolInput(rankingFile(10001, 1, 0, 0), "[CONFIG]\r\nNAME=\xE5\x90\x8D\xE5\x89\x8D%x=1?\r\n",
                "[RANKING]\nHOST=example:1\nP=-1\nQ=2147483647\nR=-2147483648\nS=1\nT=0\n"),
      toolInput(rankingFile(999999999, 7, -5, -2147483647 - 1), "[CONFIG]\nNAME=\n", kSettings),
      toolInput(defaultRankingFile(), "[CONFIG]\nNAME=!NO_NAME!\n", kSettings),
      toolInput(rankingFile(20000, 0, 3, 1), "", "[RANKING]\nHOST=h\nP=1\nQ=1\nR=1\nS=0\nT=1\n"),
      rankingFile(50000, 0, 9, 2),  // no config.ini, no settings
  };
}

// Overwrites two bytes in place, low byte first, and does not grow b: at + 1 must already be
// inside it.
void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A picture file as the data generator writes it.
Bytes generated(bool (*write)(const datagen::Picture&, const std::string&), int w, int h) {
  datagen::Picture picture(w, h, datagen::rgb(0.2f, 0.4f, 0.8f, 0.5f));
  picture.fillRect(0, 0, w / 2, h / 2, datagen::rgb(1, 0, 0));
  std::random_device entropy;
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vx-fuzz-seed-" + std::to_string(entropy()));
  // Stays empty when the writer fails, so the seed is then an empty file.
  Bytes bytes;
  if (write(picture, path.string())) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The stream was closed at the end of the block above; some platforms refuse to delete a file
  // that is still open.
  std::filesystem::remove(path);
  return bytes;
}

// A DDS file of the given pixel format and data.
Bytes dds(uint32_t w, uint32_t h, uint32_t pfFlags, uint32_t fourCC, uint32_t bits,
          const uint32_t (&masks)[4], size_t dataBytes) {
  // 128 is the 4-byte magic plus the 124-byte header. dataBytes is taken as given and not checked
  // against the sides or the format, so the caller works it out.
  Bytes b(128 + dataBytes, 0);
  std::memcpy(b.data(), "DDS ", 4);
  put32(b, 4, 124);
  put32(b, 8, 0x1 | 0x2 | 0x4 | 0x1000);
  // Height comes before width in this header.
  put32(b, 12, h);
  put32(b, 16, w);
  put32(b, 76, 32);
  put32(b, 80, pfFlags);
  put32(b, 84, fourCC);
  put32(b, 88, bits);
  for (int i = 0; i < 4; ++i) put32(b, 92 + 4 * i, masks[i]);
  // A fixed pattern keeps the seed the same on every run. As 37 is odd, 256 bytes in a row take
  // every value once; the first one is 128 * 37 mod 256 = 128.
  for (size_t i = 128; i < b.size(); ++i) b[i] = uint8_t(i * 37);
  return b;
}

// The first character goes in the lowest byte, so "DXT1" gives 0x31545844 and put32 writes it out
// again as D, X, T, 1. s needs at least four characters.
uint32_t code(const char* s) { return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24; }

std::vector<Bytes> ddsSeeds() {
  constexpr uint32_t kRgb = 0x40, kRgba = 0x41, kFourCC = 0x4;
  // Compressed data comes in blocks of 4 by 4 pixels, with sides rounded up: 6 by 5 takes 2 * 2 =
  // 4 blocks of 8 bytes, and 5 by 4 takes 2 blocks of 16.
  return {
      generated(datagen::writeDds, 5, 3),
      dds(3, 2, kRgb, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}, 3 * 2 * 3),
      dds(2, 2, kRgb, 0, 16, {0xF800, 0x07E0, 0x001F, 0}, 2 * 2 * 2),
      dds(2, 1, kRgba, 0, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, 2 * 2),
      dds(2, 1, kRgba, 0, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 2 * 2),
      dds(3, 1, kRgb, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}, 3 * 4),
      dds(6, 5, kFourCC, code("DXT1"), 0, {0, 0, 0, 0}, 4 * 8),
      dds(4, 4, kFourCC, code("DXT3"), 0, {0, 0, 0, 0}, 16),
      dds(5, 4, kFourCC, code("DXT5"), 0, {0, 0, 0, 0}, 2 * 16),
  };
}

// A BMP file: the 14-byte file header, an info header of headerBytes (40 and
// up carry compression and the palette count), palette, then pixels.
Bytes bmp(uint32_t headerBytes, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
          const std::vector<uint32_t>& palette, const std::vector<uint32_t>& masks, size_t dataBytes) {
  Bytes b(14 + headerBytes, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 14, headerBytes);
  // The 12-byte header holds its sides in 16 bits and has no compression, data size or palette
  // count, so those arguments leave no trace in it.
  if (headerBytes == 12) {
    put16(b, 18, uint32_t(w));
    put16(b, 20, uint32_t(h));
    put16(b, 22, 1);
    put16(b, 24, bits);
  } else {
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 30, compression);
    put32(b, 34, uint32_t(dataBytes));
    put32(b, 46, uint32_t(palette.size()));
    // Only a header longer than 40 bytes has room for masks. With 40, b ends at 14 + 40 = 54 and
    // the loop writes nothing; the masks are appended below instead.
    for (size_t i = 0; i < masks.size() && 54 + 4 * i < b.size(); ++i) put32(b, 54 + 4 * i, masks[i]);
  }
  if (headerBytes == 40 && compression == 3)  // the masks follow a plain info header
    for (uint32_t m : masks) b.insert(b.end(), {uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24)});
  // Blue is stored first, so 0xFF0000 becomes 00 00 FF. The old 12-byte header uses three bytes a
  // colour, the others a fourth that stays zero.
  for (uint32_t c : palette) {
    const size_t at = b.size();
    b.resize(at + (headerBytes == 12 ? 3 : 4), 0);
    b[at] = uint8_t(c);
    b[at + 1] = uint8_t(c >> 8);
    b[at + 2] = uint8_t(c >> 16);
  }
  // The pixel offset is known only now that masks and palette are in place: four colours behind a
  // 40-byte header give 54 + 16 = 70.
  put32(b, 10, uint32_t(b.size()));
  const size_t start = b.size();
  b.resize(start + dataBytes);
  for (size_t i = start; i < b.size(); ++i) b[i] = uint8_t(i * 13 + 1);
  put32(b, 2, uint32_t(b.size()));
  return b;
}

std::vector<Bytes> bmpSeeds() {
  const std::vector<uint32_t> four = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  Bytes rle = bmp(40, 4, 2, 8, 1, four, {}, 0);
  for (uint8_t v : {2, 1, 2, 3, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}) rle.push_back(v);  // runs, an absolute run, ends
  // bmp() was asked for no pixel data, so both sizes were written without it. The 14 bytes just
  // added take the file from 70 to 84.
  put32(rle, 2, uint32_t(rle.size()));
  put32(rle, 34, 14);
  return {
      generated(datagen::writeBmp, 5, 3),
      bmp(40, 3, -2, 24, 0, {}, {}, 8 * 2),  // top-down rows
      bmp(40, 5, 3, 8, 0, four, {}, 8 * 3),
      bmp(40, 5, 2, 4, 0, four, {}, 4 * 2),
      bmp(40, 9, 2, 1, 0, {0x000000, 0xFFFFFF}, {}, 4 * 2),
      rle,
      bmp(40, 2, 2, 32, 3, {}, {0xFF0000, 0xFF00, 0xFF}, 4 * 4),
      bmp(40, 3, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, 8 * 2),
      bmp(12, 3, 2, 24, 0, {}, {}, 12 * 2),
      bmp(124, 2, 2, 32, 3, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 4 * 4),
  };
}

// Replay files as the game writes them: the block of a play with a seed and
// input frames; a short file fills only the start of the block.
Bytes replayFile(int32_t seed, int frames, int16_t (*dx)(int), int16_t (*dy)(int), uint16_t (*buttons)(int)) {
  static ReplayBlock block;
  // The block is static and keeps the previous call's play, whose later frames would otherwise
  // show up in a shorter one.
  std::memset(&block, 0, sizeof block);
  for (int f = 0; f < frames && f < kRecordFrames; ++f) {
    block.recDx[f] = dx(f);
    block.recDy[f] = dy(f);
    block.recButtons[f] = buttons(f);
  }
  // Nine characters and the closing zero make the ten bytes.
  std::memcpy(block.replayDate, " 25/03/24", 10);
  block.replayScoreLow = 12345;
  block.replaySeed = seed;
  return Replay::toBytes(block);
}

std::vector<Bytes> replaySeeds() {
  // The mouse turns round every 20 frames across and every 30 down, starting at -25 and -18, and
  // button bit 0 is held for the first 10 of every 200 frames.
  Bytes swinging = replayFile(
      1234, 3000, [](int f) { return int16_t((f / 20) % 2 ? 25 : -25); },
      [](int f) { return int16_t((f / 30) % 2 ? 18 : -18); }, [](int f) { return uint16_t(f % 200 < 10); });
  // Seeds outside the game's 0 to 32766, which only a damaged file holds.
  Bytes wild = replayFile(
      -2147483647 - 1, kRecordFrames, [](int f) { return int16_t(f * 7919 % 65536 - 32768); },
      [](int f) { return int16_t(f * 6007 % 3001 - 1500); }, [](int f) { return uint16_t(f % 4); });
  // No frames are recorded, so the three functions are never called and only the date, score and
  // highest 32-bit seed differ from zero.
  Bytes still = replayFile(2147483647, 0, [](int) { return int16_t(0); }, [](int) { return int16_t(0); },
                           [](int) { return uint16_t(0); });
  Bytes start(swinging.begin(), swinging.begin() + 2000);  // a short file: the first frames of dx
  return {swinging, wild, still, start};
}

// The replay_run input of a replay file: its seed and its first frames.
Bytes runInput(const Bytes& file) {
  // make_unique also initialises the block, so what a short file does not reach has a definite
  // value when it is read below.
  auto owned = std::make_unique<ReplayBlock>();  // too large for the stack
  ReplayBlock& block = *owned;
  Replay::fromBytes(block, file.data(), file.size());
  Bytes input;
  auto put = [&](uint32_t v) {
    input.push_back(uint8_t(v));
    input.push_back(uint8_t(v >> 8));
  };
  // put keeps only the low 16 bits, so the seed goes out as its low half and then its high half:
  // 1234 becomes D2 04 00 00, the order in which the replay target reads it.
  put(uint32_t(block.replaySeed));
  put(uint32_t(block.replaySeed) >> 16);
  // Each frame takes six bytes, in the order dx, dy, buttons. The cast keeps the sign bits, so -25
  // goes out as E7 FF and reads back as -25.
  for (size_t f = 0; f < kReplayRunFrames; ++f) {
    put(uint16_t(block.recDx[f]));
    put(uint16_t(block.recDy[f]));
    put(block.recButtons[f]);
  }
  return input;
}

std::vector<Bytes> replayRunSeeds() {
  std::vector<Bytes> seeds;
  for (const Bytes& file : replaySeeds()) seeds.push_back(runInput(file));
  return seeds;
}

std::vector<Bytes> serverSeeds() {
  // The same numbers as in the tool seeds' settings. submissionQuery works out the check values
  // from them, while the handwritten queries below carry fixed ones.
  RankingSettings keys;
  keys.host = "localhost";
  keys.p = 7919;
  keys.q = 104729;
  keys.r = 31;
  keys.s = 1000003;
  keys.t = 4099;
  return {
      text(submissionQuery("A B&C", " 25/03/24", {123456, 0, 42, 7}, keys)),
      text(submissionQuery("\xe5\xb1\xb1\xe7\x94\xb0", " 26/12/18", {999999999, 99, 1000, 2000000}, keys)),
      text("v4=mallory&v6=104729&v5=%2025%2f03%2f24&v1=50000&v2=12&v7=3&v3=1"),
      text("page=2&search=a%25b%3c&proven=1"),
      text("search=n1+x&page=3"),
      text("replay=fan"),
      text("search=%e2%80%ae%ef%bb%bf%00%ff"),
  };
}

}  // namespace

const std::vector<Target>& targets() {
  // Built once on the first call and never changed, so references and pointers to its entries stay
  // valid. The order in each entry is name, longest input in bytes, seconds allowed, seed
  // function.
  static const std::vector<Target> all = {
      {"wav", 1 << 16, 10, wavSeeds},
      {"ini", 4096, 10, iniSeeds},
      {"midi", 1 << 16, 10, midiSeeds},
      {"ranking", kRankingFileSize, 10, rankingSeeds},
      {"tool", 2048, 10, toolSeeds},
      {"dds", 1 << 17, 10, ddsSeeds},
      {"bmp", 1 << 17, 10, bmpSeeds},
      {"replay_file", kReplayFileSize, 10, replaySeeds},
      // The first frames of a play; the regression set runs it to its end.
      {"replay", kReplayRunInput, 600, replayRunSeeds},
      {"server", 4096, 10, serverSeeds},
  };
  return all;
}

// The name must match exactly. An unknown one gives null, which fuzz_seeds answers with its usage
// text; a found target belongs to the table and is not to be freed.
const Target* findTarget(const std::string& name) {
  for (const Target& t : targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz
