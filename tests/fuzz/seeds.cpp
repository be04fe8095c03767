#include "fuzz/seeds.h"

#include <string_view>

#include "audio/wav_builder.h"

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

}  // namespace

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"wav", 1 << 16, wavSeeds},
      {"ini", 4096, iniSeeds},
  };
  return all;
}

const Target* findTarget(const std::string& name) {
  for (const Target& t : targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz
