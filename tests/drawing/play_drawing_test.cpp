// The picture of a play: the random draws one drawn frame makes, what the
// drawing changes in the play, and pictures of prepared play states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/audio/music_player.h"
#include "game/gameplay/game_object.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_drawing.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/records/ranking_table.h"
#include "game/scenes/result_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "platform/render_device.h"
#include "support/headless_game.h"

// Draws frames through Game and checks what each one costs in random values, what it changes in
// the play and what it puts on the screen. The tests work on shared globals: they set game,
// playField, playDrawState and the object registry, call drawPlay or drawField, and read counters
// or pixels back. Because that state outlives a case, table tests reset or overwrite it before the
// next one. Expected pixels come from drawing the same region by hand or from a pinned checksum;
// where the device keeps no picture, those tests are skipped.
extern RankingTable rankingTable;
namespace ts = testing_support;

namespace {

class PlayDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!ts::startServices(&why) || !ts::loadTextures(&why)) GTEST_SKIP() << why;
    frameTimer->setSeed(1234);
    game.state = Playing;
    game.level = 1;
    game.measuredFps = 60;
    game.hintTimer = 0;
    rankingTable.resetToDefaults();
  }
  // The music is closed here, as the game's own shutdown does, before the
  // platform's statics go away.
  void TearDown() override {
    musicPlayer.stop();
    musicPlayer.close();
    clearObjectRegistry();
  }

  static Target* target(int x, int y, int kind, int heat, int appearTimer = 0) {
    Target* t = new Target;
    t->x = x;
    t->y = y;
    t->kind = kind;
    t->heat = heat;
    t->appearTimer = appearTimer;
    return t;
  }
  static Target* exploding(int x, int y, int chain, int points, int frame = 20) {
    Target* t = target(x, y, 0, 100);
    t->dyingFrame = frame;
    t->popupChain = chain;
    t->popupPoints = points;
    return t;
  }
  // Random draws made by one drawn frame.
  static uint64_t drawsOfOneFrame() {
    const uint64_t before = frameTimer->randomCalls;
    game.drawPlay();
    return frameTimer->randomCalls - before;
  }
  static bool hasPicture() { return graphics->pixels() != nullptr; }
  static bool scoringWorks() {
    PlayField probe;
    probe.addScore(1);
    return probe.scoreLow == 1;
  }
};

struct DrawCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture and reach the play only
  // through globals.
  void (*prepare)();
  uint64_t draws;
};

// Callers may drop the result, because the drawing finds the target through objectRegistry.
Target* make(int x, int y, int kind, int heat, int appear = 0) {
  Target* t = new Target;
  t->x = x;
  t->y = y;
  t->kind = kind;
  t->heat = heat;
  t->appearTimer = appear;
  return t;
}
// Heat 50 is far below the glow limit, so any random draws come from the two text lines alone.
void popup(int chain, int points) {
  Target* t = make(300, 200, 0, 50);
  t->dyingFrame = 30;
  t->popupChain = chain;
  t->popupPoints = points;
}

