// The slot rules of the sound effects, played against the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "audio/scratch_dir.h"
#include "audio/wav_builder.h"
#include "game/audio/sound_system.h"
#include "platform/headless/backend.h"
#include "platform/headless/sound_device.h"

namespace {

// Steps, one per string:
//   "load s3"      load data/s3.wav (must succeed)
//   "load s0-s17"  load data/s0.wav ... data/s17.wav in order
//   "play s3"      play data/s3.wav;  "play s0 x14" plays it 14 times
//   "frame"        SoundSystem::beginFrame
//   "hold"/"free"  started buffers keep playing / finish at once from now on
//   "stop"         every buffer finishes;  "end 31" the one in slot 31
//   "code N sK"    load data/sK.wav returns N
struct SlotCase {
  const char* what;
  std::vector<std::string> steps;
  // Every device play in order, "slot:sound", "+" for an extra voice.
  std::string plays;
  // Slot names afterwards, "s3" for a sound, "+" for an extra voice, "." free;
  // only the first slots given are compared.
  std::string slots;
};

// Turns "s3" into "data/s3.wav". playsText and slotsText cut off the same 5 characters in front
// and 4 behind, so the three must change together.
std::string sound(const std::string& s) { return "data/" + s + ".wav"; }

// "a:s0 ... b:sb", each sound playing on its own slot.
std::string each(int a, int b) {
  std::string out;
  // The space goes before every entry but the first, matching the way playsText joins its entries,
  // since the two strings are compared whole.
  for (int i = a; i <= b; ++i) out += (i > a ? " " : "") + std::to_string(i) + ":s" + std::to_string(i);
  return out;
}

// Extra voices of s0 on slots a ... b.
std::string voices(int a, int b) {
  std::string out;
  for (int i = a; i <= b; ++i) out += (i > a ? " " : "") + std::to_string(i) + ":s0+";
  return out;
}

// The expected strings follow from 32 slots. In the row that pushes out a finished slot, s0 to s31
// fill them and only s0 is playing. s32 finds no free slot, passes over slot 0 and takes slot 1
// from s1, which was never started and so counts as finished. Playing s1 then loads it again, into
// slot 2 in place of s2, which leaves "s0 s32 s1 s3".
std::vector<SlotCase> slotCases() {
  // 18 loaded sounds leave 32 - 18 = 14 slots, numbers 18 to 31, for extra voices. That is why the
  // 15th overlap in one row is dropped.
  const std::string loaded18 = "s0 s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 s11 s12 s13 s14 s15 s16 s17";
  return {
      {"a silent sound asked twice in one frame starts once",
       {"play s0", "play s0"}, "0:s0", "s0 ."},
      {"a finished sound starts its own buffer again next frame",
       {"play s0", "frame", "play s0"}, "0:s0 0:s0", "s0 ."},
      {"overlap while playing: extra voices, a second one in the same frame",
       {"hold", "play s0", "frame", "play s0", "play s0"}, "0:s0 1:s0+ 2:s0+", "s0 + + ."},
      {"14 extra voices exhausted: further overlaps are dropped, loaded sounds stay",
       {"load s0-s17", "hold", "play s0", "frame", "play s0 x15", "frame", "play s0 x2"},
       "0:s0 " + voices(18, 31), loaded18 + " + + + + + + + + + + + + + +"},
      {"a finished extra voice is taken again",
       {"load s0-s17", "hold", "play s0", "frame", "play s0 x14", "stop", "frame", "play s0", "frame",
        "play s0"},
       "0:s0 " + voices(18, 31) + " 0:s0 18:s0+", loaded18 + " +"},
      {"a load with no free slot pushes out the first finished slot; it comes back on its next play",
       {"load s0-s31", "hold", "play s0", "play s32", "play s1"}, "0:s0 1:s32 2:s1", "s0 s32 s1 s3"},
      {"a load pushes out a finished extra voice as well",
       {"load s0-s30", "hold", "play s0-s30", "frame", "play s0", "end 31", "play s40"},
       each(0, 30) + " 31:s0+ 31:s40", "s0 s1"},
      {"nothing finished: the load fails with 8 and the sound is not heard",
       {"load s0-s31", "hold", "play s0-s31", "code 8 s32", "play s32"}, each(0, 31), "s0 s1"},
      {"reloading a loaded name returns 0 and changes nothing",
       {"load s0", "load s1", "code 0 s0", "play s0"}, "0:s0", "s0 s1 ."},
      {"a missing sound is not heard and takes no slot",
       {"play nofile", "play s0"}, "0:s0", "s0 ."},
  };
}

// s0 ... s63 exist as files; "nofile" does not.
void writeSounds() {
  // The files have identical contents, so only names and slot numbers tell the sounds apart in the
  // results.
  for (int i = 0; i < 64; ++i) wav::write(sound("s" + std::to_string(i)), wav::simple());
}

// Gives the names a step's argument stands for. Without a dash the argument is returned as it is,
// which also lets "nofile" through.
std::vector<std::string> expand(const std::string& arg) {
  size_t dash = arg.find('-');
  if (dash == std::string::npos) return {arg};
  // For "s0-s17" the dash is at 2: the text from 1 to the dash is "0", and the text from 4, past
  // the second "s", is "17".
  int from = std::stoi(arg.substr(1, dash - 1)), to = std::stoi(arg.substr(dash + 2));
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back("s" + std::to_string(i));
  return names;
}

// Carries out one step. A failed ASSERT or FAIL in here only leaves this function, so the caller
// still goes on to the case's next step.
void run(SoundSystem& sounds, platform::HeadlessSoundDevice& device, const std::string& step) {
  std::istringstream in(step);
  // Words the step doesn't have stay empty, which is how a play without a count is recognised
  // below.
  std::string op, arg, extra;
  in >> op >> arg >> extra;
  if (op == "frame") {
    sounds.beginFrame();
  } else if (op == "hold") {
    device.holdPlays = true;
  } else if (op == "free") {
    device.holdPlays = false;
  } else if (op == "stop") {
    device.stopAll();
  } else if (op == "end") {
    // The slot must hold a buffer by the time this step runs; in the table an overlap of s0 has
    // just put an extra voice in slot 31.
    device.setPlaying(sounds.slots[std::stoi(arg)].buffer, false);
  } else if (op == "load") {
    for (const std::string& s : expand(arg)) ASSERT_EQ(sounds.load(sound(s).c_str()), 0) << s;
  } else if (op == "play") {
    // Skips the "x", so "x14" gives 14. With a range, a sound's repeats would come before the next
    // sound.
    int times = extra.empty() ? 1 : std::stoi(extra.substr(1));
    for (const std::string& s : expand(arg))
      for (int i = 0; i < times; ++i) sounds.play(sound(s).c_str());
  } else if (op == "code") {
    // Here the expected code is the second word and the sound the third, unlike in the load and
    // play steps.
    EXPECT_EQ(sounds.load(sound(extra).c_str()), std::stoi(arg)) << step;
  } else {
    FAIL() << "unknown step " << step;
  }
}

// Writes the device's record in the notation of SlotCase::plays. An extra voice is recorded under
// its sound's own name, so the duplicate flag is what adds the "+".
std::string playsText(const platform::HeadlessSoundDevice& device) {
  std::string out;
  for (const auto& p : device.plays) {
    if (!out.empty()) out += ' ';
    // 9 is the 5 characters of "data/" plus the 4 of ".wav": "data/s17.wav" has 12, which leaves 3
    // for "s17".
    std::string name = p.name.substr(5, p.name.size() - 9);  // data/NAME.wav
    out += std::to_string(p.slot) + ":" + name + (p.duplicate ? "+" : "");
  }
  return out;
}

std::string slotsText(const SoundSystem& sounds, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && i < SoundSystem::kSlots; ++i) {
    const std::string& n = sounds.slots[i].name;
    if (i) out += ' ';
    // Extra voices have the fixed slot name "DupeWave", which must be tested before the cut: it
    // has 8 characters, so its size minus 9 would wrap around.
    out += n.empty() ? "." : n == "DupeWave" ? "+" : n.substr(5, n.size() - 9);
  }
  return out;
}

