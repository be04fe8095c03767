// The stage music: an up-tempo piece in A minor for General MIDI, 64 bars at
// 150 beats per minute. It ends on the dominant and every note stops on the
// last tick, so a player that repeats it joins the end to the start cleanly.
#include "assets/sounds.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace datagen {

namespace {

// Composes the stage music as note events at absolute ticks and returns the bytes of a MIDI file.
// The section table drives it: each section's melody string goes to the lead in one pass, while
// its chord list is walked bar by bar to place bass, pad, stabs and drums. One running bar count
// positions everything, so a melody must fill exactly eight eighths per chord or the lead drifts
// from the accompaniment. Parts may add events in any order, because sorting and conversion to
// delta times happen only when each track is serialised.
constexpr int kPpq = 480;
constexpr int kEighth = kPpq / 2;
constexpr int kBar = kPpq * 4;
constexpr int kTempo = 150;

// MIDI channels (0-based; 9 is the General MIDI drum channel).
constexpr int kLead = 0, kBass = 1, kChords = 2, kPad = 3, kDrums = 9;

struct Event {
  int tick;
  // Lower goes first: program changes use -2, controllers -1, note-offs and the conductor's meta
  // events 0, note-ons 1. Without this, a repeated pitch whose old note ends where the new one
  // starts could be cut off at once, as with the back-to-back hi-hat sixteenths.
  int order;  // note-offs before note-ons at the same tick
  std::string bytes;
};

struct Track {
  std::vector<Event> events;
  // Each int is cut down to one byte. Channels must stay within 0..15, since callers OR them into
  // the status byte, and data values within 0..127.
  void add(int tick, int order, std::initializer_list<int> bytes) {
    std::string b;
    for (int v : bytes) b.push_back(char(v));
    events.push_back({tick, order, b});
  }
  void note(int channel, int pitch, int start, int length, int velocity) {
    add(start, 1, {0x90 | channel, pitch, velocity});
    add(start + length, 0, {0x80 | channel, pitch, 0});
  }
  void control(int channel, int number, int value) { add(0, -1, {0xB0 | channel, number, value}); }
  void program(int channel, int number) { add(0, -2, {0xC0 | channel, number}); }
};

// "E5:2 r:1 G#4:3": a note name with octave (C4 = 60) and a length in eighths.
int pitchOf(const std::string& name) {
  static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  // E5 gives 4 + 12 * 6 = 76, and G#4 gives 7 + 1 + 12 * 5 = 68. A letter outside the table makes
  // at() throw, as stoi does when the octave is missing.
  int p = steps.at(name[0]);
  size_t i = 1;
  if (name[i] == '#') ++p, ++i;
  if (name[i] == 'b') --p, ++i;
  return p + 12 * (std::stoi(name.substr(i)) + 1);
}

// Writes a phrase from `start`; returns the tick after it.
int phrase(Track& t, int channel, const std::string& notes, int start, int shift, int velocity) {
  std::istringstream in(notes);
  std::string token;
  int tick = start, n = 0;
  while (in >> token) {
    size_t colon = token.find(':');
    int len = std::stoi(token.substr(colon + 1)) * kEighth;
    std::string name = token.substr(0, colon);
    if (name != "r") {
      // Accent on the beat, slightly detached so repeated notes speak.
      int vel = std::min(127, velocity + ((tick % kPpq) == 0 ? 10 : 0) - (n % 3 == 2 ? 6 : 0));
      t.note(channel, pitchOf(name) + shift, tick, len - kEighth / 6, vel);
    }
    tick += len;
    ++n;
  }
  return tick;
}

// Chord symbols used by the piece, with a bass root and a close voicing.
struct Chord {
  int root;
  std::vector<int> voicing;
};

// The voicings all lie within 55..68, so neighbouring chords share or nearly share notes: Am to F
// only moves 64 to 65. A symbol used in a section must have an entry here, because the lookup
// throws otherwise.
const std::map<std::string, Chord>& chords() {
  static const std::map<std::string, Chord> table = {
      {"Am", {33, {57, 60, 64}}}, {"F", {29, {57, 60, 65}}},  {"G", {31, {59, 62, 67}}},
      {"Em", {28, {59, 64, 67}}}, {"E", {28, {59, 64, 68}}},  {"Dm", {38, {57, 62, 65}}},
      {"C", {36, {55, 60, 64}}},
  };
  return table;
}

enum class Feel { Drive, Lift, Bridge, Peak };

void bassBar(Track& t, int root, int start, Feel feel) {
  if (feel == Feel::Bridge) {
    // A 3+3+2 grouping of the eight eighths, with the last note an octave up; the bridge kick
    // falls on the same three places.
    const int offs[3] = {0, 3, 6}, lens[3] = {3, 3, 2}, steps[3] = {0, 0, 12};
    for (int k = 0; k < 3; ++k) t.note(kBass, root + steps[k], start + offs[k] * kEighth, lens[k] * kEighth - 40, 100);
    return;
  }
  // Semitones above the root, one per eighth: octave jumps on the third and sixth, and the fifth
  // on the last to lead into the next bar.
  const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
  for (int k = 0; k < 8; ++k)
    t.note(kBass, root + pattern[k], start + k * kEighth, kEighth - 30, k % 2 == 0 ? 108 : 92);
}

void chordBar(Track& stabs, Track& pad, const Chord& c, int start, Feel feel) {
  // Released 20 ticks before the bar line, so a note shared with the next chord is struck again
  // cleanly.
  for (int p : c.voicing) pad.note(kPad, p, start, kBar - 20, feel == Feel::Bridge ? 72 : 58);
  if (feel == Feel::Bridge) return;
  // Off-beat stabs drive the tempo.
  for (int k = 1; k < 8; k += 2)
    for (int p : c.voicing) stabs.note(kChords, p, start + k * kEighth, kEighth / 2, feel == Feel::Peak ? 84 : 74);
}

constexpr int kKick = 36, kSnare = 38, kClosedHat = 42, kOpenHat = 46, kCrash = 49, kRide = 51, kHighTom = 50,
              kMidTom = 47, kLowTom = 45, kClap = 39;

void drumBar(Track& t, int bar, int start, Feel feel) {
  // Positions count from the bar start: eighth 3 with sixteenth 1 lands at 3 * 240 + 120 = 840
  // ticks, just ahead of the third beat.
  auto hit = [&](int drum, int eighth, int vel, int sixteenth = 0) {
    t.note(kDrums, drum, start + eighth * kEighth + sixteenth * kEighth / 2, kEighth / 2, vel);
  };
  // Sections are 16 bars long, so these eight-bar phrases line up with the section starts.
  // Changing a section to a length that is not a multiple of eight would shift crashes and fills
  // against the melody.
  const bool phraseStart = bar % 8 == 0, fill = bar % 8 == 7;
  if (phraseStart) hit(kCrash, 0, 110);

  if (feel == Feel::Bridge) {
    hit(kKick, 0, 115);
    hit(kKick, 3, 100);
    hit(kKick, 6, 100);
    hit(kSnare, 4, 105);
    for (int k = 0; k < 8; ++k) hit(kRide, k, k % 2 ? 70 : 90);
  } else {
    hit(kKick, 0, 118);
    hit(kKick, 4, 110);
    if (feel != Feel::Drive) hit(kKick, 3, 90, 1);
    hit(kSnare, 2, 108);
    // In a fill bar the tom run opens with its own snare at this spot, and the hi-hat below stops
    // after six eighths to leave room for it.
    if (!fill) hit(kSnare, 6, 108);
    if (feel == Feel::Peak) hit(kClap, 2, 90), hit(kClap, 6, 90);
    for (int k = 0; k < (fill ? 6 : 8); ++k) {
      const bool open = k == 7 && bar % 2 == 1;
      hit(open ? kOpenHat : kClosedHat, k, k % 2 ? 72 : 92);
      if (feel == Feel::Peak && !open) hit(kClosedHat, k, 60, 1);
    }
  }
  if (fill) {
    // Sixteenths down the toms on the last beat, into the next phrase.
    const int toms[4] = {kSnare, kHighTom, kMidTom, kLowTom};
    for (int k = 0; k < 4; ++k) t.note(kDrums, toms[k], start + 6 * kEighth + k * kEighth / 2, kEighth / 2, 96 + 6 * k);
  }
}

struct Section {
  Feel feel;
  std::vector<std::string> chords;  // one per bar
  std::string melody;
  int shift;  // octave of the lead in this section
  int leadProgram;
};

std::vector<Section> sections() {
  // The trailing space matters because themes are concatenated: "E5:4E5:2" would be read as a
  // single token of length 4 and the second note would be lost.
  const std::string themeA =
      "E5:2 A5:2 C6:1 B5:1 A5:2  C6:3 A5:1 F5:2 A5:2  B5:2 G5:1 D5:1 G5:2 B5:2  B5:3 G5:1 E5:4 "
      "E5:2 A5:2 C6:1 D6:1 E6:2  F6:2 E6:1 D6:1 C6:2 A5:2  D6:2 B5:1 G5:1 D6:2 B5:2  B5:2 G#5:2 E5:4 ";
  const std::vector<std::string> chordsA = {"Am", "F", "G", "Em", "Am", "F", "G", "E"};
  auto twice = [](std::vector<std::string> v) {
    std::vector<std::string> out = v;
    out.insert(out.end(), v.begin(), v.end());
    return out;
  };
  const std::string themeB =
      "A4:1 C5:1 F5:2 E5:2 C5:2  D5:1 G5:1 B5:2 A5:2 G5:2  A5:4 E5:2 C5:2  A4:6 r:2 "
      "A4:1 C5:1 F5:2 G5:2 A5:2  B5:2 A5:1 G5:1 D5:2 G5:2  E5:2 G5:2 C6:4  B5:2 G#5:2 E5:2 D5:2 "
      "A4:1 C5:1 F5:2 E5:2 C5:2  D5:1 G5:1 B5:2 A5:2 G5:2  C6:2 B5:2 A5:2 E5:2  A5:6 r:2 "
      "F5:2 A5:2 D6:2 C6:2  B5:2 G#5:2 E5:2 B4:2  C5:2 E5:2 A5:4  G#5:2 B5:2 E6:2 D6:2 ";
  const std::string themeC =
      "D5:3 F5:3 A5:2  E5:3 G5:3 B5:2  F5:3 A5:3 C6:2  G5:3 B5:3 D6:2 "
      "A5:3 F5:3 D5:2  B5:3 G5:3 E5:2  C6:3 A5:3 F5:2  D6:2 B5:2 G5:2 D5:2 "
      "E5:2 A5:2 C6:2 E6:2  F6:4 C6:4  D6:2 B5:2 G5:2 B5:2  G#5:4 B5:4 "
      "A5:2 C6:2 E6:2 A6:2  A6:2 F6:2 C6:2 A5:2  B5:2 D6:2 G6:4  E6:2 B5:2 G#5:2 E5:2 ";
  return {
      {Feel::Drive, twice(chordsA), themeA + themeA, -12, 80},
      {Feel::Lift,
       {"F", "G", "Am", "Am", "F", "G", "C", "E", "F", "G", "Am", "Am", "Dm", "E", "Am", "E"},
       themeB, 0, 80},
      {Feel::Bridge,
       {"Dm", "Em", "F", "G", "Dm", "Em", "F", "G", "Am", "F", "G", "E", "Am", "F", "G", "E"},
       themeC, -12, 81},
      {Feel::Peak, twice(chordsA), themeA + themeA, 0, 80},
  };
}

// Seven bits per byte, most significant group first, with the top bit set on all but the last
// byte. Groups are collected from the low end and then reversed: 480 becomes 83 60 in hex. Zero
// still yields one byte, and five bytes are enough for any 32-bit value.
void putVarLen(std::string& s, uint32_t v) {
  char buf[5];
  int n = 0;
  buf[n++] = char(v & 0x7F);
  while (v >>= 7) buf[n++] = char(0x80 | (v & 0x7F));
  while (n > 0) s.push_back(buf[--n]);
}

void put32be(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(v >> shift & 0xFF));
}

