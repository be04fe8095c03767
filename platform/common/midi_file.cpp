#include "platform/common/midi_file.h"

#include <cstring>

namespace platform {
namespace {

// The longest a track may last, in ticks: players keep a track's time in a
// signed 32-bit count.
constexpr uint64_t kMaxTrackTicks = 0x7FFFFFFF;

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A chunk identifier is four printable ASCII characters.
bool isChunkId(const uint8_t* p) {
  for (int i = 0; i < 4; ++i)
    if (p[i] < 0x20 || p[i] > 0x7E) return false;
  return true;
}

// The size a meta event of this type must have; -1 where any size will do.
int fixedMetaSize(uint8_t type) {
  switch (type) {
    case 0x20: return 1;  // channel prefix
    case 0x21: return 1;  // port
    case 0x2F: return 0;  // end of track
    case 0x51: return 3;  // tempo
    case 0x54: return 5;  // SMPTE offset
    case 0x58: return 4;  // time signature
    case 0x59: return 2;  // key signature
    default: return -1;
  }
}

// The events of one MTrk chunk's bytes [pos, end).
class TrackReader {
 public:
  TrackReader(const uint8_t* data, size_t pos, size_t end) : d_(data), pos_(pos), end_(end) {}

  // Empty when the track holds up; events counts each event read.
  std::string read(uint64_t& events) {
    uint64_t ticks = 0;
    uint8_t running = 0;  // the last channel message's status; 0 after sysex or meta
    for (;;) {
      if (pos_ >= end_) return "a track ends without its end-of-track event";
      uint32_t delta = 0;
      if (std::string why = quantity(delta, "delta time"); !why.empty()) return why;
      ticks += delta;
      if (ticks > kMaxTrackTicks) return "a track lasts longer than 2^31 ticks";
      if (pos_ >= end_) return "an event is cut off at the end of its track";
      uint8_t status = d_[pos_];
      ++events;
      if (status < 0x80) {
        // Running status: the data bytes of another message of the last status.
        if (running == 0) return "a data byte comes where no running status holds";
        status = running;
      } else {
        ++pos_;
      }
      if (status < 0xF0) {
        running = status;
        const int count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        if (end_ - pos_ < size_t(count)) return "a channel message runs past its track";
        for (int i = 0; i < count; ++i)
          if (d_[pos_ + i] >= 0x80) return "a channel message has a data byte of 0x80 or more";
        pos_ += size_t(count);
        continue;
      }
      running = 0;
      // An F7 event (an escape, or a part of a sysex sent in packets) is not
      // taken by the synthesizer: the whole file would fail to load there.
      if (status == 0xF7) return "an F7 escape event, which the music player does not take";
      if (status == 0xF0) {
        uint32_t length = 0;
        if (std::string why = quantity(length, "sysex length"); !why.empty()) return why;
        if (end_ - pos_ < length) return "a sysex event runs past its track";
        pos_ += length;
        continue;
      }
      if (status != 0xFF) return "an event has status " + hex(status) + ", which no MIDI file holds";
      if (pos_ >= end_) return "a meta event is cut off at the end of its track";
      const uint8_t type = d_[pos_++];
      uint32_t length = 0;
      if (std::string why = quantity(length, "meta event length"); !why.empty()) return why;
      if (end_ - pos_ < length) return "a meta event runs past its track";
      const int fixed = fixedMetaSize(type);
      if (fixed >= 0 && length != uint32_t(fixed))
        return "meta event " + hex(type) + " is " + std::to_string(length) + " bytes long, not " +
               std::to_string(fixed);
      if (type == 0x51 && d_[pos_] == 0 && d_[pos_ + 1] == 0 && d_[pos_ + 2] == 0)
        return "a tempo of zero microseconds per beat";
      pos_ += length;
      if (type == 0x2F) return "";  // what follows in the chunk is not played
    }
  }

 private:
  // A variable-length quantity: 7 bits a byte, at most 4 bytes.
  std::string quantity(uint32_t& value, const char* what) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= end_) return std::string("a ") + what + " is cut off at the end of its track";
      const uint8_t b = d_[pos_++];
      value = value << 7 | (b & 0x7F);
      if (b < 0x80) return "";
    }
    return std::string("a ") + what + " is longer than 4 bytes";
  }

  static std::string hex(uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
  }

  const uint8_t* d_;
  size_t pos_;
  size_t end_;
};

}  // namespace

MidiFileCheck checkMidiFile(const uint8_t* data, size_t size) {
  MidiFileCheck c;
  auto fail = [&](std::string why) {
    c.problem = std::move(why);
    return c;
  };
  if (!data || size < 14) return fail("shorter than a MIDI file's header");
  if (std::memcmp(data, "MThd", 4) != 0) return fail("not a MIDI file (no MThd header)");
  // The players read a header of exactly six bytes and take what follows as the first track.
  if (be32(data + 4) != 6) return fail("the MThd header is not 6 bytes long");
  const int format = be16(data + 8);
  const int tracks = be16(data + 10);
  const int division = be16(data + 12);
  if (format > 2) return fail("format " + std::to_string(format) + " is no MIDI file format");
  if (format == 2) return fail("format 2 (independent sequences) is not played");
  if (tracks == 0) return fail("the header declares no tracks");
  if (format == 0 && tracks != 1)
    return fail("format 0 with " + std::to_string(tracks) + " tracks instead of one");
  if (division & 0x8000) return fail("timed in SMPTE frames, which is not played");
  if (division == 0) return fail("zero ticks per quarter note");
  c.tracks = tracks;
  c.division = division;

  size_t pos = 14;
  for (int found = 0; found < tracks;) {
    if (size - pos < 8)
      return fail("the file ends after " + std::to_string(found) + " of its " +
                  std::to_string(tracks) + " tracks");
    if (!isChunkId(data + pos)) return fail("a chunk has no readable identifier");
    const uint64_t length = be32(data + pos + 4);
    const size_t body = pos + 8;
    if (length > size - body)
      return fail("a chunk of " + std::to_string(length) + " bytes runs past the end of the file");
    const size_t end = body + size_t(length);
    if (std::memcmp(data + pos, "MTrk", 4) == 0) {
      TrackReader reader(data, body, end);
      if (std::string why = reader.read(c.events); !why.empty())
        return fail("track " + std::to_string(found + 1) + ": " + why);
      ++found;
    }
    pos = end;
  }
  c.format = format;
  return c;
}

}  // namespace platform