// The counts add up from single costs. A glow takes 1, from heat 255 for a target and 256 for an
// item, unless appearTimer still keeps it back. The fever digits take 3 from chain 25. A popup
// line takes 5, three for its colour and two for its shift, above chain 750 or 200000 points.
// Neighbouring cases sit on either side of these limits.
const DrawCase kDrawCases[] = {
    {"cold targets", [] { make(100, 100, 0, 0); make(200, 100, 8, 254); }, 0},
    {"hot target", [] { make(100, 100, 0, 256); }, 1},
    {"target at heat 255", [] { make(100, 100, 3, 255); }, 1},
    {"hot item", [] { make(100, 100, KIND_ITEM, 256); }, 1},
    {"item at 255", [] { make(100, 100, KIND_ITEM, 255); }, 0},
    {"hot but not yet visible", [] { make(100, 100, 0, 300, 65); }, 0},
    {"hot and blinking in", [] { make(100, 100, 0, 300, 62); }, 1},
    {"chain 750", [] { popup(750, 10); }, 0},
    {"chain 751", [] { popup(751, 10); }, 5},
    {"points 200000", [] { popup(10, 200000); }, 0},
    {"points 200001", [] { popup(10, 200001); }, 5},
    {"both lines top", [] { popup(900, 300000); }, 10},
    {"result scene keeps the draws", [] { game.state = Result; popup(900, 300000); }, 10},
    {"no popups at low frame rate", [] {
       // A slow frame rate, the background off and a counter above 420 put the drawing into text
       // mode 2, where the ten draws must still be made.
       graphics->settings.noBackDraw = 1;
       playDrawState.slowTextCounter = 500;
       game.measuredFps = 30;
       popup(900, 300000);
     }, 10},
    {"fever chain 24", [] { playField.feverChain = 24; }, 0},
    {"fever chain 25", [] { playField.feverChain = 25; }, 3},
    {"fever chain 25 during the bonus", [] {
       playField.feverChain = 25;
       playField.bonusTimer = 100;
     }, 3},
    {"all together", [] {
       make(100, 100, 0, 300);
       popup(800, 10);
       make(400, 300, KIND_ITEM, 260);
       playField.feverChain = 40;
     }, 1 + 1 + 3 + 5},
};

// The same draws whether the device keeps the picture or not (the replay
// checker's): leaving the painting out must not leave out a draw.
TEST_F(PlayDrawing, RandomDrawsOfOneFrame) {
  for (bool discard : {false, true}) {
    graphics->device->setDiscardPixels(discard);
    for (const DrawCase& c : kDrawCases) {
      SCOPED_TRACE(testing::Message() << c.name << (discard ? ", no picture kept" : ""));
      // Some cases change noBackDraw, the frame rate or game.state, so all of it is set back
      // before prepare runs.
      clearObjectRegistry();
      playField = PlayField();
      graphics->settings.noBackDraw = 0;
      game.state = Playing;
      game.measuredFps = 60;
      playDrawState = PlayDrawState();
      c.prepare();
      EXPECT_EQ(drawsOfOneFrame(), c.draws);
    }
  }
  graphics->device->setDiscardPixels(false);
}

