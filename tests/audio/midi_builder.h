// Small Standard MIDI Files built byte by byte for the music file tests and
// the fuzz seeds.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace midi {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes bytes(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(uint8_t(v));
  return b;
}

inline Bytes be32(uint32_t v) { return bytes({int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}); }

inline Bytes header(int format, int tracks, int division = 480) {
  return bytes({'M', 'T', 'h', 'd'}) + be32(6) +
         bytes({format >> 8, format & 255, tracks >> 8, tracks & 255, division >> 8, division & 255});
}

inline Bytes chunk(const char* id, const Bytes& body) {
  return bytes({id[0], id[1], id[2], id[3]}) + be32(uint32_t(body.size())) + body;
}

inline Bytes track(const Bytes& events) { return chunk("MTrk", events); }

inline Bytes endOfTrack() { return bytes({0x00, 0xFF, 0x2F, 0x00}); }

// A tempo, a program, two notes (the second by running status), the end.
inline Bytes melody() {
  return bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 120 beats per minute
                0x00, 0xC0, 0x05,                          // program
                0x00, 0x90, 0x3C, 0x64,                    // note on
                0x83, 0x60, 0x3C, 0x00,                    // 480 ticks later, off by running status
                0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7}) +     // a sysex
         endOfTrack();
}

// Format 1 with a tempo track and a melody track.
inline Bytes song() { return header(1, 2) + track(bytes({0x00, 0xFF, 0x03, 0x01, 'x'}) + endOfTrack()) + track(melody()); }

}  // namespace midi