TEST(SoundSlots, RulesTable) {
  platform::useHeadless();
  enterScratchDir();
  writeSounds();
  platform::HeadlessSoundDevice& device = platform::headlessSoundDevice();
  for (const SlotCase& c : slotCases()) {
    SCOPED_TRACE(c.what);
    // The device outlives the cases, so its record and the hold setting are put back here;
    // otherwise one case's plays and "hold" would carry over into the next.
    device.plays.clear();
    device.holdPlays = false;
    {
      // A new system gives each case empty slots, and the block ends its life before the check for
      // buffers left on the device.
      SoundSystem sounds;
      ASSERT_EQ(sounds.init(nullptr), 0);
      for (const std::string& step : c.steps) run(sounds, device, step);
      EXPECT_EQ(playsText(device), c.plays);
      // One more than the spaces in the expected text: "s0 + + ." has 3 and so compares 4 slots.
      size_t shown = std::count(c.slots.begin(), c.slots.end(), ' ') + 1;
      EXPECT_EQ(slotsText(sounds, shown), c.slots);
    }
    EXPECT_TRUE(device.live.empty()) << "buffers left after the sound system";
  }
}

TEST(SoundSlots, ExtraVoicesShareTheSamples) {
  platform::useHeadless();
  enterScratchDir();
  writeSounds();
  platform::HeadlessSoundDevice& device = platform::headlessSoundDevice();
  // Keeps s0 playing into the next frame, so that its second play has to use an extra voice in
  // slot 1.
  device.holdPlays = true;
  SoundSystem sounds;
  ASSERT_EQ(sounds.init(nullptr), 0);
  sounds.play("data/s0.wav");
  sounds.beginFrame();
  sounds.play("data/s0.wav");
  auto* own = static_cast<platform::HeadlessSoundBuffer*>(sounds.slots[0].buffer);
  auto* voice = static_cast<platform::HeadlessSoundBuffer*>(sounds.slots[1].buffer);
  ASSERT_TRUE(own && voice);
  // Compares the pointers, not the bytes: the voice must refer to the very samples of the sound's
  // own buffer.
  EXPECT_EQ(own->samples, voice->samples);
  EXPECT_EQ(sounds.slots[1].startedThisFrame, 1);
  // beginFrame cleared the mark from the first play, and the second play marks the voice it
  // started, not the sound's own slot.
  EXPECT_EQ(sounds.slots[0].startedThisFrame, 0);
  // Two buffers are in use, but created counts only the one loaded from the file, not the
  // duplicate.
  EXPECT_EQ(device.created.size(), 1u);
}

TEST(SoundSlots, MutedLoadsAndPlaysNothing) {
  platform::useHeadless();
  enterScratchDir();
  // The file is there and valid, so the silence below can only come from muted and not from a
  // failed load.
  wav::write("data/pyoro57_a.wav", wav::simple());
  platform::HeadlessSoundDevice& device = platform::headlessSoundDevice();
  SoundSystem sounds;
  ASSERT_EQ(sounds.init(nullptr), 0);
  sounds.muted = 1;
  sounds.play("data/pyoro57_a.wav");
  EXPECT_TRUE(device.created.empty());
  EXPECT_TRUE(device.plays.empty());
  // A muted play doesn't even load the sound, so no slot bears its name.
  EXPECT_EQ(sounds.findByName("data/pyoro57_a.wav"), -1);
}

}  // namespace
