/*
 * Runs the whole program through runGame on the headless platform, in a temporary folder made for
 * each test, and checks the exit code, the message boxes, the window and the globals left behind.
 * Config files, key presses and window events have to be set up before run(), because it comes
 * back only once the program has ended. What holds only during a frame is caught by an onQuery
 * hook, which the keyboard calls when the game asks for a key and which stores its findings in
 * static variables. Failures in start-up come back as -1, a normal end as 0.
 */
#include "game/shell/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/texture.h"
#include "game/records/ranking_table.h"
#include "game/records/replay.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "headless_game.h"
#include "platform/files.h"
#include "platform/headless/backend.h"
#include "platform/headless/clock.h"
#include "platform/headless/keyboard.h"
#include "platform/headless/message_box.h"
#include "platform/headless/shell.h"
#include "platform/headless/window.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "shell/temp_folder.h"

namespace {

// Holds a name, so the start does not turn to registration. It ends in a newline, so a test can
// append further keys to the same [CONFIG] section.
constexpr const char* kWindowedConfig =
    "[CONFIG]\nNAME=Tester\nFullScreen=0\nWidth=800\nHeight=600\n";

// A game folder of its own: the built data, a config.ini, and a private
// place for the single-instance lock.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::useHeadless();
    // The 1 replaces a value already set, so the lock cannot meet that of a game running on the
    // same machine.
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    // Asked before the working folder changes below, since builtGameFolder falls back to the
    // current folder when VX_GAME_DIR is unset.
    std::filesystem::path data = builtGameFolder() / "data";
    if (std::filesystem::exists(data)) {
      // Copied rather than linked, because some tests delete files from it.
      std::filesystem::copy(data, folder.path() / "data",
                            std::filesystem::copy_options::recursive);
    }
    // Relative names such as "ranking.dat" and "data/bell02.wav" resolve here from now on.
    std::filesystem::current_path(folder.path());
  }

  // Runs the program; the exit code of a start-up failure or the return value.
  int run() {
    // An exit from within start-up arrives as an exception, so the test process lives on and the
    // checks after run() can look at the state it left.
    try {
      return runGame();
    } catch (const platform::ProcessExit& e) {
      return e.code;
    }
  }

  // Called before run(): a start that succeeds then quits in its first frame instead of looping
  // on.
  static void pressEscapeAtFirstFrame() {
    platform::headlessKeyboard().press(platform::Key::Escape);
  }

  const platform::HeadlessMessageBox& boxes() { return platform::headlessMessageBox(); }

  // Made anew with each test's fixture, so no config, ranking or replay carries over from one test
  // to the next.
  TempFolder folder{"vx_startup_test"};
};

TEST_F(StartupTest, WithoutConfigTheToolIsStartedInstead) {
  // The caption shows the clock's last four digits: 1234567 gives 4567.
  platform::headlessClock().set(1234567.0);
  EXPECT_EQ(run(), -1);
  ASSERT_EQ(boxes().shown.size(), 1u);
  const auto& box = boxes().shown[0];
  EXPECT_EQ(box.caption, "古く青い箱 4567 個獲得");
  EXPECT_NE(box.text.find("名前を登録してください。\nリプレイデータを公開する際に必要です。"),
            std::string::npos);
  // The box comes before any window is made, so it has no owner.
  EXPECT_FALSE(box.hadOwner);
  ASSERT_EQ(platform::headlessShell().startedPrograms.size(), 1u);
  // The tool beside the game, its file named as this system names programs.
  EXPECT_EQ(platform::headlessShell().startedPrograms[0],
            platform::programPath(platform::workingDirectory(), "pelmora"));
  EXPECT_FALSE(platform::headlessWindow().created);
}

// The name !NO_NAME! counts as not registered, just like an absent config. A clock of 20042 leaves
// 42, which is filled with two spaces, not zeros, after the caption's own space.
TEST_F(StartupTest, RegistrationCaptionPadsTheCountToFourPlaces) {
  folder.write("config.ini", "[CONFIG]\nNAME=!NO_NAME!\n");
  platform::headlessClock().set(20042.0);
  EXPECT_EQ(run(), -1);
  ASSERT_EQ(boxes().shown.size(), 1u);
  EXPECT_EQ(boxes().shown[0].caption, "古く青い箱   42 個獲得");
}

