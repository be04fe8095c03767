// Loading WAV files: every result code, against files made here.
#include <gtest/gtest.h>

#include "audio/scratch_dir.h"
#include "audio/wav_builder.h"
#include "game/audio/sound_system.h"
#include "platform/headless/backend.h"
#include "platform/headless/sound_device.h"

using namespace wav;

namespace {

// One row of the table: what labels the case in a failure message, file holds the complete bytes
// to write, and code is the result load must return for them.
struct LoadCase {
  const char* what;
  Bytes file;
  int code;
};

// Puts an intact 24-byte format chunk (8 header bytes and the 16-byte record) in front of rest, so
// a row can vary only what follows it.
Bytes fmtThen(const Bytes& rest) { return chunk("fmt ", format()) + rest; }

// Rows are grouped by result, 0 first and then 2 to 7; code 1 is left to
// MissingFileOrFolderIsCodeOne. A claimed size is passed where it must disagree with the bytes: 4
// + 24 + 8 + 10 = 46 covers the form type, the format chunk, the data header and 10 of the 64
// sample bytes, so that form ends inside its data while the file goes on.
std::vector<LoadCase> loadCases() {
  // The rows that expect 0 all carry these bytes, valued 1 to 64, because the test compares the
  // buffer's size and its first and last byte with them.
  Bytes data = samples(64);
  Bytes fmt18 = format() + Bytes{0, 0};
  return {
      {"ordinary 16-byte format chunk", simple(data), 0},
      {"18-byte format chunk with its extra size", form("WAVE", chunk("fmt ", fmt18) + chunk("data", data)), 0},
      {"other chunks between format and data",
       form("WAVE", fmtThen(chunk("LIST", samples(10)) + chunk("data", data))), 0},
      {"odd-sized chunk before data is padded",
       form("WAVE", fmtThen(chunk("junk", samples(3)) + chunk("data", data))), 0},
      {"8-bit stereo", form("WAVE", chunk("fmt ", format(2, 11025, 8)) + chunk("data", data)), 0},
      {"another RIFF form before the wave form",
       form("AVI ", chunk("strh", samples(6))) + simple(data), 0},
      {"RIFF size larger than the file", form("WAVE", fmtThen(chunk("data", data)), 0xFFFFFFFF), 0},
      {"data chunk runs past the form but is in the file",
       form("WAVE", fmtThen(chunk("data", data)), 4 + 24 + 8 + 10), 0},

      {"empty file", {}, 2},
      {"too short for a RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0}, 2},
      {"big-endian RIFX", [] { Bytes b = simple(); b[3] = 'X'; return b; }(), 2},
      {"a RIFF form of another type", form("AVI ", fmtThen(chunk("data", samples(4)))), 2},

      {"wave form with no chunk", form("WAVE", {}), 3},
      {"wave form too short for a chunk header", form("WAVE", Bytes{'f', 'm', 't', ' '}), 3},

      {"ADPCM", form("WAVE", chunk("fmt ", format(1, 22050, 4, 2) + Bytes{2, 0, 0, 0}) + chunk("data", data)), 4},
      {"IEEE float", form("WAVE", chunk("fmt ", format(1, 44100, 32, 3)) + chunk("data", data)), 4},
      {"first chunk is not the format", form("WAVE", chunk("LIST", samples(4)) + fmtThen(chunk("data", data))), 4},
      {"file ends inside the format record", form("WAVE", chunk("fmt ", format())), 4},

      {"no data chunk", form("WAVE", fmtThen(chunk("LIST", samples(20)))), 5},
      {"data chunk outside the form", form("WAVE", fmtThen(chunk("LIST", samples(4)))) + chunk("data", data), 5},

      {"data chunk cut short", form("WAVE", fmtThen(chunk("data", samples(10), 1000))), 6},
      {"data chunk claims 4 GiB", form("WAVE", fmtThen(chunk("data", samples(10), 0xFFFFFFFF))), 6},

      {"24-bit samples", form("WAVE", chunk("fmt ", format(1, 22050, 24)) + chunk("data", data)), 7},
      {"no channels", form("WAVE", chunk("fmt ", format(0, 22050, 16)) + chunk("data", data)), 7},
      {"rate zero", form("WAVE", chunk("fmt ", format(1, 0, 16)) + chunk("data", data)), 7},
      {"empty data chunk", form("WAVE", fmtThen(chunk("data", {}))), 7},
  };
}

class SoundLoad : public testing::Test {
 protected:
  void SetUp() override {
    platform::useHeadless();
    enterScratchDir();
    ASSERT_EQ(sounds.init(nullptr), 0);
  }
  // Bound when the fixture is constructed, before SetUp calls useHeadless, so it relies on
  // headlessSoundDevice() giving the same object before and after that call.
  platform::HeadlessSoundDevice& device = platform::headlessSoundDevice();
  SoundSystem sounds;
};

TEST_F(SoundLoad, EveryCodeAndTheSlotItLeaves) {
  int n = 0;
  for (const LoadCase& c : loadCases()) {
    SCOPED_TRACE(c.what);
    // The number keeps names apart: loading a name that already has a slot returns 0 and changes
    // nothing, which would hide the row's own result.
    std::string name = "data/case" + std::to_string(n++) + ".wav";
    write(name, c.file);
    // Taken before the load, so a failing row can show that it added no buffer to those of the
    // earlier good rows.
    size_t created = device.created.size();
    EXPECT_EQ(sounds.load(name.c_str()), c.code);
    if (c.code == 0) {
      int slot = sounds.findByName(name.c_str());
      ASSERT_GE(slot, 0);
      ASSERT_NE(sounds.slots[slot].buffer, nullptr);
      // The buffer holds the data chunk's bytes as they are in the file.
      auto* b = static_cast<platform::HeadlessSoundBuffer*>(sounds.slots[slot].buffer);
      EXPECT_EQ(b->format.formatTag, 1);
      EXPECT_EQ(b->samples->size(), 64u);
      EXPECT_EQ((*b->samples)[0], 1);
      EXPECT_EQ((*b->samples)[63], 64);
    } else {
      EXPECT_EQ(sounds.findByName(name.c_str()), -1);
      EXPECT_EQ(device.created.size(), created);
    }
  }
  // Failed loads leave no slot taken: the good ones sit in the first slots.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(sounds.slots[i].name.empty()) << i;
  // Eight rows expect 0 and fill slots 0 to 7. Adding or removing such a row means changing the 8
  // in both loops.
  for (int i = 8; i < SoundSystem::kSlots; ++i) EXPECT_TRUE(sounds.slots[i].name.empty()) << i;
}

TEST_F(SoundLoad, MissingFileOrFolderIsCodeOne) {
  EXPECT_EQ(sounds.load("data/absent.wav"), 1);
  // A folder with a sound's name does exist, yet must give the same code as a missing file.
  std::filesystem::create_directories("data/folder.wav");
  EXPECT_EQ(sounds.load("data/folder.wav"), 1);
  EXPECT_EQ(sounds.findByName("data/absent.wav"), -1);
  EXPECT_TRUE(device.created.empty());
}

TEST_F(SoundLoad, NoDeviceMeansInitFails) {
  SoundSystem other;
  // Set only now because the fixture's own sounds has already opened the device in SetUp; a second
  // system is needed to see the failure.
  device.openFails = true;
  EXPECT_EQ(other.init(nullptr), 1);
  EXPECT_EQ(other.device, nullptr);
}

TEST_F(SoundLoad, DestructorReleasesEveryBuffer) {
  {
    // Lives in an inner block so that its destructor runs before the last check.
    SoundSystem local;
    ASSERT_EQ(local.init(nullptr), 0);
    write("data/a.wav", simple());
    device.holdPlays = true;
    local.play("data/a.wav");
    // With the first play held, a request in the next frame needs an extra voice, which gives the
    // two live buffers: the sound's own and the voice's.
    local.beginFrame();
    local.play("data/a.wav");
    EXPECT_EQ(device.live.size(), 2u);
  }
  EXPECT_TRUE(device.live.empty());
}

}  // namespace
