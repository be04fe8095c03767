// The music file check: our own piece and well-formed files pass; every
// damaged or hostile form is refused with its reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/midi_builder.h"
#ifdef VX_SYNTH_READER
#include "audio/synth_reader.h"
#endif
#include "platform/common/midi_file.h"

namespace {

using namespace midi;

// Passes only a pointer and a length, so the checker sees the exact bytes of the vector and
// nothing about how they were built. The cuts to 0 bytes further down go through here as well,
// with a size of 0.
platform::MidiFileCheck check(const Bytes& b) { return platform::checkMidiFile(b.data(), b.size()); }

// Reads data/Stage1.mid below the folder named by VX_GAME_DIR. The variable is tested with EXPECT
// because ASSERT needs a function returning void; the fallback to "." then keeps a null pointer
// out of std::string. A file that cannot be opened gives an empty vector.
Bytes stageMusic() {
  const char* dir = std::getenv("VX_GAME_DIR");
  EXPECT_NE(dir, nullptr);
  std::ifstream in(std::string(dir ? dir : ".") + "/data/Stage1.mid", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(MidiFile, OurStageMusicHoldsUp) {
  const Bytes music = stageMusic();
  // Stops here when the file is missing or tiny, so the failure points at the input and not at the
  // checker's verdict.
  ASSERT_GT(music.size(), 1000u);
  const platform::MidiFileCheck c = check(music);
  EXPECT_TRUE(c.ok()) << c.problem;
  EXPECT_EQ(c.format, 1);
  EXPECT_EQ(c.division, 480);
  EXPECT_GE(c.tracks, 2);
  EXPECT_GT(c.events, 1000u);
}

// A file that must pass, with the number of events the checker must count over all its tracks.
// Meta events, sysex and the end-of-track count as events too.
struct WellFormed {
  const char* what;
  Bytes file;
  uint64_t events;
};

// Shared by the plain check and the comparison with the synthesizer, so a new entry must satisfy
// both. The counts can be worked out by hand: song() has 2 events in its first track (a text and
// the end) and 6 in melody(), giving 8. With the unknown chunk it is 1 + 6 = 7. The length bytes
// 0x81 0x48 mean 1 * 128 + 72 = 200, matching the 200 letters after them.
std::vector<WellFormed> wellFormedFiles() {
  return {
      {"format 1, two tracks", song(), 8},
      {"format 0, one track", header(0, 1) + track(melody()), 6},
      {"an unknown chunk between the tracks is skipped",
       header(1, 2) + track(endOfTrack()) + chunk("XFIH", bytes({1, 2, 3})) + track(melody()), 7},
      {"bytes after the last track are not read", song() + bytes({0x00}), 8},
      {"bytes after the end-of-track in its chunk are not played",
       header(0, 1) + track(endOfTrack() + bytes({0x99})), 1},
      {"a delta time of the full 4 bytes", header(0, 1) + track(bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00})), 1},
      {"a sysex of zero bytes, a text of 200", header(0, 1) + track(bytes({0x00, 0xF0, 0x00, 0x00, 0xFF, 0x01, 0x81, 0x48}) + Bytes(200, 'a') + endOfTrack()), 3},
      {"every channel message, the last by running status",
       header(0, 1) + track(bytes({0x00, 0x80, 1, 2, 0x00, 0x9F, 1, 2, 0x00, 0xA0, 1, 2, 0x00, 0xB0, 1, 2, 0x00, 0xC0, 1,
                                   0x00, 0xD0, 1, 0x00, 0xE0, 1, 2, 0x00, 3, 4}) + endOfTrack()), 9},
      {"the fixed-size meta events at their sizes",
       header(0, 1) + track(bytes({0x00, 0xFF, 0x00, 0x02, 0, 1, 0x00, 0xFF, 0x20, 0x01, 0, 0x00, 0xFF, 0x21, 0x01, 0,
                                   0x00, 0xFF, 0x54, 0x05, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8,
                                   0x00, 0xFF, 0x59, 0x02, 0, 0, 0x00, 0xFF, 0x7F, 0x00}) + endOfTrack()), 8},
  };
}

TEST(MidiFile, WellFormedFilesPass) {
  for (const WellFormed& k : wellFormedFiles()) {
    const platform::MidiFileCheck c = check(k.file);
    EXPECT_TRUE(c.ok()) << k.what << ": " << c.problem;
    // A pass alone would not show where reading stopped. The count does: the stray 0x99 behind an
    // end-of-track must leave it at 1, and a message sent by running status must add one.
    EXPECT_EQ(c.events, k.events) << k.what;
  }
}

// Our own piece cut as a damaged download or copy would leave it.
TEST(MidiFile, EveryTruncationOfOurMusicIsRefused) {
  const Bytes music = stageMusic();
  // The cuts below take up to 10000 bytes from the start, so the piece must be longer, both to
  // stay inside the vector and to make each cut a real truncation.
  ASSERT_GT(music.size(), 10000u);
  // Cuts near the end leave the last track's declared length larger than what remains, so here the
  // reason is known and is checked too.
  for (size_t shorter : {1, 2, 100}) {
    const Bytes cut(music.begin(), music.end() - long(shorter));
    const platform::MidiFileCheck c = check(cut);
    EXPECT_FALSE(c.ok()) << shorter << " bytes short";
    EXPECT_NE(c.problem.find("past the end of the file"), std::string::npos) << c.problem;
  }
  // The header chunk takes 4 + 4 + 6 = 14 bytes, so 14 keeps a whole header with no track behind
  // it, 13 breaks the header and 0 is an empty file. The reason depends on where the cut falls, so
  // only the refusal is checked.
  for (size_t kept : {10000, 1000, 100, 14, 13, 0}) {
    const Bytes cut(music.begin(), music.begin() + long(kept));
    EXPECT_FALSE(check(cut).ok()) << "cut to " << kept << " bytes";
  }
  // Every length at all, in steps, including where a chunk ends exactly.
  for (size_t kept = 0; kept < music.size(); kept += 97) {
    const Bytes cut(music.begin(), music.begin() + long(kept));
    EXPECT_FALSE(check(cut).ok()) << "cut to " << kept << " bytes";
  }
}

// Most entries carry a single defect in an otherwise valid file, usually with a proper
// end-of-track, so that the refusal can be tied to that defect.
TEST(MidiFile, DamagedAndHostileFormsAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;  // a part of the problem's text
  };
  const Bytes eot = endOfTrack();
  // Some values need working out. 0xE728 has its top bit set, which marks an SMPTE division. A
  // track length of 0xFFFFFFF0 would wrap if added to an offset in 32 bits. In the tick case each
  // delta is 0x0FFFFFFF = 268435455: eight add up to 2147483640, just under 2^31 = 2147483648, and
  // the ninth crosses it. The last entry shows that tracks are numbered from 1 in the reason.
  const Case cases[] = {
      {"not MIDI", bytes({'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E', 0, 0}), "no MThd"},
      {"header length 8", bytes({'M', 'T', 'h', 'd'}) + be32(8) + bytes({0, 1, 0, 1, 1, 0xE0, 0, 0}) + track(eot), "not 6 bytes"},
      {"format 3", header(3, 1) + track(eot), "format 3"},
      {"format 2", header(2, 1) + track(eot), "format 2"},
      {"no tracks", header(1, 0), "no tracks"},
      {"format 0 with two tracks", header(0, 2) + track(eot) + track(eot), "format 0 with 2"},
      {"SMPTE division", header(0, 1, 0xE728) + track(eot), "SMPTE"},
      {"zero division", header(0, 1, 0) + track(eot), "zero ticks"},
      {"a declared track missing", header(1, 3) + track(eot) + track(eot), "after 2 of its 3"},
      {"huge track length", header(0, 1) + bytes({'M', 'T', 'r', 'k'}) + be32(0xFFFFFFF0) + eot, "runs past the end"},
      {"a chunk id of binary", header(0, 1) + chunk("\x01\x02\x03\x04", eot) + track(eot), "identifier"},
      {"delta time over 4 bytes", header(0, 1) + track(bytes({0x81, 0x81, 0x81, 0x81, 0x00}) + eot), "delta time is longer than 4"},
      {"meta length over 4 bytes", header(0, 1) + track(bytes({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01})), "meta event length is longer"},
      {"no end of track", header(0, 1) + track(bytes({0x00, 0x90, 0x3C, 0x64})), "without its end-of-track"},
      {"empty track", header(0, 1) + track({}), "without its end-of-track"},
      {"sysex past its track", header(0, 1) + track(bytes({0x00, 0xF0, 0x7F, 0x01})), "sysex event runs past"},
      {"sysex past the end, then more", header(0, 1) + track(bytes({0x00, 0xF0, 0x10}) + eot), "sysex event runs past"},
      {"meta past its track", header(0, 1) + track(bytes({0x00, 0xFF, 0x01, 0x20, 'a'})), "meta event runs past"},
      {"a note cut off", header(0, 1) + track(bytes({0x00, 0x90, 0x3C})), "channel message runs past"},
      {"running status at the start", header(0, 1) + track(bytes({0x00, 0x3C, 0x64}) + eot), "no running status"},
      {"running status after a meta event", header(0, 1) + track(bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00}) + eot), "no running status"},
      {"a data byte with its top bit", header(0, 1) + track(bytes({0x00, 0x90, 0x3C, 0xE4}) + eot), "data byte of 0x80"},
      {"an F7 escape", header(0, 1) + track(bytes({0x00, 0xF7, 0x01, 0x42}) + eot), "F7 escape"},
      {"a status no file holds", header(0, 1) + track(bytes({0x00, 0xF8}) + eot), "status 0xF8"},
      {"tempo of 2 bytes", header(0, 1) + track(bytes({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}) + eot), "0x51 is 2 bytes long, not 3"},
      {"tempo of zero", header(0, 1) + track(bytes({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}) + eot), "tempo of zero"},
      {"end of track with data", header(0, 1) + track(bytes({0x00, 0xFF, 0x2F, 0x01, 0x00})), "0x2F is 1 bytes long, not 0"},
      {"time signature of 3", header(0, 1) + track(bytes({0x00, 0xFF, 0x58, 0x03, 4, 2, 24}) + eot), "0x58"},
      {"ticks past 2^31", header(0, 1) + track(bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                                      0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00}) + eot), "longer than 2^31"},
      {"the second track damaged", header(1, 2) + track(eot) + track(bytes({0x00, 0x90})), "track 2:"},
  };
  for (const Case& k : cases) {
    const platform::MidiFileCheck c = check(k.file);
    EXPECT_FALSE(c.ok()) << k.what;
    // Matching part of the text proves the file was refused for the intended defect; a refusal for
    // some other reason fails the test.
    EXPECT_NE(c.problem.find(k.reason), std::string::npos) << k.what << ": " << c.problem;
  }
}