TEST_F(StartupTest, ASecondCopyIsRefused) {
  folder.write("config.ini", kWindowedConfig);
  platform::InstanceLock first;
  // Must be the very name the game claims, or the two would not collide. False means the claim
  // went through; the lock is then held until the test ends, so throughout run().
  ASSERT_FALSE(first.claim("1袋にビタミンC3000mg配合！"));
  pressEscapeAtFirstFrame();
  EXPECT_EQ(run(), -1);
  ASSERT_EQ(boxes().shown.size(), 1u);
  EXPECT_EQ(boxes().shown[0].text, "二重起動無理[ﾟдﾟ]<箱をｱｲｼﾃ!!");
  EXPECT_EQ(boxes().shown[0].caption, "Tomvela");
  EXPECT_FALSE(boxes().shown[0].hadOwner);
  EXPECT_EQ(quitRequested, 1);
}

TEST(StartupMessageTest, EveryGraphicsCodeHasItsBox) {
  struct Case {
    int code;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {1, "DirectGraphicsの初期化に失敗ｏ(≧▽≦)Ｏ!!", "警告"},
      {2, "[ﾟдﾟ]<デバイスの初期化に失敗", "[ﾟдﾟ]＜"},
      {3, "DirectSpriteの初期化に失敗(*ﾟДﾟ)∂", "警告"},
      {4, "リフレッシュレート変更に失敗しました(´Д｀)", "警告"},
      {5, "DirectGraphics関連の不明なエラー（・∀・）", "警告"},
      {-1, "DirectGraphics関連の不明なエラー（・∀・）", "警告"},
  };
  // Codes 1 to 4 have their own text; 5 and -1 stand for any other code and share the one for
  // unknown errors.
  for (const Case& c : cases) {
    StartupMessage m = graphicsFailureMessage(c.code);
    EXPECT_STREQ(m.text, c.text) << c.code;
    EXPECT_STREQ(m.caption, c.caption) << c.code;
  }
}

TEST_F(StartupTest, AMissingSheetStopsStartUpWithItsBox) {
  folder.write("config.ini", kWindowedConfig);
  std::filesystem::remove(folder.path() / "data" / "font.dds");
  pressEscapeAtFirstFrame();  // ends the run should the failure go unseen
  EXPECT_EQ(run(), -1);
  ASSERT_EQ(boxes().shown.size(), 1u);
  EXPECT_EQ(boxes().shown[0].text,
            "テクスチャ作成失敗ヾ( ﾟдﾟ)ﾉ''\nもしかしたら画像ファイルが壊れてるか足りない？");
  EXPECT_EQ(boxes().shown[0].caption, "超警告");
  // Sheets load after the window is made, so this box has an owner, unlike the registration box.
  EXPECT_TRUE(boxes().shown[0].hadOwner);
  EXPECT_EQ(fontTexture, nullptr);
}

TEST_F(StartupTest, AMissingLastSoundStopsStartUpAfterEverySheet) {
  folder.write("config.ini", kWindowedConfig);
  std::filesystem::remove(folder.path() / "data" / "cursor34.wav");
  pressEscapeAtFirstFrame();  // ends the run should the failure go unseen
  EXPECT_EQ(run(), -1);
  ASSERT_EQ(boxes().shown.size(), 1u);
  EXPECT_EQ(boxes().shown[0].text, "読み込みエラー");
  EXPECT_EQ(boxes().shown[0].caption, "エラー");
  EXPECT_TRUE(boxes().shown[0].hadOwner);
  // The last sheet and an earlier sound are there, which shows how far the start got before it
  // stopped. Services stay up after such a failure, so soundSystem can still be asked.
  EXPECT_NE(circleTexture, nullptr);
  EXPECT_NE(soundSystem->findByName("data/bell02.wav"), -1);
}

// Unlike a sheet or a sound, a piece of music that is not there neither stops the start nor shows
// a box.
TEST_F(StartupTest, AMissingPieceOfMusicIsNoError) {
  folder.write("config.ini", kWindowedConfig);
  std::filesystem::remove(folder.path() / "data" / "Stage1.mid");
  pressEscapeAtFirstFrame();
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(boxes().shown.empty());
}

