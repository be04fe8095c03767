// The new-play set-up and the Playing frame: countdown, input, item and
// level clocks, the end conditions, abandoning, and determinism.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "game/records/ranking_table.h"
#include "platform/headless/keyboard.h"
#include "play_fixture.h"

namespace {

using PlayFlowTest = PlayTest;

// The seed goes in first because setting up a new play already draws from the generator for its
// targets. The same seed therefore gives the same opening field, and the call leaves the game in
// Playing.
void startPlay(int seed) {
  frameTimer->setSeed(seed);
  game.state = NewPlay;
  game.startNewPlay();
}

int countKind(int kind) {
  int n = 0;
  for (Target* t : PlayTest::targets()) n += t->kind == kind ? 1 : 0;
  return n;
}

// Leftovers of an earlier play are planted first (score, cursor, a target, frame count, level), so
// the checks show that set-up clears them and does not merely find the fixture's values.
TEST_F(PlayFlowTest, NewPlaySetsUpSixTargetsFromTheSeed) {
  playField.scoreLow = 77;
  playField.cursorX = 3;
  addTarget(10.0, 10.0);
  game.stateFrame = 500;
  game.level = 4;
  frameTimer->setSeed(151);
  // A second generator with the same seed foretells the draws. It keeps its own state and count,
  // so reading from it does not disturb the play's generator.
  FrameTimer reference(nullptr);
  reference.setSeed(151);
  // A starting target draws x before y; the periodic item draws them the other way round.
  const int x0 = reference.nextRandom() % 628;
  const int y0 = reference.nextRandom() % 400;
  game.state = NewPlay;
  const uint64_t drawsBefore = frameTimer->randomCalls;
  game.startNewPlay();
  EXPECT_EQ(game.state, Playing);
  EXPECT_EQ(game.stateFrame, 0);
  EXPECT_EQ(game.playTime, 0);
  EXPECT_EQ(game.level, 1);
  EXPECT_EQ(game.targetFps, 60);
  EXPECT_EQ(game.measuredFps, 60);
  EXPECT_EQ(playField.scoreLow, 0u);
  EXPECT_EQ(playField.cursorX, 320);
  // The ball starts 8 to the right of the cursor: 320 + 8 = 328.
  EXPECT_EQ(playField.ballX, 328.0);
  EXPECT_EQ(playField.trailX[49], -100);
  EXPECT_EQ(playField.bigStock, 2);
  ASSERT_EQ(objectRegistry.size(), 6u);
  EXPECT_EQ(countKind(0), 6);
  // Four draws for each of six targets, 24 in all. One draw more or less would shift every later
  // random value of a play with this seed.
  EXPECT_EQ(frameTimer->randomCalls - drawsBefore, 6u * 4u);
  Target* first = targets().front();
  EXPECT_EQ(first->getX(), x0);
  EXPECT_EQ(first->getY(), y0);
}

// The hint shows while the lower word is below 100000: 99999 gives 255 and 100000 gives 0. The
// upper word is not looked at, so {1, 5} still gives 255 although the whole score is far larger.
TEST_F(PlayFlowTest, BeginnerHintsFollowTheLowerWordOfTheBestScore) {
  struct Case {
    uint32_t high, low;
    int hint;
  } cases[] = {{0, 99999, 255}, {0, 100000, 0}, {1, 5, 255}, {0, 10000, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    rankingTable.scoreHigh[0] = c.high;
    rankingTable.scoreLow[0] = c.low;
    startPlay(1);
    EXPECT_EQ(game.hintTimer, c.hint);
  }
}

TEST_F(PlayFlowTest, TheBallRestsThrough94CountdownFrames) {
  startPlay(7);
  playField.replaying = 1;
  // With replaying set, the field reads its input from the record. Zeros over 200 frames, more
  // than the 95 updates below, keep the cursor where the test puts it.
  std::fill(std::begin(playField.replay.recDx), std::begin(playField.replay.recDx) + 200, 0);
  std::fill(std::begin(playField.replay.recDy), std::begin(playField.replay.recDy) + 200, 0);
  std::fill(std::begin(playField.replay.recButtons), std::begin(playField.replay.recButtons) + 200, 0);
  playField.cursorX = 100;  // the ball would be pulled at once if it were active
  // The ball must still be at 328 after frame 94, the one that turns the field Active. The pull
  // towards the cursor at 100 first shows on frame 95, hence the smaller x at the end.
  for (int frame = 1; frame <= 94; ++frame) {
    game.updatePlay();
    ASSERT_EQ(playField.ballX, 328.0) << frame;
  }
  EXPECT_EQ(playField.fieldState, Active);
  EXPECT_EQ(playField.opening, 0);
  EXPECT_EQ(game.playTime, 94);
  game.updatePlay();
  EXPECT_LT(playField.ballX, 328.0);
}

TEST_F(PlayFlowTest, TheFrameAfterAHitIsSkippedForTheBall) {
  placeBall(300.0, 200.0, 10.0, 0.0);
  // Set after placeBall, which makes the field Active. The pause swallows one update: with a
  // velocity of 10 the ball stays at 300, and the same update puts the field back to Active.
  playField.fieldState = HitPause;
  playField.replaying = 1;
  playField.replay.recDx[0] = 0;
  playField.replay.recDy[0] = 0;
  playField.replay.recButtons[0] = 0;
  playField.update();
  EXPECT_EQ(playField.ballX, 300.0);
  EXPECT_EQ(playField.fieldState, Active);
  EXPECT_EQ(playField.countdownReset, 1);
}

// The cursor starts at (320, 240). -5000 clamps x to 0, and the next +10 gives 10, so the
// overshoot is not carried over. Then 240 + 300 clamps to 476 and 10 + 700 to 624. Button bit 0 is
// the brake and bit 1 the giant; the last step's value 4 sets neither.
TEST_F(PlayFlowTest, ReplayedInputMovesTheCursorBeforeTheClamp) {
  struct Step {
    int16_t dx, dy;
    uint16_t buttons;
    int x, y;
    int brake, giant;
  } steps[] = {
      {-5000, 0, 0, 0, 240, 0, 0},  {10, 0, 1, 10, 240, 1, 0}, {0, 300, 2, 10, 476, 0, 1},
      {700, -20, 3, 624, 456, 1, 1}, {-4, 0, 4, 620, 456, 0, 0},
  };
  playField.replaying = 1;
  for (size_t i = 0; i < std::size(steps); ++i) {
    playField.replay.recDx[i] = steps[i].dx;
    playField.replay.recDy[i] = steps[i].dy;
    playField.replay.recButtons[i] = steps[i].buttons;
  }
  for (const Step& s : steps) {
    playField.update();
    EXPECT_EQ(playField.cursorX, s.x);
    EXPECT_EQ(playField.cursorY, s.y);
    EXPECT_EQ(playField.brakeHeld, s.brake);
    EXPECT_EQ(playField.giantHeld, s.giant);
  }
  EXPECT_EQ(playField.frameIndex, 5);
}

// The cursor shows the clamped result, 320 - 700 giving 0, while the record keeps the raw -700. A
// replay puts the recorded value through the same clamp and so arrives at the same cursor. Both
// buttons down are recorded as 1 + 2 = 3.
TEST_F(PlayFlowTest, LiveInputIsRecordedRawUpToTheCapacity) {
  input->mouseState.lX = -700;
  input->mouseState.lY = 3;
  input->mouseState.rgbButtons[0] = 0x80;
  input->mouseState.rgbButtons[1] = 0x80;
  playField.update();
  EXPECT_EQ(playField.cursorX, 0);
  EXPECT_EQ(playField.cursorY, 243);
  EXPECT_EQ(playField.replay.recDx[0], -700);
  EXPECT_EQ(playField.replay.recDy[0], 3);
  EXPECT_EQ(playField.replay.recButtons[0], 3);
  EXPECT_EQ(playField.brakeHeld, 1);
  EXPECT_EQ(playField.giantHeld, 1);
  // Past the capacity the play goes on unrecorded.
  playField.frameIndex = kRecordFrames;
  // A marker in the replay's date: the update past the capacity must leave it alone.
  playField.replay.replayDate[0] = 'x';
  input->mouseState.rgbButtons[0] = 0;
  playField.update();
  EXPECT_EQ(playField.frameIndex, kRecordFrames + 1);
  EXPECT_EQ(playField.replay.replayDate[0], 'x');
  EXPECT_EQ(playField.brakeHeld, 0);
}

// The frame count goes up by one before the clocks are read: 299 becomes 300 and brings an item,
// 298 does not. 1535 becomes 1536 and level 2. Levels 3 and 5 (frames 3072 and 6144) add one to
// the giant stock, levels 2 and 4 do not.
TEST_F(PlayFlowTest, ItemsEvery300FramesAndLevelsEvery1536) {
  struct Case {
    int stateFrameBefore;
    int items, level, bigStock;
  } cases[] = {
      {298, 0, 1, 2}, {299, 1, 1, 2}, {599, 1, 1, 2}, {1535, 0, 2, 2}, {3071, 0, 3, 3}, {4607, 0, 4, 2}, {6143, 0, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stateFrameBefore);
    startPlay(3);
    playField.replaying = 1;
    playField.replay.recDx[0] = playField.replay.recDy[0] = 0;
    playField.replay.recButtons[0] = 0;
    game.stateFrame = c.stateFrameBefore;
    // The level that belongs to the frame before the update, so that a change comes from this
    // update: 3071 / 1536 is 1, which gives level 2, and the update makes it 3.
    game.level = 1 + c.stateFrameBefore / 1536;
    playField.bigStock = 2;
    game.updatePlay();
    EXPECT_EQ(countKind(KIND_ITEM), c.items);
    EXPECT_EQ(game.level, c.level);
    EXPECT_EQ(playField.bigStock, c.bigStock);
  }
}

TEST_F(PlayFlowTest, TheItemDrawsYBeforeX) {
  startPlay(3);
  game.stateFrame = 299;
  playField.replaying = 1;
  playField.replay.recDx[0] = playField.replay.recDy[0] = 0;
  playField.replay.recButtons[0] = 0;
  for (Target* t : targets()) t->appearTimer = 150;  // nothing bounces
  FrameTimer reference(nullptr);
  // Copied after set-up and before the update, so the reference continues exactly where the play's
  // generator stands. Another draw in this frame ahead of the item's would make the expected place
  // wrong.
  reference.randomState = frameTimer->randomState;
  const int y = reference.nextRandom() % 400;
  const int x = reference.nextRandom() % 628;
  game.updatePlay();
  ASSERT_EQ(countKind(KIND_ITEM), 1);
  for (Target* t : targets()) {
    if (t->kind != KIND_ITEM) continue;
    EXPECT_EQ(t->heat, 69);
    // Created after this frame's updates, so still where it was placed.
    EXPECT_EQ(t->getX(), x);
    EXPECT_EQ(t->getY(), y);
  }
}

// The frame that starts at 7199 counts up to 7200 and plays on; the next one, starting at 7200,
// ends the play. Two updates run, so two frames of input are recorded as still.
TEST_F(PlayFlowTest, TimeLimitIs7200FramesOfPlayTime) {
  startPlay(5);
  playField.replaying = 1;
  for (int i = 0; i < 2; ++i) {
    playField.replay.recDx[i] = playField.replay.recDy[i] = 0;
    playField.replay.recButtons[i] = 0;
  }
  for (Target* t : targets()) t->appearTimer = 150;
  game.playTime = 7199;
  game.updatePlay();
  EXPECT_EQ(game.playTime, 7200);
  EXPECT_EQ(game.state, Playing);
  game.updatePlay();
  EXPECT_EQ(game.state, Result);
  EXPECT_EQ(resultScene.step, ResultTimeUp);
}

// When several endings fall in one frame, the later check overwrites the earlier: a lost ball
// gives way to overheat, and both give way to the time limit.
TEST_F(PlayFlowTest, TheLastEndingOfAFrameStands) {
  struct Case {
    bool lost, overheat, timeUp;
    int step;
  } cases[] = {
      {true, false, false, ResultBallLost}, {false, true, false, ResultOverheat},
      {false, false, true, ResultTimeUp},   {true, true, false, ResultOverheat},
      {true, false, true, ResultTimeUp},    {false, true, true, ResultTimeUp},
      {true, true, true, ResultTimeUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lost << c.overheat << c.timeUp);
    // The case before ended in Result with its step set, so field, objects, state and step are all
    // put back before the next one.
    clearObjectRegistry();
    playField.reset(320, 240);
    game.state = Playing;
    resultScene.step = 0;
    // Frame 10 is far from a multiple of 300 or 1536, so no item or level change joins in.
    game.stateFrame = 10;
    game.playTime = c.timeUp ? 7200 : 100;
    playField.replaying = 1;
    playField.replay.recDx[0] = playField.replay.recDy[0] = 0;
    playField.replay.recButtons[0] = 0;
    addTarget(500.0, 400.0, 0, c.overheat ? 320 : 0);
    addTarget(400.0, 400.0);
    if (c.lost) {
      placeBall(-80.0, 200.0, -30.0, 0.0);
      playField.walls[0] = -1;
    }
    game.updatePlay();
    EXPECT_EQ(game.state, Result);
    EXPECT_EQ(resultScene.step, c.step);
  }
}

// With the window inactive the key is ignored and the frame runs as usual, so the frame index and
// the state frame each go up by one.
TEST_F(PlayFlowTest, F9AbandonsOnlyWhileTheWindowIsActive) {
  struct Case {
    int windowActive;
    int state;
  } cases[] = {{1, Title}, {0, Playing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowActive);
    startPlay(9);
    input->windowActive = static_cast<uint8_t>(c.windowActive);
    platform::headlessKeyboard().tap(platform::Key::F9);
    const int frameIndex = playField.frameIndex;
    game.updatePlay();
    EXPECT_EQ(game.state, c.state);
    // Abandoning ends the frame at once.
    EXPECT_EQ(playField.frameIndex, frameIndex + (c.state == Playing ? 1 : 0));
    EXPECT_EQ(game.stateFrame, c.state == Playing ? 1 : 0);
  }
}

// At kRecordFrames - 1 there is still one recorded frame to replay and the play goes on; at
// kRecordFrames a replay ends. A live play at the same index carries on.
TEST_F(PlayFlowTest, AReplayReturnsToTheTitleAtTheEndOfItsRecording) {
  struct Case {
    int frameIndex;
    uint8_t replaying;
    int state;
  } cases[] = {{kRecordFrames - 1, 1, Playing}, {kRecordFrames, 1, Title}, {kRecordFrames, 0, Playing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameIndex << " " << int(c.replaying));
    startPlay(9);
    playField.replaying = c.replaying;
    playField.frameIndex = c.frameIndex;
    game.updatePlay();
    EXPECT_EQ(game.state, c.state);
  }
}

// What a play leaves behind, compared between runs.
struct Summary {
  int frames = 0, state = 0, step = 0;
  uint32_t scoreHigh = 0, scoreLow = 0;
  int chain = 0, bestFeverChain = 0, level = 0;
  double ballX = 0, ballY = 0;
  std::vector<std::tuple<int, int, int, int>> objects;  // x, y, kind, heat
  // The generator's state and the number of draws show a divergence that has not yet reached the
  // field.
  int32_t randomState = 0;
  uint64_t draws = 0;
  // Compares every member, so a field added later is included without further work. The ball's
  // doubles must match exactly, so a single differing rounding fails the test.
  bool operator==(const Summary&) const = default;
};

// Level, ball position, random state, draws and the objects' details are compared but not printed:
// two summaries can read the same and still differ.
std::ostream& operator<<(std::ostream& os, const Summary& s) {
  return os << "frames " << s.frames << " state " << s.state << "/" << s.step << " score "
            << s.scoreHigh << ":" << s.scoreLow << " chain " << s.chain << " A.C "
            << s.bestFeverChain << " objects " << s.objects.size();
}

// A scripted hand that plays: it steers the cursor towards the hottest
// present target, brakes when the ball runs too fast, and goes giant now and
// then. It reads only the field, so the same seed gives the same hand.
constexpr int kHandStep = 20;
constexpr int kBrakeSpeed = 9;

void scriptInput(int frame) {
  Target* aim = nullptr;
  for (Target* t : PlayTest::targets()) {
    // Dying targets and those still early in their appearance are no aim.
    if (t->isDying() || t->appearTimer >= 64) continue;
    // Strictly hotter, so on a tie the earlier one in the registry stays the aim.
    if (!aim || t->heat > aim->heat) aim = t;
  }
  int dx = 0, dy = 0;
  if (aim) {
    // Aims 8 past the target's position, at most 20 a frame: from cursor 320, a target at 300
    // gives -12 and one at 100 gives -20.
    dx = std::clamp(aim->getX() + 8 - playField.cursorX, -kHandStep, kHandStep);
    dy = std::clamp(aim->getY() + 8 - playField.cursorY, -kHandStep, kHandStep);
  }
  input->mouseState.lX = dx;
  input->mouseState.lY = dy;
  input->mouseState.rgbButtons[0] = playField.speed > kBrakeSpeed ? 0x80 : 0;
  // Pressed for single frames: 1000, 2900, 4800 and so on.
  input->mouseState.rgbButtons[1] = (frame % 1900 == 1000) ? 0x80 : 0;
}

// A replay reads the record that the live run before it left in playField, so it must follow a
// live run with the same seed. The script is then left out. The frame limit stops a play that does
// not end by itself; its state is then still Playing.
Summary runPlay(int seed, bool replay, int maxFrames) {
  playField.replaying = replay ? 1 : 0;
  startPlay(seed);
  // Taken after set-up, so the count covers the played frames and leaves out the draws for the
  // starting targets.
  const uint64_t drawsBefore = frameTimer->randomCalls;
  Summary s;
  while (game.state == Playing && s.frames < maxFrames) {
    if (!replay) scriptInput(s.frames);
    game.updatePlay();
    ++s.frames;
  }
  s.state = game.state;
  s.step = resultScene.step;
  s.scoreHigh = playField.scoreHigh;
  s.scoreLow = playField.scoreLow;
  s.chain = playField.chain;
  s.bestFeverChain = playField.bestFeverChain;
  s.level = game.level;
  s.ballX = playField.ballX;
  s.ballY = playField.ballY;
  for (GameObject* o : objectRegistry) {
    // The cast relies on the registry holding nothing but targets; there is no isTarget check
    // here. Registry order is part of the comparison.
    auto* t = static_cast<Target*>(o);
    s.objects.emplace_back(t->getX(), t->getY(), t->kind, t->heat);
  }
  s.randomState = frameTimer->randomState;
  s.draws = frameTimer->randomCalls - drawsBefore;
  return s;
}

TEST_F(PlayFlowTest, TheSameSeedAndInputGiveTheSamePlayAndItsReplayToo) {
  constexpr int kFrames = 30000;
  const Summary first = runPlay(4242, false, kFrames);
  const Summary second = runPlay(4242, false, kFrames);
  const Summary replayed = runPlay(4242, true, kFrames);
  // A whole play: thousands of frames, fevers, and a natural end.
  EXPECT_GE(first.frames, 3000) << first;
  // Fewer frames than the limit means the play ended by itself and was not cut off.
  EXPECT_LT(first.frames, kFrames) << first;
  EXPECT_EQ(first.state, Result) << first;
  EXPECT_GT(first.bestFeverChain, 0) << first;
  EXPECT_EQ(first, second) << first << "\n" << second;
  EXPECT_EQ(first, replayed) << first << "\n" << replayed;
  // Another seed takes another course.
  const Summary other = runPlay(4243, false, kFrames);
  // Shows that the summary can tell plays apart, so the equalities above mean something.
  EXPECT_NE(first, other);
}

}  // namespace