#ifdef VX_SYNTH_READER
// The check is held against the synthesizer's own reader: a file the check
// passes and the synthesizer refuses is one the synthesizer would stall on.
TEST(MidiFileAndSynthesizer, EveryWellFormedFileIsReadByTheSynthesizer) {
  std::vector<WellFormed> files = wellFormedFiles();
  // This loop does not compare event counts, so the 0 only fills the field.
  files.push_back({"our stage music", stageMusic(), 0});
  for (const WellFormed& k : files) {
    std::string error;
    // Checked again so that a disagreement shows which of the two readers refused the file.
    EXPECT_TRUE(check(k.file).ok()) << k.what;
    EXPECT_TRUE(synth::readsMidi(k.file.data(), k.file.size(), &error)) << k.what << ": " << error;
  }
}

// Our piece with each byte of its first tracks changed in turn, to values
// that matter to a reader (status bits, lengths, zero): whatever still
// passes the check, the synthesizer reads.
TEST(MidiFileAndSynthesizer, NoChangedByteThatPassesTheCheckStopsTheSynthesizer) {
  const Bytes music = stageMusic();
  // Keeps music[at] in range for each position the loop visits.
  ASSERT_GT(music.size(), 3000u);
  int passed = 0;
  for (size_t at = 0; at < 3000; ++at) {
    // Flipping bit 6 with ^ 0x40 always changes the byte but keeps its top bit, so a data byte
    // stays a data byte: 0x3C becomes 0x7C. A fixed value may equal the byte already there, in
    // which case the file is unchanged and still counts as passed.
    for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xF7), uint8_t(0xFF),
                          uint8_t(music[at] ^ 0x40)}) {
      // A fresh copy for each value, so that exactly one position is touched at a time.
      Bytes changed = music;
      changed[at] = value;
      // The comparison runs one way only: a file the check refuses is skipped, even if the
      // synthesizer could read it. Counting the rest guards against a check so strict that nothing
      // reaches the synthesizer; 3000 positions with 6 values make 18000 tries.
      if (!check(changed).ok()) continue;
      ++passed;
      std::string error;
      EXPECT_TRUE(synth::readsMidi(changed.data(), changed.size(), &error))
          << "byte " << at << " set to " << int(value) << ": " << error;
    }
  }
  // Most changes fall on note numbers and velocities, which both take.
  EXPECT_GT(passed, 3000);
}

// And the other way: the hostile table holds forms the synthesizer refuses
// too, which is why the check refuses them first.
TEST(MidiFileAndSynthesizer, TheSynthesizerRefusesTheTruncations) {
  const Bytes music = stageMusic();
  // The same three cuts that the check must refuse in the truncation test above.
  for (size_t shorter : {1, 2, 100}) {
    const Bytes cut(music.begin(), music.end() - long(shorter));
    EXPECT_FALSE(synth::readsMidi(cut.data(), cut.size())) << shorter << " bytes short";
  }
}
#endif

}  // namespace
