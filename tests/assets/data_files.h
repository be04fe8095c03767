// Readers for the generated data files, kept strict so a test fails on any
// deviation from the plain layouts the game's loaders expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datatest {

// The data/ folder of the built game.
std::string dataDir();
std::string readFile(const std::string& path);  // empty when missing

uint32_t le32(const std::string& s, size_t at);
uint16_t le16(const std::string& s, size_t at);

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // top row first
  uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
  bool loaded() const { return width > 0; }
};

// Uncompressed A8R8G8B8 DDS; sets `error` and returns an empty image otherwise.
Image readDds(const std::string& bytes, std::string& error);
// 24- or 32-bit uncompressed BMP, bottom-up or top-down.
Image readBmp(const std::string& bytes, std::string& error);

// 8-bit RGBA PNG with one IDAT chunk and filter 0 on every row, as the
// generator writes its icons.
Image readPng(const std::string& bytes, std::string& error);

inline int alphaOf(uint32_t px) { return int(px >> 24); }
inline int brightnessOf(uint32_t px) {
  int r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
  return r > g ? (r > b ? r : b) : (g > b ? g : b);
}

struct Wave {
  int channels = 0, sampleRate = 0, bitsPerSample = 0, format = 0;
  std::vector<int16_t> samples;
};
Wave readWav(const std::string& bytes, std::string& error);

struct MidiNote {
  int track, channel, pitch, on, off;  // ticks
};
struct Midi {
  int format = 0, division = 0;
  std::vector<int> trackEnds;                    // end-of-track tick per track
  std::vector<std::pair<int, int>> tempos;       // tick, microseconds per beat
  std::vector<MidiNote> notes;
  int unmatchedNoteOns = 0;
  double secondsAt(int tick) const;
};
Midi readMidi(const std::string& bytes, std::string& error);

}  // namespace datatest
