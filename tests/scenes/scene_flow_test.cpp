// The front-end scenes driven frame by frame through Game::frame with the
// headless platform: logo, title menu, ranking view, replay keys, result
// scene, saving, and a whole session replayed with F1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/music_player.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/records/ranking_table.h"
#include "game/records/replay.h"
#include "game/scenes/result_scene.h"
#include "game/scenes/title_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "platform/files.h"
#include "platform/headless/clock.h"
#include "platform/headless/keyboard.h"
#include "platform/headless/mouse.h"
#include "platform/headless/sound_device.h"
#include "platform/headless/window.h"
#include "platform/platform.h"
#include "support/headless_game.h"

extern RankingTable rankingTable;
namespace ts = testing_support;
namespace fs = std::filesystem;
using platform::Key;

namespace {

constexpr uint8_t kLeft = platform::MouseLeft;
constexpr uint8_t kRight = platform::MouseRight;

// One frame at the paced rate, with the mouse as given.
void frame(uint8_t buttons = 0, int dx = 0, int dy = 0) {
  platform::headlessMouse().push(dx, dy, buttons);
  platform::headlessClock().advance(1000.0 / 60.0);
  game.frame();
}

// Frames until the condition holds; the count, or -1 after limit frames.
template <class Done>
int framesUntil(Done done, int limit, uint8_t buttons = 0) {
  for (int n = 1; n <= limit; ++n) {
    frame(buttons);
    if (done()) return n;
  }
  return -1;
}

// A ranking file whose ten rows all hold score 0, so any scoring play is
// first.
void writeEmptyRanking() {
  RankingTable table;
  table.resetToDefaults();
  for (int i = 0; i < kRankingSlots; ++i) table.scoreLow[i] = 0;
  table.checksum = table.computeChecksum();
  platform::replaceFile(kRankingFileName, table.toBytes());
}

std::vector<uint8_t> fileBytes(const char* path) {
  auto bytes = platform::readFile(path, 1 << 20);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

struct PlayEnd {
  int step = 0;  // the result sub-state the play ended with
  uint32_t scoreHigh = 0, scoreLow = 0;
  int32_t chain = 0;
  int frames = 0;
};

class SceneFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!ts::startServices(&why)) GTEST_SKIP() << why;
    if (firstPlaceRanking) writeEmptyRanking();
    try {
      game.init();
    } catch (const platform::ProcessExit& e) {
      GTEST_SKIP() << "start-up failed with exit code " << e.code << " (game data built?)";
    }
    if (!fontTexture || !logoTexture) GTEST_SKIP() << "Game::init does not load the sheets yet";
  }
  // The music is closed here, as the game's own shutdown does, before the
  // platform's statics go away.
  void TearDown() override {
    musicPlayer.stop();
    musicPlayer.close();
    clearObjectRegistry();
  }

  // Straight to the title (the logo has its own test), waiting for the menu.
  void toMenu(uint8_t buttons = 0) {
    game.state = Title;
    ASSERT_GT(framesUntil([] { return titleScene.step == TitleMenu; }, 200, buttons), 0);
  }

  // A click in the menu, then the closing fade, up to the first play frame.
  void startPlay() {
    frame(0);
    frame(kLeft);
    ASSERT_EQ(titleScene.step, TitleFadeOut);
    ASSERT_GT(framesUntil([] { return game.state == Playing; }, 200), 0);
  }

  // Steers the cursor at the nearest target that can be hit, as a player
  // would, for 600 frames; then swings the ball from side to side until the
  // play ends (a lost ball, an overheat or the time).
  PlayEnd playToEnd() {
    PlayEnd end;
    for (int n = 0; n < 12000 && game.state == Playing; ++n) {
      int dx = 0, dy = 0;
      double best = 1e9;
      for (GameObject* object : objectRegistry) {
        if (!object->isTarget()) continue;
        const Target* t = static_cast<const Target*>(object);
        if (t->dyingFrame != 0 || t->appearTimer >= 64) continue;
        const double ex = t->x + 8 - playField.ballX, ey = t->y + 8 - playField.ballY;
        if (ex * ex + ey * ey < best) {
          best = ex * ex + ey * ey;
          dx = static_cast<int>(t->x) + 8 - playField.cursorX;
          dy = static_cast<int>(t->y) + 8 - playField.cursorY;
        }
      }
      if (n < 600) {
        frame(0, std::clamp(dx, -40, 40), std::clamp(dy, -40, 40));
      } else {
        const int phase = n % 120;
        frame(0, phase == 0 ? 700 : phase == 60 ? -700 : 0, phase == 30 ? 300 : phase == 90 ? -300 : 0);
      }
      ++end.frames;
    }
    end.step = resultScene.step;
    end.scoreHigh = playField.scoreHigh;
    end.scoreLow = playField.scoreLow;
    end.chain = playField.chain;
    return end;
  }

  // Result scene of a live play: the ending, GAME OVER, the click, the table,
  // the click, the white fade, the title.
  void resultToTitle() {
    ASSERT_GT(framesUntil([] { return resultScene.step == ResultGameOver; }, 400), 0);
    frame(0);
    frame(kLeft);
    ASSERT_GT(framesUntil([] { return resultScene.step == ResultRanking; }, 100), 0);
    frame(0);
    frame(kLeft);
    ASSERT_EQ(resultScene.step, ResultLeave);
    ASSERT_GT(framesUntil([] { return game.state == Title; }, 100), 0);
  }

  bool firstPlaceRanking = false;
};