// A run of drawn frames over a field that uses every random draw and every
// count the drawing keeps (glows, popups, fever digits, the bonus line, the
// hints, the scroll, the slow-frame text mode) ends in the same state, draw
// for draw, with the picture kept and without.
TEST_F(PlayDrawing, UnpaintedFramesMakeThePaintedFramesDrawsAndChanges) {
  struct Outcome {
    int32_t randomState;
    uint64_t draws;
    int32_t popTimer, bonusTimer, bonus, feverChain, hintTimer;
    uint32_t scoreLow;
    PlayDrawState drawState;
    // dyingFrame of the objects left in the registry, in its order, so a popup that ends at
    // another time shows up too.
    std::vector<int32_t> dying;
  };
  // Plays the same 120 frames from the same resets and seed; between the two runs of a pair only
  // discard may differ, or the comparison would prove nothing.
  auto run = [](bool discard, int fps) {
    clearObjectRegistry();
    playField = PlayField();
    playDrawState = PlayDrawState();
    graphics->settings.noBackDraw = 0;
    graphics->device->setDiscardPixels(discard);
    game.state = Playing;
    game.measuredFps = fps;
    game.hintTimer = 200;
    frameTimer->setSeed(4321);
    make(100, 100, 0, 300);
    make(140, 120, KIND_ITEM, 262);
    make(300, 300, 2, 255, 30);
    make(500, 200, 1, 280, 70);
    popup(900, 10);
    popup(10, 250000);
    popup(760, 210000);
    playField.feverChain = 31;
    playField.chain = 77;
    playField.popTimer = 10;
    playField.bonusTimer = 90;
    const uint64_t before = frameTimer->randomCalls;
    for (int frame = 0; frame < 120; ++frame) {
      if (frame == 60) game.state = Result;  // the frozen field of the result scene
      game.drawPlay();
    }
    Outcome o{frameTimer->randomState, frameTimer->randomCalls - before, playField.popTimer,
              playField.bonusTimer, playField.bonus, playField.feverChain, game.hintTimer,
              playField.scoreLow, playDrawState, {}};
    // The cast holds because make and popup put only Target objects into the cleared registry.
    for (GameObject* obj : objectRegistry) o.dying.push_back(static_cast<Target*>(obj)->dyingFrame);
    return o;
  };
  for (int fps : {60, 30}) {
    SCOPED_TRACE(testing::Message() << fps << " frames a second");
    const Outcome painted = run(false, fps);
    const Outcome unpainted = run(true, fps);
    graphics->device->setDiscardPixels(false);
    // Guards against two runs that agree because they drew nothing: the 120 frames must average
    // more than three draws.
    EXPECT_GT(painted.draws, 120u * 3);
    EXPECT_EQ(unpainted.draws, painted.draws);
    EXPECT_EQ(unpainted.randomState, painted.randomState);
    EXPECT_EQ(unpainted.popTimer, painted.popTimer);
    EXPECT_EQ(unpainted.bonusTimer, painted.bonusTimer);
    EXPECT_EQ(unpainted.bonus, painted.bonus);
    EXPECT_EQ(unpainted.feverChain, painted.feverChain);
    EXPECT_EQ(unpainted.hintTimer, painted.hintTimer);
    EXPECT_EQ(unpainted.scoreLow, painted.scoreLow);
    EXPECT_EQ(unpainted.drawState.scrollOffset, painted.drawState.scrollOffset);
    EXPECT_EQ(unpainted.drawState.slowTextCounter, painted.drawState.slowTextCounter);
    EXPECT_EQ(unpainted.drawState.textMode, painted.drawState.textMode);
    EXPECT_EQ(unpainted.drawState.hintFade, painted.drawState.hintFade);
    EXPECT_EQ(unpainted.dying, painted.dying);
  }
  // The fixture's fresh play for the tests after this one.
  clearObjectRegistry();
  playField = PlayField();
  playDrawState = PlayDrawState();
  game.state = Playing;
  game.measuredFps = 60;
  game.hintTimer = 0;
}

// The order of the draws: target glows in registry order, then the fever
// digits' colour, then the popups. Seen through the values they end up in.
TEST_F(PlayDrawing, RandomDrawOrder) {
  if (!hasPicture()) GTEST_SKIP() << "the display device keeps no picture yet";
  graphics->settings.noBackDraw = 1;  // black behind everything
  // The walls are gone and the cursor and centre moved away, to keep them out of the square
  // compared below.
  playField.walls[0] = playField.walls[1] = playField.walls[2] = playField.walls[3] = 0;
  playField.cursorX = playField.centreX = 600;
  playField.cursorY = playField.centreY = 20;
  playField.opening = 0;
  make(500, 300, 0, 300);  // one glow draw
  playField.feverChain = 30;
  frameTimer->setSeed(77);
  // A second timer with the same seed foretells the game's values without using them up.
  FrameTimer expect(nullptr);
  expect.setSeed(77);
  expect.nextRandom();  // the glow
  // Separate statements fix red, green, blue as the order of the draws; as arguments of one call
  // their order would be unspecified. A draw of 300 gives 128 + 300 % 128 = 172.
  const int r = 128 + expect.nextRandom() % 128;
  const int g = 128 + expect.nextRandom() % 128;
  const int b = 128 + expect.nextRandom() % 128;
  game.drawPlay();
  // Copied now, because the hand-drawn digits below go into the same picture.
  std::vector<uint32_t> drawn;
  for (int y = 320; y < 480; ++y)
    for (int x = 20; x < 180; ++x) drawn.push_back(ts::pixel(x, y));
  // The digits "30" at scale 2.5, drawn alone in the colour of draws 2 to 4.
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF000000);
  graphics->beginScene();
  const uint32_t tint = argb(0xFF, r, g, b);
  graphics->drawImageEx(20, 320, 2.5f, 0.0f, region::feverDigit(3), fontTexture->texture, tint, false);
  graphics->drawImageEx(100, 320, 2.5f, 0.0f, region::feverDigit(0), fontTexture->texture, tint, false);
  graphics->endScene();
  std::vector<uint32_t> expected;
  for (int y = 320; y < 480; ++y)
    for (int x = 20; x < 180; ++x) expected.push_back(ts::pixel(x, y));
  EXPECT_TRUE(drawn == expected) << "the digits are not in the colour of draws 2 to 4";
}