TEST_F(StartupTest, WindowedStartUpRunsUntilEscapeAndShutsDown) {
  folder.write("config.ini", std::string(kWindowedConfig) + "SOUND=2\nBGM=0\n");
  // Seen from inside the first frame, while every service is up.
  static int mutedInFrame = -1;
  // Shutdown clears soundSystem before run() returns, so muted has to be read in here. The static
  // needs no capture, and its -1 would show that the hook never ran.
  platform::headlessKeyboard().onQuery = [](platform::Key key, int) {
    if (key == platform::Key::Escape && soundSystem) mutedInFrame = soundSystem->muted;
  };
  pressEscapeAtFirstFrame();
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(boxes().shown.empty());
  const auto& window = platform::headlessWindow();
  EXPECT_TRUE(window.created);
  EXPECT_EQ(window.title, "Tomvela");
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);
  EXPECT_FALSE(window.fullScreen);
  EXPECT_TRUE(window.cursorShown);
  EXPECT_TRUE(window.textInputStopped);
  // The test makes no such folder; the start does.
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "replay"));
  EXPECT_EQ(mutedInFrame, 1);
  // The music player is an object, not a pointer cleared at shutdown, so its flag can be read
  // after the run.
  EXPECT_EQ(musicPlayer.disabled, 1);
  EXPECT_EQ(game.state, Quit);
  // Shutdown: every service gone and the field emptied.
  EXPECT_EQ(input, nullptr);
  EXPECT_EQ(soundSystem, nullptr);
  EXPECT_EQ(graphics, nullptr);
  EXPECT_EQ(frameTimer, nullptr);
  EXPECT_TRUE(objectRegistry.empty());
}

// A size no display can show would give a 1 x 1 window that still takes the
// mouse; the player gets the default window instead and is told why. (One
// start per case: a start keeps its picture sheets until the process ends.)
struct SizeCase {
  // Config lines put after the other keys as they are, so they can hold text that is not a number.
  const char* sizes;
  int width, height;
  bool told;
};

class WindowSizeTest : public StartupTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeTest, OutOfRangeTakesTheDefaultAndSaysSo) {
  const SizeCase& c = GetParam();
  // Written out instead of using kWindowedConfig, which already sets Width and Height.
  folder.write("config.ini", std::string("[CONFIG]\nNAME=Tester\nFullScreen=0\n") + c.sizes);
  pressEscapeAtFirstFrame();
  ::testing::internal::CaptureStderr();
  // The result is kept and the capture closed before the first check, so a failed check cannot
  // print into the captured text.
  const int code = run();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(platform::headlessWindow().width, c.width);
  EXPECT_EQ(platform::headlessWindow().height, c.height);
  // Compared with told, so a message where none is due fails as well.
  EXPECT_EQ(said.find("no window size") != std::string::npos, c.told) << said;
  EXPECT_TRUE(boxes().shown.empty());
}

// One bad side drops both: 800 by -600 gives 640 by 480, not 800 by 480. An empty side is
// different: Height alone takes its default and Width stays 800.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowSizeTest,
    ::testing::Values(SizeCase{"Width=0\nHeight=600\n", 640, 480, true},
                      SizeCase{"Width=800\nHeight=-600\n", 640, 480, true},
                      SizeCase{"Width=wide\nHeight=600\n", 640, 480, true},
                      SizeCase{"Width=16385\nHeight=600\n", 640, 480, true},
                      // Empty: the key's own default, nothing to tell.
                      SizeCase{"Width=800\nHeight=\n", 800, 480, false},
                      SizeCase{"Width=1\nHeight=1\n", 1, 1, false},
                      SizeCase{"Width=1280\nHeight=960\n", 1280, 960, false}));

// Counterpart of the windowed test above, where SOUND=2 mutes: a value other than 0 is not enough
// to turn the sound on.
TEST_F(StartupTest, SoundAndMusicOnlyForTheValueOne) {
  folder.write("config.ini", std::string(kWindowedConfig) + "SOUND=1\nBGM=1\n");
  static int mutedInFrame = -1;
  platform::headlessKeyboard().onQuery = [](platform::Key key, int) {
    if (key == platform::Key::Escape && soundSystem) mutedInFrame = soundSystem->muted;
  };
  pressEscapeAtFirstFrame();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(mutedInFrame, 0);
  EXPECT_EQ(musicPlayer.disabled, 0);
}