TEST_F(SceneFlow, LogoReachesTheTitleAtFrame394) {
  ASSERT_EQ(game.state, Logo);
  EXPECT_EQ(framesUntil([] { return game.state != Logo; }, 1000), 394);
  EXPECT_EQ(game.state, Title);
  EXPECT_EQ(titleScene.step, TitleFadeIn);
}

TEST_F(SceneFlow, HeldLeftButtonStartsNothingUntilReleased) {
  toMenu(kLeft);  // held from the start of the title
  for (int i = 0; i < 30; ++i) frame(kLeft);
  EXPECT_EQ(titleScene.step, TitleMenu);
  frame(0);
  EXPECT_EQ(titleScene.step, TitleMenu);
  frame(kLeft);
  EXPECT_EQ(titleScene.step, TitleFadeOut);
  EXPECT_EQ(playField.replaying, 0);
}

TEST_F(SceneFlow, RankingViewIgnoresClicksUntilTheTableShows) {
  toMenu();
  frame(kRight);
  ASSERT_EQ(titleScene.step, TitleRanking);
  // Frame by frame: the buttons pressed and what must be seen after it.
  struct Step {
    int frames;
    uint8_t buttons;
    bool table;
    int step;
  } script[] = {
      {1, 0, false, TitleRanking},        // first ranking frame: darkening starts
      {10, kLeft, false, TitleRanking},   // clicks while it darkens do nothing
      {10, 0, false, TitleRanking},
      {1, kLeft, false, TitleRanking},
      {44, 0, false, TitleRanking},       // 66 frames so far
      {1, 0, true, TitleRanking},         // the 67th shows the table
      {1, kLeft, false, TitleRanking},    // now a click closes it
      {61, 0, false, TitleRanking},
      {1, 0, false, TitleMenu},           // back 63 frames after the click
  };
  int n = 0;
  for (const Step& s : script) {
    for (int i = 0; i < s.frames; ++i) frame(s.buttons);
    n += s.frames;
    SCOPED_TRACE("after ranking frame " + std::to_string(n));
    EXPECT_EQ(titleScene.showTable != 0, s.table);
    EXPECT_EQ(titleScene.step, s.step);
  }
  // The right click's latch still holds the menu until the left is released.
  frame(kLeft);
  EXPECT_EQ(titleScene.step, TitleMenu);
}

TEST_F(SceneFlow, ReplayKeysNeedTheirFile) {
  toMenu();
  platform::headlessKeyboard().tap(Key::F1);
  frame();
  EXPECT_EQ(titleScene.step, TitleMenu);
  // F2 with only the last play present does nothing either.
  platform::replaceFile("replay/vx_00.rpy", std::vector<uint8_t>(kReplayFileSize, 0));
  platform::headlessKeyboard().tap(Key::F2);
  frame();
  EXPECT_EQ(titleScene.step, TitleMenu);
  platform::headlessKeyboard().tap(Key::F1);
  frame();
  EXPECT_EQ(titleScene.step, TitleFadeOut);
  EXPECT_EQ(playField.replaying, 1);
}

// F1 plays the last play (vx_00), F2 the best (vx_01); pressed in one frame,
// F2 wins. Each file carries its own seed, so the seed shows which was read.
TEST_F(SceneFlow, EachReplayKeyPlaysItsOwnFile) {
  auto block = std::make_unique<ReplayBlock>();
  const struct {
    const char* file;
    int32_t seed;
  } files[] = {{"replay/vx_00.rpy", 1111}, {"replay/vx_01.rpy", 2222}};
  for (const auto& f : files) {
    block->replaySeed = f.seed;
    ASSERT_TRUE(platform::replaceFile(f.file, Replay::toBytes(*block)));
  }
  const struct {
    std::vector<Key> keys;
    int32_t seed;
  } cases[] = {{{Key::F1}, 1111}, {{Key::F2}, 2222}, {{Key::F1, Key::F2}, 2222}};
  for (const auto& c : cases) {
    SCOPED_TRACE("keys " + std::to_string(c.keys.size()) + ", seed " + std::to_string(c.seed));
    toMenu();
    for (Key k : c.keys) platform::headlessKeyboard().tap(k);
    frame();
    EXPECT_EQ(titleScene.step, TitleFadeOut);
    EXPECT_EQ(playField.replaying, 1);
    EXPECT_EQ(game.playSeed, c.seed);
    EXPECT_EQ(playField.replay.replaySeed, c.seed);
    game.state = Title;
    titleScene.step = TitleFadeIn;
  }
}

TEST_F(SceneFlow, HeldReplayKeyFreezesTheTitleUntilReleased) {
  // Back from a replay with F1 still held: the first title frame waits.
  platform::HeadlessKeyboard& keys = platform::headlessKeyboard();
  keys.press(Key::F1);
  keys.onQuery = [](Key key, int count) {
    if (key == Key::F1 && count >= 40) platform::headlessKeyboard().release(Key::F1);
  };
  game.state = Title;
  const int sleepsBefore = platform::headlessClock().sleepCalls;
  const int queriesBefore = keys.queries[static_cast<int>(Key::F1)];
  frame();
  keys.onQuery = nullptr;
  EXPECT_GE(platform::headlessClock().sleepCalls - sleepsBefore, 39);
  EXPECT_EQ(keys.queries[static_cast<int>(Key::F1)] - queriesBefore, 40);
  EXPECT_EQ(titleScene.step, TitleFadeIn);
  // It does not wait again on the following frames.
  const int queriesAfter = keys.queries[static_cast<int>(Key::F1)];
  frame();
  EXPECT_EQ(keys.queries[static_cast<int>(Key::F1)], queriesAfter);
}

// A key held for good (a stuck key, a jammed keyboard) keeps the wait going
// only until the program is asked to end: the frame then returns, and the
// main loop sees the request.
TEST_F(SceneFlow, AskedToEndTheHeldKeyWaitStops) {
  platform::HeadlessKeyboard& keys = platform::headlessKeyboard();
  keys.press(Key::F2);
  static int queriesBefore;
  queriesBefore = keys.queries[static_cast<int>(Key::F2)];
  keys.onQuery = [](Key key, int count) {
    if (key != Key::F2) return;
    if (count - queriesBefore >= 25) platform::headlessWindow().askedToEnd = true;
    // A wait that ignores the request fails here rather than hanging.
    if (count - queriesBefore >= 200) platform::headlessKeyboard().release(Key::F2);
  };
  game.state = Title;
  frame();
  keys.onQuery = nullptr;
  platform::headlessWindow().askedToEnd = false;
  keys.release(Key::F2);
  EXPECT_EQ(keys.queries[static_cast<int>(Key::F2)] - queriesBefore, 25);
}

// A lost ball and the time running out end the same way: the sound on the
// first frame, the trail shortened by one each frame from the speed the play
// ended at, and GAME OVER on the 61st frame.
TEST_F(SceneFlow, BallLostAndTimeUpRunTheTrailOutOver61Frames) {
  const struct {
    int step;
    const char* sound;
  } endings[] = {{ResultBallLost, "data/pyoro34.wav"}, {ResultTimeUp, "data/fall05.wav"}};
  for (const auto& e : endings) {
    SCOPED_TRACE(e.sound);
    playField.replaying = 0;
    playField.speed = 40;
    game.state = Result;
    resultScene.step = e.step;
    const size_t playsBefore = platform::headlessSoundDevice().plays.size();
    std::vector<int32_t> speeds;
    int frames = 0;
    while (resultScene.step == e.step && frames < 100) {
      frame();
      ++frames;
      speeds.push_back(playField.speed);
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(resultScene.step, ResultGameOver);
    const auto names = platform::headlessSoundDevice().playedNames();
    ASSERT_EQ(names.size(), playsBefore + 1);
    EXPECT_EQ(names.back(), e.sound);
    // Frame 1 takes the speed as the trail; frame n sets it to 40 - (n - 2).
    ASSERT_GE(speeds.size(), 42u);
    EXPECT_EQ(speeds[0], 40);
    EXPECT_EQ(speeds[1], 40);
    EXPECT_EQ(speeds[2], 39);
    EXPECT_EQ(speeds[40], 1);
    EXPECT_EQ(speeds.back(), 1);
    // Out of the way for the next ending: the GAME OVER step is not tested here.
    game.state = Title;
    titleScene.step = TitleFadeIn;
  }
}

TEST_F(SceneFlow, ReplayEndingByTimeUpShowsNoMessage) {
  // The frozen field of an ended replay; the scene goes straight to its fade.
  playField.replaying = 1;
  game.state = Result;
  resultScene.step = ResultTimeUp;
  game.hintTimer = 0;  // hints running would change the picture on their own
  const auto rankingBefore = rankingTable.toBytes();
  if (graphics->pixels()) {
    // The frame that ends the replay is drawn before the scene's first
    // update: it must not show the message either.
    auto picture = [] {
      game.drawResult();
      return std::vector<uint32_t>(graphics->pixels(), graphics->pixels() + 640 * 480);
    };
    const auto ending = picture();
    resultScene.step = 0;
    const auto fieldOnly = picture();
    resultScene.step = ResultTimeUp;
    EXPECT_TRUE(ending == fieldOnly) << "the replay's last frame shows a message";
    playField.replaying = 0;
    EXPECT_FALSE(picture() == fieldOnly) << "a live play's last frame shows \" TIME UP!\"";
    playField.replaying = 1;
  }
  std::vector<int> steps;
  for (int i = 0; i < 200 && game.state == Result; ++i) {
    frame(i % 2 ? kLeft : 0);
    steps.push_back(resultScene.step);
  }
  EXPECT_EQ(game.state, Title);
  for (int s : steps) {
    EXPECT_NE(s, ResultTimeUp);
    EXPECT_NE(s, ResultGameOver);
    EXPECT_NE(s, ResultRanking);
  }
  EXPECT_EQ(steps.size(), 64u);  // 63 frames of fade, then the hand-over
  EXPECT_FALSE(platform::fileExists("replay/vx_00.rpy"));
  EXPECT_EQ(rankingTable.toBytes(), rankingBefore);
}

TEST_F(SceneFlow, OverheatEndingShakesThenHidesTheTargets) {
  toMenu();
  startPlay();
  Target* hot = nullptr;
  for (GameObject* object : objectRegistry)
    if (object->isTarget() && !hot) hot = static_cast<Target*>(object);
  ASSERT_NE(hot, nullptr);
  hot->heat = 320;
  game.state = Result;
  resultScene.step = ResultOverheat;
  for (int f = 0; f < 265; ++f) {
    SCOPED_TRACE("overheat frame " + std::to_string(f));
    const int shakeBefore = game.shake;
    frame();
    EXPECT_EQ(resultScene.effectFrames, f == 264 ? 265 : f + 1);
    // Renewed to 6..30 every fifth frame up to 255, counted down after it.
    if (f >= 1 && f <= 255 && f % 5 == 0) {
      EXPECT_GE(game.shake, 5);
      EXPECT_LE(game.shake, 29);
    } else {
      EXPECT_EQ(game.shake, std::max(shakeBefore - 1, 0));
    }
    if (f == 255) {
      EXPECT_EQ(hot->heat, 320);
    }
    if (f < 264) {
      EXPECT_EQ(resultScene.step, ResultOverheat);
    }
  }
  EXPECT_EQ(resultScene.step, ResultGameOver);
  for (GameObject* object : objectRegistry) {
    if (!object->isTarget()) continue;
    EXPECT_EQ(static_cast<Target*>(object)->appearTimer, 100);
    EXPECT_EQ(static_cast<Target*>(object)->heat, 0);
  }
}

class FirstPlace : public SceneFlow {
 protected:
  void SetUp() override {
    firstPlaceRanking = true;
    SceneFlow::SetUp();
  }
};

TEST_F(FirstPlace, LivePlayWritesBothReplaysAndUnderlinesRowZero) {
  toMenu();
  startPlay();
  const PlayEnd end = playToEnd();
  ASSERT_EQ(game.state, Result);
  ASSERT_GT(end.scoreLow + end.scoreHigh, 0u) << "the scripted play scored nothing";
  ASSERT_GT(framesUntil([] { return resultScene.step == ResultGameOver; }, 400), 0);
  frame(0);  // the first game-over frame saves
  EXPECT_EQ(resultScene.newRow, 0) << "slow " << game.slowWarning << " fps " << game.measuredFps << " replaying " << int(playField.replaying) << " frames " << end.frames << " score " << end.scoreLow << " step " << end.step;
  const auto last = fileBytes("replay/vx_00.rpy");
  EXPECT_EQ(last.size(), kReplayFileSize);
  EXPECT_EQ(fileBytes("replay/vx_01.rpy"), last);
  EXPECT_TRUE(platform::fileExists(kRankingFileName));

  frame(kLeft);
  ASSERT_GT(framesUntil([] { return resultScene.step == ResultRanking; }, 100), 0);
  for (int i = 0; i < 5; ++i) frame(kLeft);  // held: the latch keeps the table up
  ASSERT_EQ(resultScene.step, ResultRanking);
  if (!graphics->pixels()) GTEST_SKIP() << "the display device keeps no picture yet";
  // The underline's three draws are the last ones of the frame.
  const int32_t stateBefore = frameTimer->randomState;
  const uint64_t callsBefore = frameTimer->randomCalls;
  frame(kLeft);
  FrameTimer replay(nullptr);
  replay.randomState = stateBefore;
  for (uint64_t i = 3; i < frameTimer->randomCalls - callsBefore; ++i) replay.nextRandom();
  const uint32_t a = static_cast<uint32_t>(255 * replay.nextRandom()) & 0xFF;
  const uint32_t b = static_cast<uint32_t>(255 * replay.nextRandom()) & 0xFF;
  const uint32_t c = static_cast<uint32_t>(255 * replay.nextRandom()) & 0xFF;
  EXPECT_EQ(ts::pixel(639, 156) & 0xFFFFFF, a << 16 | b << 8 | c);
  EXPECT_NE(ts::pixel(639, 174) & 0xFFFFFF, a << 16 | b << 8 | c);
}

// When the best play's file cannot be written, the ranking screen says so
// in a line under the table; the older best play stays as it was.
TEST_F(FirstPlace, ABestPlayThatCannotBeSavedIsShownUnderTheRanking) {
  std::filesystem::create_directory("replay");
  std::filesystem::create_directory("replay/vx_01.rpy");  // a folder: not writable as a file
  toMenu();
  startPlay();
  playToEnd();
  ASSERT_EQ(game.state, Result);
  ASSERT_GT(framesUntil([] { return resultScene.step == ResultGameOver; }, 400), 0);
  frame(0);
  ASSERT_EQ(resultScene.newRow, 0);
  EXPECT_EQ(resultScene.bestPlayUnsaved, 1);
  frame(kLeft);
  ASSERT_GT(framesUntil([] { return resultScene.step == ResultRanking; }, 100), 0);
  frame(kLeft);
  if (!graphics->pixels()) GTEST_SKIP() << "the display device keeps no picture yet";
  // The line's light letters, in the rows below the tenth entry.
  int light = 0;
  for (int y = 336; y < 352; ++y)
    for (int x = 152; x < 488; ++x) light += ((ts::pixel(x, y) >> 8) & 0xFF) > 0x70;
  EXPECT_GT(light, 200);
}

// With VX_SHOTS set, the picture on screen goes there as name.png.
void keepPicture(const std::string& name) {
  if (const char* dir = std::getenv("VX_SHOTS")) ts::writePicture(std::string(dir) + "/" + name + ".png");
}

// Light pixels of a centred line of large text at y: the notes are white.
int lightInLine(int y, const char* text) {
  const int width = 16 * static_cast<int>(std::string(text).size());
  int light = 0;
  for (int row = y; row < y + 16; ++row)
    for (int x = (640 - width) / 2; x < (640 + width) / 2; ++x)
      light += ((ts::pixel(x, row) >> 8) & 0xFF) > 0x70;
  return light;
}

// Each file the save step could not write is named on the GAME OVER screen
// and under the ranking, in that order, and the table shown is the one on
// disk: a ranking that was not written shows no new row.
TEST_F(FirstPlace, EveryLostSaveIsToldOnBothResultScreens) {
  using platform::files_testing::Step;
  const struct {
    const char* failing;  // the file whose writes fail; "" for every file
    std::vector<const char*> notes;
    int row;
  } cases[] = {
      {"ranking.dat", {"RANKING NOT SAVED"}, -1},
      {"vx_00.rpy", {"REPLAY NOT SAVED"}, 0},
      {"vx_01.rpy", {"BEST REPLAY NOT SAVED"}, 0},
      {"", {"RANKING NOT SAVED", "REPLAY NOT SAVED"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("failing: ") + (*c.failing ? c.failing : "every file"));
    writeEmptyRanking();
    rankingTable.load();
    toMenu();
    startPlay();
    playToEnd();
    ASSERT_EQ(game.state, Result);
    ASSERT_GT(framesUntil([] { return resultScene.step == ResultGameOver; }, 400), 0);
    platform::files_testing::failStep(Step::Rename, c.failing);
    frame(0);  // saves, and shows GAME OVER
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(resultScene.newRow, c.row);
    EXPECT_EQ(rankingTable.toBytes(), fileBytes(kRankingFileName));
    const bool pictures = graphics->pixels() != nullptr;
    for (size_t k = 0; pictures && k < c.notes.size(); ++k)
      EXPECT_GT(lightInLine(240 + 18 * static_cast<int>(k), c.notes[k]), 150) << c.notes[k];
    keepPicture(std::string("unsaved-game-over-") + (*c.failing ? c.failing : "all"));
    frame(kLeft);
    ASSERT_GT(framesUntil([] { return resultScene.step == ResultRanking; }, 100), 0);
    frame(0);
    for (size_t k = 0; pictures && k < c.notes.size(); ++k)
      EXPECT_GT(lightInLine(336 + 18 * static_cast<int>(k), c.notes[k]), 150) << c.notes[k];
    keepPicture(std::string("unsaved-ranking-") + (*c.failing ? c.failing : "all"));
    frame(kLeft);
    ASSERT_GT(framesUntil([] { return game.state == Title; }, 100), 0);
  }
}

// Dark pixels of the title's line about the best replay.
int darkInTitleNote() {
  int dark = 0;
  for (int y = 390; y < 406; ++y)
    for (int x = 64; x < 576; ++x) dark += ((ts::pixel(x, y) >> 8) & 0xFF) < 0x60;
  return dark;
}

// A first place whose best replay could not be written over an older one:
// F2 now plays that older play, and the title says so until a first place
// is saved whole.
TEST_F(FirstPlace, TheTitleSaysWhenF2WouldPlayAnotherPlayThanRankOne) {
  using platform::files_testing::Step;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "best replay not written" : "best replay written");
    writeEmptyRanking();
    rankingTable.load();
    ASSERT_TRUE(platform::replaceFile("replay/vx_01.rpy", std::vector<uint8_t>(kReplayFileSize, 7)));
    toMenu();
    startPlay();
    playToEnd();
    ASSERT_EQ(game.state, Result);
    ASSERT_GT(framesUntil([] { return resultScene.step == ResultGameOver; }, 400), 0);
    if (round == 0) platform::files_testing::failStep(Step::Write, "vx_01.rpy");
    frame(0);
    platform::files_testing::failStep(Step::None);
    ASSERT_EQ(resultScene.newRow, 0);
    resultToTitle();
    ASSERT_GT(framesUntil([] { return titleScene.step == TitleMenu; }, 200), 0);
    frame(0);
    EXPECT_EQ(bestPlayDisagrees(), round == 0);
    keepPicture(round == 0 ? "title-best-replay-disagrees" : "title-best-replay-agrees");
    if (graphics->pixels()) {
      if (round == 0) EXPECT_GT(darkInTitleNote(), 300);
      else EXPECT_EQ(darkInTitleNote(), 0);
    }
  }
}