// The bonus is fever chain times chain times 1000: 12 * 80 * 1000 = 960000. The timer starts even,
// so the first frame pays; the twenty after it must not pay again, though half of them are even
// too.
TEST_F(PlayDrawing, BonusIsPaidOnceFromTheDrawing) {
  if (!scoringWorks()) GTEST_SKIP() << "PlayField::addScore is not there yet";
  playField.feverChain = 12;
  playField.chain = 80;
  playField.bonusTimer = 240;
  game.drawPlay();
  EXPECT_EQ(playField.bonus, 960000);
  EXPECT_EQ(playField.scoreLow, 960000u);
  EXPECT_EQ(playField.bonusTimer, 239);
  for (int i = 0; i < 20; ++i) game.drawPlay();
  EXPECT_EQ(playField.scoreLow, 960000u);
  // The display runs out: the fever chain and the bonus are cleared.
  playField.bonusTimer = 1;
  game.drawPlay();
  EXPECT_EQ(playField.bonusTimer, 0);
  EXPECT_EQ(playField.feverChain, 0);
  EXPECT_EQ(playField.bonus, 0);
  EXPECT_EQ(playField.scoreLow, 960000u);
}

// The frame at 239 pays nothing and counts down to 238, which pays 2 * 3 * 1000 = 6000.
TEST_F(PlayDrawing, BonusPaidOnTheFirstEvenFrame) {
  playField.feverChain = 2;
  playField.chain = 3;
  playField.bonusTimer = 239;  // odd: not yet
  game.drawPlay();
  EXPECT_EQ(playField.bonus, 0);
  game.drawPlay();
  EXPECT_EQ(playField.bonus, 6000);
}

// 3000 * 3000000 * 1000 is 9000000000000, far past a 32-bit integer, so a product taken in 32 bits
// could wrap to a negative amount.
TEST_F(PlayDrawing, HugeBonusStaysPositive) {
  if (!scoringWorks()) GTEST_SKIP() << "PlayField::addScore is not there yet";
  playField.feverChain = 3000;
  playField.chain = 3000000;
  playField.bonusTimer = 240;
  game.drawPlay();
  EXPECT_GT(playField.bonus, 0);
  EXPECT_EQ(playField.scoreLow, 100000000u);  // one payout is capped
}

TEST_F(PlayDrawing, FeverDigitsSettle) {
  playField.feverChain = 3;
  playField.popTimer = 10;
  // Two frames more than popTimer needs, to show that it stops at 0 and does not go below.
  for (int i = 0; i < 12; ++i) game.drawPlay();
  EXPECT_EQ(playField.popTimer, 0);
  EXPECT_EQ(playField.feverChain, 3);  // no bonus display: the digits stay
}

// hintFade follows hintTimer down one step a frame: the first frame gives 254, 253 more give 1,
// and the next takes the timer to 0 and sets the fade back to 255. A further frame with the timer
// at 0 leaves it there.
TEST_F(PlayDrawing, HintsRunOverTheirFrames) {
  game.hintTimer = 255;
  game.drawPlay();
  EXPECT_EQ(game.hintTimer, 254);
  EXPECT_EQ(playDrawState.hintFade, 254);
  for (int i = 0; i < 253; ++i) game.drawPlay();
  EXPECT_EQ(game.hintTimer, 1);
  EXPECT_EQ(playDrawState.hintFade, 1);
  game.drawPlay();
  EXPECT_EQ(game.hintTimer, 0);
  EXPECT_EQ(playDrawState.hintFade, 255);  // ready for the next play
  game.drawPlay();
  EXPECT_EQ(playDrawState.hintFade, 255);
}

// The offset takes the values 0 to 128, so one round is 129 frames. Each case sets it by hand and
// draws a single field.
TEST_F(PlayDrawing, BackgroundScroll) {
  struct Case {
    const char* name;
    int state, noBackDraw, before, after;
  } cases[] = {
      {"advances", Playing, 0, 5, 6},
      {"wraps after 128", Playing, 0, 128, 0},
      {"frozen in the result scene", Result, 0, 40, 40},
      {"stands while the background is off", Playing, 1, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.state = c.state;
    graphics->settings.noBackDraw = c.noBackDraw;
    playDrawState.scrollOffset = c.before;
    game.drawField();
    EXPECT_EQ(playDrawState.scrollOffset, c.after);
  }
}

// Below 57 frames a second the counter goes up first and the mode is chosen from the new value:
// 180 becomes 181 and gives mode 1, while 419 becomes 420 and stays in it. Mode 2 needs 421 and
// the background off. One frame at full speed sets both back to 0.
TEST_F(PlayDrawing, TextDetailFollowsTheFrameRate) {
  struct Case {
    const char* name;
    int fps, noBackDraw, counterBefore, mode, counterAfter;
  } cases[] = {
      {"full speed", 57, 1, 500, 0, 0},
      {"slow, short", 56, 0, 0, 0, 1},
      {"slow 181 frames", 56, 0, 180, 1, 181},
      {"slow 421 frames, background on", 56, 0, 420, 1, 421},
      {"slow 421 frames, background off", 56, 1, 420, 2, 421},
      {"slow 420 frames, background off", 56, 1, 419, 1, 420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.measuredFps = c.fps;
    graphics->settings.noBackDraw = c.noBackDraw;
    playDrawState.slowTextCounter = c.counterBefore;
    game.drawField();
    EXPECT_EQ(playDrawState.textMode, c.mode);
    EXPECT_EQ(playDrawState.slowTextCounter, c.counterAfter);
  }
}

}  // namespace

namespace {

// Prepared play states whose whole picture is pinned by a checksum.
struct Golden {
  const char* name;
  void (*prepare)();
  uint64_t hash;
};

// The centre lies 8 pixels from ballX and ballY on both axes, so (300, 200) gives (308, 208). It
// is set by hand because no game step runs before the frame is drawn.
void activeBall(double x, double y) {
  playField.opening = 0;
  playField.fieldState = Active;
  playField.mode = MODE_NORMAL;
  playField.ballX = x;
  playField.ballY = y;
  playField.centreX = static_cast<int>(x) + 8;
  playField.centreY = static_cast<int>(y) + 8;
}

const Golden kGoldens[] = {
    {"start", [] {
       game.hintTimer = 255;
       playField.countdown = 47;
       // The timers run from 0 to 65 in steps of 13; at 65 the last target is not yet visible.
       for (int i = 0; i < 6; ++i) make(60 + 90 * i, 80 + 50 * i, i, 20 * i, i * 13);
     }, 8640064712140550759ull},
    {"fever", [] {
       activeBall(300, 200);
       playField.mode = MODE_FEVER;
       playField.feverEnding = 1;
       game.stateFrame = 3;
       playField.speed = 30;
       // The trail starts at the centre, (308, 208), and moves by -9 in x and 4 in y per point.
       // Points 0 to 19 are fever points and the rest normal.
       for (int i = 0; i < kTrailLength; ++i) {
         playField.trailX[i] = 308 - 9 * i;
         playField.trailY[i] = 208 + 4 * i;
         playField.trailMode[i] = i < 20 ? MODE_FEVER : MODE_NORMAL;
       }
       playField.feverChain = 27;
       playField.popTimer = 6;
       playField.gauge = 420;
       playField.giantTimer = 150;
       playField.cursorX = 420;
       playField.cursorY = 300;
       playField.cursorDistance = 400;
       make(100, 300, 2, 300);
       popup(820, 250000);
       make(500, 80, KIND_ITEM, 262);
       playField.scoreLow = 123456789;
     }, 824051622613902887ull},
    {"warnings", [] {
       // One hot target for each quarter around (320, 240), the middle of the 640 by 480 picture,
       // and a fifth on the middle itself.
       activeBall(320, 240);
       make(100, 100, 0, 300);
       make(500, 100, 1, 301);
       make(100, 350, 2, 302);
       make(500, 350, 3, 303);
       make(320, 240, 4, 290);  // on both middle lines: quadrant 0
     }, 11681647447701638823ull},
    {"bonus", [] {
       activeBall(200, 300);
       playField.feverChain = 12;
       playField.chain = 80;
       playField.bonusTimer = 200;
       playField.walls[0] = 0;
       playField.walls[2] = 0;
     }, 798790477490378733ull},
    {"overfull time bar, level 7", [] {
       activeBall(400, 100);
       game.level = 7;
       game.playTime = 7300;
       playField.bigStock = 4;
       playDrawState.scrollOffset = 90;
     }, 8087657380705529159ull},
};

// The sheets the pictures below were drawn from. Other sheets draw other
// pictures: look at the dumps (VX_DUMP_PICTURES=folder) and pin them anew.
constexpr uint64_t kSheets = 4270747582872441752ull;

// Pictures are written when a folder is given or a checksum differs. With other sheets the test is
// skipped, but a given folder makes it run all the same, so the new pictures can be looked at even
// where the comparison fails.
TEST_F(PlayDrawing, GoldenPictures) {
  if (!hasPicture()) GTEST_SKIP() << "the display device keeps no picture yet";
  const char* dump = std::getenv("VX_DUMP_PICTURES");
  const uint64_t sheets = ts::sheetsHash();
  if (sheets != kSheets && !dump)
    GTEST_SKIP() << "pinned for other picture sheets (" << kSheets << "), these are " << sheets;
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.name);
    clearObjectRegistry();
    playField = PlayField();
    game.state = Playing;
    game.level = 1;
    game.playTime = 0;
    game.stateFrame = 0;
    game.hintTimer = 0;
    playDrawState = PlayDrawState();
    // Fixes the random colours and shifts, such as those of the fever popup, on which the checksum
    // depends.
    frameTimer->setSeed(99);
    g.prepare();
    game.drawPlay();
    const uint64_t hash = ts::pictureHash();
    std::string file = std::string(dump ? dump : ".") + "/" + g.name + ".png";
    for (char& c : file)
      if (c == ' ' || c == ',') c = '_';
    if (dump || hash != g.hash) ts::writePicture(file);
    EXPECT_EQ(hash, g.hash) << "picture written to " << file;
  }
}

}  // namespace

namespace {

// A quiet field: black, no walls, ball and cursor parked in the top-right
// corner, so a region shows only what a case puts there.
void quietField() {
  graphics->settings.noBackDraw = 1;
  playField.walls[0] = playField.walls[1] = playField.walls[2] = playField.walls[3] = 0;
  playField.opening = 0;
  playField.cursorX = playField.centreX = 630;
  playField.cursorY = playField.centreY = 470;
}

// Goes row by row with the end bounds left out, so a pixel's index is (y - y0) * (x1 - x0) + x -
// x0. The top byte is masked off, since only the colour is compared and not the alpha.
std::vector<uint32_t> regionPixels(int x0, int y0, int x1, int y1) {
  std::vector<uint32_t> out;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.push_back(ts::pixel(x, y) & 0xFFFFFF);
  return out;
}

// The same region drawn by hand on black.
template <class Draw>
std::vector<uint32_t> byHand(int x0, int y0, int x1, int y1, Draw draw) {
  // Wipes the picture, so the game's frame must have been read before byHand is called.
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF000000);
  graphics->beginScene();
  draw();
  graphics->endScene();
  return regionPixels(x0, y0, x1, y1);
}

// The rows sit at the limits. The chain text gets one exclamation mark from 200 and two from 751,
// and its colour changes at 200, 451 and 751. The points change colour at 25000 and 50001, have
// another by 100001, and turn random at 200001.
TEST_F(PlayDrawing, PopupTextsAndColours) {
  if (!hasPicture()) GTEST_SKIP() << "the display device keeps no picture yet";
  struct Case {
    int chain, points;
    const char *chainText, *pointsText;
    uint32_t chainColour, pointsColour;  // 0: random
  } cases[] = {
      {199, 24999, "CHAIN:199", "24999 PTS", 0xFF007FFF, 0xFF007FFF},
      {200, 25000, "CHAIN:200!", "25000 PTS", 0xFFFF7F00, 0xFF7F7F00},
      {450, 50000, "CHAIN:450!", "50000 PTS", 0xFFFF7F00, 0xFF7F7F00},
      {451, 50001, "CHAIN:451!", "50001 PTS", 0xFF00FF7F, 0xFF00FF7F},
      {750, 100001, "CHAIN:750!", "100001 PTS", 0xFF00FF7F, 0xFFFF7F00},
      {751, 200000, "CHAIN:751!!", "200000 PTS", 0, 0xFFFF7F00},
      {100, 200001, "CHAIN:100", "200001 PTS", 0xFF007FFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chainText);
    clearObjectRegistry();
    playField = PlayField();
    quietField();
    popup(c.chain, c.points);  // at (300, 200)
    frameTimer->setSeed(5);
    FrameTimer expect(nullptr);
    expect.setSeed(5);
    // Repeats the game's use of the generator: a fixed colour draws nothing, a random one takes
    // red, green, blue and then the shift in x and y. A draw of 5 gives a shift of 5 % 3 - 1 = 1.
    auto look = [&expect](uint32_t fixed, int& dx, int& dy) {
      dx = dy = 0;
      if (fixed) return fixed;
      const int r = expect.nextRandom() % 255;
      const int g = expect.nextRandom() % 192;
      const int b = expect.nextRandom() % 127;
      dx = expect.nextRandom() % 3 - 1;
      dy = expect.nextRandom() % 3 - 1;
      return argb(0xFF, r, g, b);
    };
    int cdx, cdy, pdx, pdy;
    // The chain line must be looked up first, because both lines take their values from one
    // sequence.
    const uint32_t chainColour = look(c.chainColour, cdx, cdy);
    const uint32_t pointsColour = look(c.pointsColour, pdx, pdy);
    game.drawPlay();
    const auto drawn = regionPixels(280, 180, 400, 220);
    const auto expected = byHand(280, 180, 400, 220, [&] {
      // Each line is drawn twice: the coloured copy one pixel off in x and y, then white over it,
      // both moved by the same shift.
      game.drawSmallText(301 + cdx, 192 + cdy, c.chainText, chainColour);
      game.drawSmallText(300 + cdx, 191 + cdy, c.chainText, 0xFFFFFFFF);
      game.drawSmallText(301 + pdx, 201 + pdy, c.pointsText, pointsColour);
      game.drawSmallText(300 + pdx, 200 + pdy, c.pointsText, 0xFFFFFFFF);
    });
    EXPECT_TRUE(drawn == expected);
  }
}

// A target is hidden at 65, shows at 64 and 63, is hidden again at 62 and 60 and shows at 57.
// Blinking concerns the painting only: at 62 a hot target still makes its glow draw, as kDrawCases
// has it.
TEST_F(PlayDrawing, AppearingTargetBlinks) {
  if (!hasPicture()) GTEST_SKIP() << "the display device keeps no picture yet";
  struct Case {
    int appearTimer;
    bool visible;
  } cases[] = {{65, false}, {64, true}, {63, true}, {62, false}, {60, false}, {57, true}, {0, true}};
  quietField();
  game.drawPlay();
  const auto empty = regionPixels(200, 200, 240, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appearTimer);
    clearObjectRegistry();
    make(200, 200, 0, 0, c.appearTimer);
    game.drawPlay();
    EXPECT_EQ(regionPixels(200, 200, 240, 240) != empty, c.visible);
  }
}

// The line starts at 486 with the timer at 240, stands at 220 from 201 down to 40, and leaves the
// way it came: it is at 370 both at 230 and at 10.
TEST_F(PlayDrawing, BonusLineSlidesInAndOut) {
  if (!hasPicture()) GTEST_SKIP() << "the display device keeps no picture yet";
  struct Case {
    int bonusTimer, y;
  } cases[] = {{240, 486}, {230, 370}, {201, 220}, {200, 220}, {41, 220}, {40, 220}, {10, 370}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bonusTimer);
    playField = PlayField();
    quietField();
    playField.feverChain = 12;
    playField.chain = 80;
    playField.bonusTimer = c.bonusTimer;
    // Set in advance, since an odd timer such as 201 or 41 pays nothing and the line would lack
    // its amount.
    playField.bonus = 960000;
    game.drawPlay();
    // Keeps the strip of 16 rows inside the picture's 480 when the text starts at 486.
    const int y0 = std::min(c.y, 464);
    const auto drawn = regionPixels(200, y0, 456, y0 + 16);
    const auto expected = byHand(200, y0, 456, y0 + 16, [&] {
      game.drawText(200, c.y, "BOUNS:000960000", 0xFFFFFFFF);
    });
    EXPECT_TRUE(drawn == expected);
  }
}

