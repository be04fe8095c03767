// The sound effects and the stage music parse as the players expect and are
// audible without clipping.
#include "assets/data_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace datatest;

TEST(SoundEffects, EachIsShortLoudAndUnclipped) {
  const char* names[] = {"arrow01", "bom15", "bom18",   "bom19_b", "buble02", "crash08",  "cursor27", "cursor28", "fall05",
                         "freeze09", "gun17", "open39", "pyoro34", "shoot14", "warp00", "bell02", "cursor34", "pyoro57_a"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string error;
    const std::string bytes = readFile(dataDir() + "/" + name + ".wav");
    ASSERT_FALSE(bytes.empty()) << "missing";
    Wave w = readWav(bytes, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.bitsPerSample, 16);
    EXPECT_TRUE(w.sampleRate == 22050 || w.sampleRate == 44100) << w.sampleRate;
    ASSERT_GE(w.channels, 1);
    const double seconds = double(w.samples.size()) / w.channels / w.sampleRate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 2.5);
    int peak = 0, railRun = 0, longestRail = 0;
    double sumSquares = 0;
    for (int16_t s : w.samples) {
      peak = std::max(peak, std::abs(int(s)));
      sumSquares += double(s) * s;
      railRun = std::abs(int(s)) >= 32767 ? railRun + 1 : 0;
      longestRail = std::max(longestRail, railRun);
    }
    EXPECT_GT(peak, 16000) << "loud enough";
    EXPECT_LT(peak, 32500) << "headroom";
    EXPECT_EQ(longestRail, 0) << "clipped";
    EXPECT_GT(std::sqrt(sumSquares / double(w.samples.size())), 1500.0) << "not nearly silent";
    // Starts and ends quietly, so playing it gives no click.
    EXPECT_LT(std::abs(int(w.samples.front())), 2000);
    EXPECT_LT(std::abs(int(w.samples.back())), 500);
  }
}

TEST(StageMusic, IsAStandardMidiFileOfTheRightLength) {
  std::string error;
  const std::string bytes = readFile(dataDir() + "/Stage1.mid");
  ASSERT_FALSE(bytes.empty()) << "missing";
  Midi m = readMidi(bytes, error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_TRUE(m.format == 0 || m.format == 1);
  ASSERT_FALSE(m.tempos.empty());
  ASSERT_FALSE(m.trackEnds.empty());
  const int end = *std::max_element(m.trackEnds.begin(), m.trackEnds.end());
  const double seconds = m.secondsAt(end);
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 180.0);
  // Up-tempo: at least 120 beats a minute.
  EXPECT_LE(m.tempos.front().second, 500000);

  std::set<int> channels;
  int lastOff = 0;
  for (const MidiNote& n : m.notes) {
    channels.insert(n.channel);
    lastOff = std::max(lastOff, n.off);
    EXPECT_LT(n.on, n.off);
  }
  EXPECT_TRUE(channels.count(9)) << "drums on channel 10";
  EXPECT_GE(channels.size(), 4u) << "drums, bass, chords and lead";
  EXPECT_EQ(m.unmatchedNoteOns, 0) << "a hanging note would sound across the loop";
  EXPECT_LE(lastOff, end);
}

TEST(StageMusic, LoopsWithoutASeam) {
  std::string error;
  Midi m = readMidi(readFile(dataDir() + "/Stage1.mid"), error);
  ASSERT_TRUE(error.empty()) << error;
  // Every track ends on the same whole bar, and music starts on the first tick,
  // so the repeat keeps the beat.
  for (int e : m.trackEnds) EXPECT_EQ(e, m.trackEnds.front());
  EXPECT_EQ(m.trackEnds.front() % (4 * m.division), 0);
  int first = m.trackEnds.front();
  for (const MidiNote& n : m.notes) first = std::min(first, n.on);
  EXPECT_EQ(first, 0);
  // Notes keep sounding up to the very end: no silent tail before the repeat.
  int lastOn = 0;
  for (const MidiNote& n : m.notes) lastOn = std::max(lastOn, n.on);
  EXPECT_GT(lastOn, m.trackEnds.front() - m.division);
}
