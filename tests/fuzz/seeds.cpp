#include "fuzz/seeds.h"

#include <cstring>
#include <string_view>

#include "audio/wav_builder.h"
#include "game/records/ranking_table.h"

namespace fuzz {
namespace {

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::vector<Bytes> wavSeeds() {
  using namespace wav;
  Bytes extra = format();  // an 18-byte record with its extra size
  put16(extra, 0);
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

std::vector<Bytes> iniSeeds() {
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
  std::memcpy(table.date[0], date, sizeof table.date[0]);
  table.checksum = table.computeChecksum();
  return table.toBytes();
}

Bytes defaultRankingFile() {
  RankingTable table;
  table.resetToDefaults();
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
  Bytes b = ranking;
  b.insert(b.end(), config.begin(), config.end());
  b.push_back(0);
  b.insert(b.end(), settings.begin(), settings.end());
  return b;
}

std::vector<Bytes> toolSeeds() {
  constexpr std::string_view kSettings =
      "[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n";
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

}  // namespace

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"wav", 1 << 16, wavSeeds},
      {"ini", 4096, iniSeeds},
      {"ranking", kRankingFileSize, rankingSeeds},
      {"tool", 2048, toolSeeds},
  };
  return all;
}

const Target* findTarget(const std::string& name) {
  for (const Target& t : targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz
