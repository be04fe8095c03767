// The sound cues of a play, by situation, with the game's own sound files.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/audio/sound_system.h"
#include "platform/headless/sound_device.h"
#include "play_fixture.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary working folder with the game's data in it, because the sound files
// are named by relative paths such as data/crash08.wav. The headless device notes what is played.
class PlaySoundTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    const char* gameDir = std::getenv("VX_GAME_DIR");
    // One file stands for the whole data folder. Skipping returns from SetUp with the folder path
    // still empty, and TearDown still runs, which is why it checks that path.
    if (!gameDir || !fs::exists(fs::path(gameDir) / "data" / "crash08.wav"))
      GTEST_SKIP() << "the game data is not built";
    // A random number in the name keeps test processes running side by side out of each other's
    // folder.
    std::random_device seed;
    folder = fs::temp_directory_path() / ("vx-sound-" + std::to_string(seed()));
    fs::create_directories(folder);
#ifdef _WIN32
    // A copy: Windows lets only privileged users make symbolic links.
    fs::copy(fs::path(gameDir) / "data", folder / "data", fs::copy_options::recursive);
#else
    // Removing the folder later deletes the link itself and leaves the data it points to.
    fs::create_symlink(fs::path(gameDir) / "data", folder / "data");
#endif
    previous = fs::current_path();
    fs::current_path(folder);
    soundSystem = new SoundSystem;
    ASSERT_EQ(soundSystem->init(nullptr), 0);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the sound system goes before the services it was
    // started on.
    delete soundSystem;
    soundSystem = nullptr;
    if (!folder.empty()) {
      // Leaves the folder before deleting it; Windows refuses to remove a current directory, and
      // later tests need one that exists.
      fs::current_path(previous);
      fs::remove_all(folder);
    }
    PlayTest::TearDown();
  }
  static std::vector<std::string> played() { return platform::headlessSoundDevice().playedNames(); }

  fs::path folder, previous;
};

std::vector<std::string> names(std::initializer_list<const char*> list) {
  std::vector<std::string> out;
  for (const char* n : list) out.push_back(std::string("data/") + n + ".wav");
  return out;
}

// The lists are compared whole, so an extra, missing or reordered sound fails the case.
TEST_F(PlaySoundTest, EachSituationPlaysItsSounds) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> sounds;
  } cases[] = {
      {"end of the opening countdown",
       [] {
         // A countdown of 1 ends in a single step. The second ending adds nothing, so arrow01 is
         // expected once.
         playField.countdown = 1;
         playField.stepCountdown();
         playField.countdown = 1;
         playField.stepCountdown();  // later countdowns are silent
       },
       names({"arrow01"})},
      {"two walls in one frame",
       [] {
         // The ball meets the left and the top wall in the same step, yet one sound is expected.
         placeBall(20.0, 20.0, -10.0, -10.0);
         playField.stepBall();
       },
       names({"open39"})},
      {"giant",
       [] {
         placeBall(300.0, 200.0, 0.0, 0.0);
         playField.giantHeld = 1;
         playField.stepBall();
       },
       names({"cursor34"})},
      {"cold hit",
       [] {
         placeBall(300.0, 200.0, 0.0, 0.0);
         // The target lies 8 up and left of the ball's position, which puts the two in contact.
         // Heat 254 is the last cold value; 255 counts as hot.
         addTarget(292.0, 192.0, 0, 254);
         playField.stepHits();
       },
       names({"crash08"})},
      {"hot hit",
       [] {
         placeBall(300.0, 200.0, 0.0, 0.0);
         addTarget(292.0, 192.0, 0, 255);
         playField.stepHits();
       },
       names({"gun17"})},
      {"cool item",
       [] {
         placeBall(300.0, 200.0, 0.0, 0.0);
         addTarget(292.0, 192.0, KIND_ITEM, 254);
         playField.stepHits();
       },
       names({"shoot14", "pyoro57_a"})},
      {"hot item",
       [] {
         placeBall(300.0, 200.0, 0.0, 0.0);
         addTarget(292.0, 192.0, KIND_ITEM, 255);
         playField.stepHits();
       },
       names({"freeze09", "pyoro57_a"})},
      {"fever start bombing two",
       [] {
         placeBall(300.0, 200.0, 0.0, 0.0);
         addTarget(292.0, 192.0, 0, 0);
         addTarget(100.0, 100.0, 0, 200);
         addTarget(500.0, 100.0, 0, 200);
         // A gauge of 640 makes this hit start the fever. The other two targets are far from the
         // ball, so they go by the bombing and not by a hit.
         playField.gauge = 640;
         playField.stepHits();
       },
       names({"warp00", "crash08", "bom19_b"})},
      {"fever start bombing eight",
       [] {
         placeBall(300.0, 200.0, 0.0, 0.0);
         addTarget(292.0, 192.0, 0, 0);
         // Eight targets in a row at x = 20, 90, up to 510, well below the ball. This many add
         // bom15 to the sounds of the smaller bombing.
         for (int i = 0; i < 8; ++i) addTarget(20.0 + 70.0 * i, 400.0, 0, 200);
         playField.gauge = 640;
         playField.stepHits();
       },
       names({"warp00", "crash08", "bom19_b", "bom15"})},
      {"pair bounce",
       [] {
         addTarget(100.0, 100.0);
         addTarget(120.0, 100.0);
         bounceTargets();
       },
       names({"buble02"})},
      {"level 3 brings a giant",
       [] {
         playField.replaying = 1;
         playField.replay.recDx[0] = playField.replay.recDy[0] = 0;
         playField.replay.recButtons[0] = 0;
         // One step from 50 does not end the countdown, so arrow01 stays out. The update reaches
         // frame 3072, which is level 3 and no item frame.
         playField.countdown = 50;
         game.stateFrame = 3071;
         game.level = 2;
         game.updatePlay();
       },
       names({"bell02"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearObjectRegistry();
    playField.reset(320, 240);
    // Forgets the sounds of the case before, so played() returns this case's alone.
    platform::headlessSoundDevice().plays.clear();
    soundSystem->beginFrame();
    c.run();
    EXPECT_EQ(played(), c.sounds);
  }
}

}  // namespace