TEST_F(PlayDrawing, GaugeGlowAt100) {
  if (!hasPicture()) GTEST_SKIP() << "the display device keeps no picture yet";
  quietField();
  graphics->settings.noBackDraw = 0;  // the glow is part of the background detail
  playDrawState.scrollOffset = 0;
  game.level = 1;
  playField.gauge = 0;
  game.drawPlay();
  const auto none = regionPixels(0, 436, 640, 480);
  // The first frame moved the scroll on; without the reset the background would differ as well and
  // hide what the gauge adds.
  playDrawState.scrollOffset = 0;
  playField.gauge = 100;
  game.drawPlay();
  const auto some = regionPixels(0, 436, 640, 480);
  int rightmost = -1;
  bool inSecondPiece = false;
  for (size_t i = 0; i < some.size(); ++i) {
    if (some[i] == none[i]) continue;
    // The region spans the full 640 pixels from x = 0, so the remainder is the x position.
    const int x = static_cast<int>(i % 640);
    rightmost = std::max(rightmost, x);
    if (x >= 64) inSecondPiece = true;
  }
  EXPECT_EQ(rightmost, 99);  // one piece of 64 and one of 36
  EXPECT_TRUE(inSecondPiece);
}

// A score is kept as two numbers, the low one printed with nine digits and leading zeros: 1 and
// 234567890 give 01234567890, and the ranking's 12 and 5 give 12000000005.
TEST_F(PlayDrawing, ScoreTexts) {
  if (!hasPicture()) GTEST_SKIP() << "the display device keeps no picture yet";
  struct Case {
    uint32_t high, low;
    const char* text;
  } cases[] = {{1, 234567890, "SCORE:01234567890"}, {0, 4321, "SCORE:00000004321"}};
  rankingTable.scoreHigh[0] = 12;
  rankingTable.scoreLow[0] = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    quietField();
    playField.scoreHigh = c.high;
    playField.scoreLow = c.low;
    game.drawPlay();
    const auto drawn = regionPixels(0, 0, 640, 16);
    const auto expected = byHand(0, 0, 640, 16, [&] {
      game.drawText(10, 0, c.text, 0xFFFFFFFF);
      game.drawText(320, 0, "HI-SC:12000000005", 0xFFFFFFFF);
      game.drawSmallText(592, 0, " LV:1", 0xFFFFFFFF);
      game.drawSmallText(592, 8, "BIG:2", 0xFFFFFFFF);
      // Three lines at the left edge run through the compared strip, so the hand drawing needs
      // them too.
      graphics->drawLine(0, 0, 0, 480, 0x7FFF7F60);
      graphics->drawLine(1, 0, 1, 480, 0xC0FF7F60);
      graphics->drawLine(2, 0, 2, 480, 0x7FFF7F60);
    });
    EXPECT_TRUE(drawn == expected);
  }
}

}  // namespace