TEST_F(FirstPlace, NothingIsSavedAfterTheSlowWarning) {
  toMenu();
  // Seventeen seconds at 30 frames a second bring up the "!!" warning.
  for (int i = 0; i < 17 * 30; ++i) {
    platform::headlessMouse().push(0, 0, 0);
    platform::headlessClock().advance(1000.0 / 30.0);
    game.frame();
  }
  ASSERT_TRUE(game.slowWarning);
  const auto rankingBefore = rankingTable.toBytes();
  startPlay();
  playToEnd();
  ASSERT_EQ(game.state, Result);
  ASSERT_GT(framesUntil([] { return resultScene.step == ResultGameOver; }, 400), 0);
  frame(0);
  EXPECT_EQ(resultScene.newRow, -1);
  EXPECT_FALSE(platform::fileExists("replay/vx_00.rpy"));
  EXPECT_FALSE(platform::fileExists("replay/vx_01.rpy"));
  EXPECT_EQ(rankingTable.toBytes(), rankingBefore);
}

TEST_F(SceneFlow, LiveSessionThenF1ReplaysTheSamePlay) {
  toMenu();
  startPlay();
  const int seed = game.playSeed;
  const PlayEnd live = playToEnd();
  ASSERT_EQ(game.state, Result);
  resultToTitle();
  ASSERT_TRUE(platform::fileExists("replay/vx_00.rpy"));
  ASSERT_GT(framesUntil([] { return titleScene.step == TitleMenu; }, 200), 0);

  platform::headlessKeyboard().tap(Key::F1);
  frame();
  ASSERT_EQ(titleScene.step, TitleFadeOut);
  ASSERT_GT(framesUntil([] { return game.state == Playing; }, 200), 0);
  EXPECT_EQ(game.playSeed, seed);
  int frames = 0;
  // Mouse input during a replay must change nothing.
  while (game.state == Playing && frames < 20000) {
    frame(frames % 7 == 0 ? kLeft : 0, 50, -30);
    ++frames;
  }
  ASSERT_EQ(game.state, Result);
  EXPECT_EQ(resultScene.step, live.step);
  EXPECT_EQ(playField.scoreHigh, live.scoreHigh);
  EXPECT_EQ(playField.scoreLow, live.scoreLow);
  EXPECT_EQ(playField.chain, live.chain);
  EXPECT_EQ(frames, live.frames);
  // The replay's result goes straight back to the title, saving nothing.
  const auto lastPlay = fileBytes("replay/vx_00.rpy");
  ASSERT_GT(framesUntil([] { return game.state == Title; }, 100), 0);
  EXPECT_EQ(fileBytes("replay/vx_00.rpy"), lastPlay);
}

}  // namespace
