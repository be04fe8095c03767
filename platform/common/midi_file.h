// The check every music file passes before a synthesizer is given it: a
// Standard MIDI File read whole, header, chunks and every event, so that a
// damaged or hostile file is refused with a reason instead of reaching a
// player that would stall on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct MidiFileCheck {
  std::string problem;  // empty when the file holds up; else what is wrong, in a few words
  int format = -1;      // 0 or 1 when it holds up
  int tracks = 0;       // the MTrk chunks the header declares
  int division = 0;     // ticks per quarter note
  uint64_t events = 0;  // every event of every track, end-of-track included

  bool ok() const { return problem.empty(); }
};

// Reads the bytes as a Standard MIDI File that the music player can play:
// format 0 (one track) or 1, timed in ticks per quarter note; every declared
// MTrk chunk present and inside the file (other chunks between them are
// skipped); every event inside its chunk: delta times and lengths of at most
// 4 bytes, running status only after a channel message, channel data bytes
// below 0x80, sysex (F0; not the F7 escape) and meta events with their
// lengths, the meta events with a fixed size of that size, a tempo above
// zero, and an end-of-track in each track. Bytes after the last declared
// track are not looked at.
MidiFileCheck checkMidiFile(const uint8_t* data, size_t size);

}  // namespace platform