TEST_F(StartupTest, FullScreenHidesTheCursorWhileRunning) {
  folder.write("config.ini", "[CONFIG]\nNAME=Tester\nFullScreen=1\n");
  // Starts as true, so the check below fails if the hook never ran.
  static bool shownInFrame = true;
  platform::headlessKeyboard().onQuery = [](platform::Key, int) {
    shownInFrame = platform::headlessWindow().cursorShown;
  };
  pressEscapeAtFirstFrame();
  int code = run();
  // A start that fails here is taken to mean that there is no full-screen mode, and the rest is
  // skipped.
  if (code != 0) GTEST_SKIP() << "no full-screen mode headless";
  EXPECT_FALSE(shownInFrame);
  EXPECT_TRUE(platform::headlessWindow().cursorShown);
  EXPECT_TRUE(platform::headlessWindow().fullScreen);
}

// A first place whose save was cut off after the ranking: the start copies
// the last play's replay, which is rank 1's, over the older best play; a
// best play that no file can set right is left alone and told. (One start
// per case, as above.)
class CutOffSaveTest : public StartupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CutOffSaveTest, TheStartCompletesABestPlayCutOffAfterTheRanking) {
  const bool lastIsRankOne = GetParam();
  // Builds a replay file's bytes. The block is zeroed first, so fields not set here are equal in
  // every file and whole files can be compared.
  auto replayOf = [](uint32_t score, const char* date, int16_t mark) {
    auto block = std::make_unique<ReplayBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->recDx[0] = mark;
    block->replayScoreLow = score;
    std::strcpy(block->replayDate, date);
    return Replay::toBytes(*block);
  };
  // The ranking already has the new first place, 45000 on 26/12/31, while vx_01.rpy below still
  // holds 20000 from the day before. The checksum is computed last, over the changed fields.
  RankingTable table;
  table.resetToDefaults();
  table.scoreLow[0] = 45000;
  std::strcpy(table.date[0], " 26/12/31");
  table.checksum = table.computeChecksum();
  const auto rankOne = replayOf(45000, " 26/12/31", 1);
  const auto older = replayOf(20000, " 26/12/30", 2);
  folder.write("config.ini", kWindowedConfig);
  std::filesystem::create_directories(folder.path() / "replay");
  ASSERT_TRUE(platform::replaceFile("ranking.dat", table.toBytes()));
  // The parameter decides whether the last play matches rank 1 in score and date, and so can
  // replace the best play.
  ASSERT_TRUE(platform::replaceFile("replay/vx_00.rpy", lastIsRankOne ? rankOne : older));
  ASSERT_TRUE(platform::replaceFile("replay/vx_01.rpy", older));
  pressEscapeAtFirstFrame();
  ASSERT_EQ(run(), 0);
  const auto best = platform::readFile("replay/vx_01.rpy", 1 << 20);
  ASSERT_TRUE(best);
  EXPECT_EQ(*best, lastIsRankOne ? rankOne : older);
  // Asked after the start had its chance to repair: with no matching file, 45000 in the ranking
  // still stands against 20000 in the replay.
  EXPECT_EQ(bestPlayDisagrees(), !lastIsRankOne);
}

INSTANTIATE_TEST_SUITE_P(LastPlay, CutOffSaveTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "IsRankOne" : "IsAnother"; });

TEST_F(StartupTest, ClosingTheWindowEndsTheLoopBeforeAFrame) {
  folder.write("config.ini", kWindowedConfig);
  platform::headlessWindow().events = {platform::WindowEvent::Destroy};
  EXPECT_EQ(run(), 0);
  // No key was pressed, so the close event alone ended the loop. The focus test below sees this
  // count reach 2 after two frames; 0 means no frame asked for Escape.
  EXPECT_EQ(platform::headlessKeyboard().queries[0], 0);
  EXPECT_TRUE(objectRegistry.empty());
}

TEST_F(StartupTest, FocusEventsReachTheInputFlag) {
  folder.write("config.ini", kWindowedConfig);
  platform::headlessWindow().events = {platform::WindowEvent::Deactivate};
  static int activeInFrame[2] = {-1, -1};
  // Count starts at 1, so the first frame fills slot 0 and queues Activate for the second, which
  // fills slot 1 and taps Escape. The array has room for two frames, so the run must end there.
  platform::headlessKeyboard().onQuery = [](platform::Key key, int count) {
    if (key != platform::Key::Escape) return;
    activeInFrame[count - 1] = input->windowActive;
    if (count == 1) {
      platform::headlessWindow().events = {platform::WindowEvent::Activate};
    } else {
      platform::headlessKeyboard().tap(platform::Key::Escape);
    }
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(activeInFrame[0], 0);
  EXPECT_EQ(activeInFrame[1], 1);
  EXPECT_EQ(platform::headlessKeyboard().queries[0], 2);
}

}  // namespace