// Takes the track by value, so sorting leaves the caller's copy alone. endTick must not precede
// the last event, since the closing delta is unsigned. The stable sort keeps events of equal tick
// and order as they were added.
std::string trackChunk(Track t, int endTick) {
  std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body;
  int last = 0;
  for (const Event& e : t.events) {
    putVarLen(body, uint32_t(e.tick - last));
    body += e.bytes;
    last = e.tick;
  }
  putVarLen(body, uint32_t(endTick - last));
  // The explicit length keeps the final zero byte, which a plain C string would drop.
  body += std::string("\xFF\x2F\x00", 3);  // end of track
  std::string chunk = "MTrk";
  put32be(chunk, uint32_t(body.size()));
  return chunk + body;
}

}  // namespace

std::string makeStageMusic() {
  Track conductor, lead, bass, stabs, pad, drums;
  // 400000 microseconds at 150 beats per minute, sent below as the three bytes 06 1A 80 in hex.
  const int usPerBeat = 60000000 / kTempo;
  conductor.add(0, 0, {0xFF, 0x51, 0x03, usPerBeat >> 16 & 0xFF, usPerBeat >> 8 & 0xFF, usPerBeat & 0xFF});
  conductor.add(0, 0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});  // 4/4

  lead.program(kLead, 80);  // square lead
  bass.program(kBass, 38);  // synth bass
  stabs.program(kChords, 90);  // polysynth
  pad.program(kPad, 89);       // warm pad
  lead.control(kLead, 7, 100);
  bass.control(kBass, 7, 112);
  stabs.control(kChords, 7, 68);
  pad.control(kPad, 7, 62);
  drums.control(kDrums, 7, 112);
  lead.control(kLead, 91, 50);
  stabs.control(kChords, 91, 40);
  pad.control(kPad, 91, 70);
  // Pan is centred on 64, so the stabs sit 20 steps to the left and the pad 20 to the right.
  stabs.control(kChords, 10, 44);
  pad.control(kPad, 10, 84);

  int bar = 0;
  for (const Section& s : sections()) {
    const int start = bar * kBar;
    // The opening section plays with the program set at tick 0 above; later ones switch at their
    // first tick, ahead of the note that starts there.
    if (bar > 0) lead.add(start, -2, {0xC0 | kLead, s.leadProgram});
    phrase(lead, kLead, s.melody, start, s.shift, s.feel == Feel::Bridge ? 92 : 100);
    for (const std::string& name : s.chords) {
      const Chord& c = chords().at(name);
      bassBar(bass, c.root, bar * kBar, s.feel);
      chordBar(stabs, pad, c, bar * kBar, s.feel);
      drumBar(drums, bar, bar * kBar, s.feel);
      ++bar;
    }
  }
  // 64 bars give 122880 ticks. Every track is closed at this tick, even the conductor, whose
  // events all lie at 0.
  const int end = bar * kBar;

  std::string file = "MThd";
  put32be(file, 6);
  // The track count here must match the list written below, and the conductor comes first because
  // a format 1 file keeps its tempo map in the first track.
  file += std::string("\x00\x01\x00\x06", 4);  // format 1, six tracks
  file.push_back(char(kPpq >> 8));
  file.push_back(char(kPpq & 0xFF));
  for (Track* t : {&conductor, &lead, &bass, &stabs, &pad, &drums}) file += trackChunk(*t, end);
  return file;
}

}  // namespace datagen
