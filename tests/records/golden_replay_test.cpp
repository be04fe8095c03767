// Golden replays: plays of a scripted player recorded through the live game,
// and what the replay checker says about each. A change to the play's rules,
// arithmetic or order of random draws shows up here as a different summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/gameplay/game_object.h"
#include "game/gameplay/play_field.h"
#include "game/records/replay.h"
#include "game/scenes/result_scene.h"
#include "game/scenes/title_scene.h"
#include "platform/files.h"
#include "platform/headless/message_box.h"
#include "platform/headless/mouse.h"
#include "shell/headless_game.h"
#include "shell/temp_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path sourceFolder() {
  const char* dir = std::getenv("VX_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::current_path();
}

struct CheckerRun {
  int code = -1;
  std::string out;
};

// Runs the built checker and collects its standard output.
CheckerRun runChecker(const std::string& args) {
  std::string command = (builtGameFolder() / "vx-replay").string() + " " + args + " 2>/dev/null";
  CheckerRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string fixture(const std::string& name) {
  return (sourceFolder() / "tests" / "fixtures" / name).string();
}

struct Golden {
  const char* file;
  const char* summary;
};

const std::vector<Golden> kGoldens = {
#include "records/golden_replays.inc"
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.file; }

class GoldenReplay : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenReplay, CheckerSummaryMatches) {
  const Golden& g = GetParam();
  CheckerRun run = runChecker(fixture(g.file));
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.out, g.summary);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenReplay, ::testing::ValuesIn(kGoldens),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ReplayChecker, JsonAndTraceAgreeWithTheSummary) {
  const Golden& g = kGoldens[0];
  CheckerRun json = runChecker(fixture(g.file) + " --json");
  EXPECT_EQ(json.code, 0);
  EXPECT_EQ(json.out.front(), '{');
  EXPECT_NE(json.out.find("\"match\":true"), std::string::npos) << json.out;
  CheckerRun trace = runChecker(fixture(g.file) + " --trace");
  EXPECT_EQ(trace.code, 0);
  // One line per Playing frame, then the summary.
  size_t lines = std::count(trace.out.begin(), trace.out.end(), '\n');
  std::string summary = g.summary;
  size_t summaryLines = std::count(summary.begin(), summary.end(), '\n');
  int frames = std::atoi(summary.substr(summary.find("frames: ") + 8).c_str());
  EXPECT_EQ(lines, static_cast<size_t>(frames) + summaryLines);
  EXPECT_EQ(trace.out.rfind("frame 0 ", 0), 0u) << trace.out.substr(0, 200);
  EXPECT_NE(trace.out.find(summary), std::string::npos);
}

// Recorded by an optimised build, this play takes another course from frame
// 4336 in an unoptimised one (an item hit that only one of them sees, with
// ball and generator equal up to there). Enabled once both agree.
TEST(ReplayChecker, ARecordedScoreThatDiffersIsAMismatch) {
  TempFolder folder("vx_checker_test");
  auto bytes = platform::readFile(fixture(kGoldens[0].file), kReplayFileSize);
  ASSERT_TRUE(bytes);
  (*bytes)[151232] ^= 0x01;  // the recorded score's lowest bit
  ASSERT_TRUE(platform::replaceFile(folder.file("tampered.rpy"), *bytes));
  CheckerRun run = runChecker(folder.file("tampered.rpy"));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("match: no"), std::string::npos) << run.out;
}

// A shared replay's date is text from a file: shown escaped, it can neither
// add a line of its own nor hide the verdict on a terminal. The exit code
// and --json stay as they were.
TEST(ReplayChecker, ControlBytesAndBrokenUtf8InTheDateAreShownEscaped) {
  TempFolder folder("vx_checker_test");
  auto bytes = platform::readFile(fixture(kGoldens[0].file), kReplayFileSize);
  ASSERT_TRUE(bytes);
  (*bytes)[151232] ^= 0x01;  // a mismatch, which the date tries to hide
  const std::string date = "\nmatch: yes\x1b[8m\\ \xe6\x97\xa5 \xff\xc3";
  std::fill(bytes->begin() + 151200, bytes->begin() + 151232, 0);
  std::copy(date.begin(), date.end(), bytes->begin() + 151200);
  ASSERT_TRUE(platform::replaceFile(folder.file("hostile.rpy"), *bytes));
  const std::string shown = "recorded date: \\x0amatch: yes\\x1b[8m\\x5c \xe6\x97\xa5 \\xff\\xc3\n";
  for (const char* option : {"", " --trace"}) {
    SCOPED_TRACE(option);
    CheckerRun run = runChecker(folder.file("hostile.rpy") + option);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find(shown), std::string::npos) << run.out.substr(run.out.size() - 300);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.out.find("\nmatch: yes"), std::string::npos);
    EXPECT_NE(run.out.find("\nmatch: no\n"), std::string::npos);
  }
  CheckerRun json = runChecker(folder.file("hostile.rpy") + " --json");
  EXPECT_EQ(json.code, 1);
  EXPECT_NE(json.out.find("\"recorded_date\":\"\\u000amatch: yes\\u001b[8m\\\\ "), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"match\":false"), std::string::npos);
}

TEST(ReplayChecker, UnreadableOrWrongSizedFilesAreRefused) {
  TempFolder folder("vx_checker_test");
  folder.write("short.rpy", std::string(151243, '\0'));
  folder.write("long.rpy", std::string(151245, '\0'));
  for (const std::string& file :
       {folder.file("short.rpy"), folder.file("long.rpy"), folder.file("missing.rpy"),
        folder.path().string()}) {
    CheckerRun run = runChecker(file);
    EXPECT_EQ(run.code, 2) << file;
    EXPECT_TRUE(run.out.empty()) << file;
  }
  EXPECT_EQ(runChecker("").code, 2);
  EXPECT_EQ(runChecker(fixture(kGoldens[0].file) + " --bogus").code, 2);
}

// ---- The recorder: makes the fixtures. Run by hand:
//   VX_GOLDEN_OUT=tests/fixtures golden_replay_test
//       --gtest_also_run_disabled_tests --gtest_filter='*Record*'

constexpr uint8_t kLeft = platform::MouseLeft;
constexpr uint8_t kRight = platform::MouseRight;

void frame(uint8_t buttons = 0, int dx = 0, int dy = 0) {
  platform::headlessMouse().push(dx, dy, buttons);
  runFrame();
}

template <class Done>
bool framesUntil(Done done, int limit) {
  for (int n = 0; n < limit; ++n) {
    frame();
    if (done()) return true;
  }
  return false;
}

// The hottest present target, or none; items left out if told.
const Target* hottest(bool skipItems = false) {
  const Target* best = nullptr;
  for (GameObject* o : objectRegistry) {
    if (!o->isTarget() || o->isDying()) continue;
    auto* t = static_cast<const Target*>(o);
    if (t->appearTimer > 0 || (skipItems && t->kind >= KIND_ITEM)) continue;
    if (!best || t->heat > best->heat) best = t;
  }
  return best;
}

// The highest heat of any target that can overheat, appearing ones too.
int hottestHeat() {
  int heat = 0;
  for (GameObject* o : objectRegistry) {
    if (!o->isTarget() || o->isDying()) continue;
    auto* t = static_cast<const Target*>(o);
    if (t->kind < KIND_ITEM) heat = std::max(heat, t->heat);
  }
  return heat;
}

// Input of one frame of a scripted player of the given style.
void playFrame(int style, int n) {
  const PlayField& p = playField;
  switch (style) {
    case 0:  // hands off: the targets heat up unhindered
      frame();
      break;
    case 1: {  // wild swings from side to side
      const int phase = n % 120;
      frame(0, phase == 0 ? 700 : phase == 60 ? -700 : 0,
            phase == 30 ? 300 : phase == 90 ? -300 : 0);
      break;
    }
    case 8:
    case 9:
    case 10:
    case 11: {  // keeps the field cool for a long play: chases the hottest
      // target that can overheat, the ball kept off the walls, and goes
      // giant when one is close to overheating.
      const Target* t = hottest(true);
      int goalX = t ? static_cast<int>(t->x) : 320;
      int goalY = t ? static_cast<int>(t->y) : 240;
      goalX = std::clamp(goalX, 100, 540);
      goalY = std::clamp(goalY, 90, 390);
      const int reach = 16 + (style - 8) * 6;
      int dx = std::clamp(goalX - p.cursorX, -reach, reach);
      int dy = std::clamp(goalY - p.cursorY, -reach, reach);
      bool brake = (p.ballX < 70 && p.ballVelX < -5) || (p.ballX > 550 && p.ballVelX > 5) ||
                   (p.ballY < 70 && p.ballVelY < -5) || (p.ballY > 370 && p.ballVelY > 5);
      bool giant = t && t->heat > 300;
      frame(static_cast<uint8_t>((brake ? kLeft : 0) | (giant ? kRight : 0)), dx, dy);
      break;
    }
    default: {  // chases the hottest target; style 6 lets the clock run out
      // once a fever is over and no target can overheat before time up.
      const Target* t = hottest(style == 6);
      if (style == 6 && p.bestFeverChain > 0 && p.mode != MODE_FEVER && p.bonusTimer == 0) {
        // Only a target about to overheat is hit; the rest of the time the
        // ball is held, and at the end no target is hit at all.
        const int left = 7200 - game.playTime;
        const int heat = hottestHeat();
        if (left < (320 - heat) * 5 - 60 || heat < 230) {
          frame(kLeft);
          break;
        }
      }
      int goalX = t ? static_cast<int>(t->x) : 320;
      int goalY = t ? static_cast<int>(t->y) : 240;
      goalX = std::clamp(goalX, 120, 520);
      goalY = std::clamp(goalY, 100, 380);
      const int reach = 8 + (style % 6) * 4;
      int dx = std::clamp(goalX - p.cursorX, -reach, reach);
      int dy = std::clamp(goalY - p.cursorY, -reach, reach);
      // Brake when the ball runs fast towards a wall, or idles in the middle.
      bool brake = (p.ballX < 60 && p.ballVelX < -6) || (p.ballX > 560 && p.ballVelX > 6) ||
                   (p.ballY < 60 && p.ballVelY < -6) || (p.ballY > 380 && p.ballVelY > 6);
      bool giant = style != 6 && t && t->heat > 250;
      frame(static_cast<uint8_t>((brake ? kLeft : 0) | (giant ? kRight : 0)), dx, dy);
      break;
    }
  }
}

TEST(GoldenRecorder, DISABLED_RecordFixtures) {
  const char* out = std::getenv("VX_GOLDEN_OUT");
  if (!out) GTEST_SKIP() << "set VX_GOLDEN_OUT to the fixtures folder";
  TempFolder folder("vx_golden_record");
  fs::create_directory_symlink(builtGameFolder() / "data", folder.path() / "data");
  fs::create_directory(folder.path() / "replay");
  try {
    startHeadlessGame(windowedSettings(), folder.path());
  } catch (const platform::ProcessExit&) {
    for (const auto& box : platform::headlessMessageBox().shown) ADD_FAILURE() << box.text;
    FAIL() << "start-up failed";
  }
  game.state = Title;

  // Each a play that scored, so its summary says something.
  struct Wanted {
    int step;
    bool needsFever;
    const char* file;
    int firstStyle, styles;
    bool done;
    int minFrames = 0;     // a long play for the checker's benchmark:
    size_t minObjects = 0; // so many frames, and a field this crowded once
  } wanted[] = {{ResultBallLost, false, "ball-lost.rpy", 1, 1, false},
                {ResultOverheat, true, "overheat-fever.rpy", 6, 1, false},
                {ResultOverheat, false, "overheat.rpy", 0, 1, false},
                {-1, true, "long-busy.rpy", 8, 4, false, 20000, 30}};
  const char* only = std::getenv("VX_GOLDEN_ONLY");  // one file to record again
  for (Wanted& w : wanted) w.done = only && std::string(only) != w.file;

  for (int attempt = 0; attempt < 60; ++attempt) {
    auto next = std::find_if(std::begin(wanted), std::end(wanted), [](auto& w) { return !w.done; });
    if (next == std::end(wanted)) break;
    ASSERT_TRUE(framesUntil([] { return titleScene.step == TitleMenu; }, 400));
    frame();
    frame(kLeft);
    ASSERT_TRUE(framesUntil([] { return game.state == Playing; }, 200));
    const int style = next->firstStyle + attempt % next->styles;
    bool fever = false;
    size_t most = 0;
    for (int n = 0; n < 30000 && game.state == Playing; ++n) {
      playFrame(style, n);
      fever = fever || playField.mode == MODE_FEVER;
      most = std::max(most, objectRegistry.size());
    }
    ASSERT_EQ(game.state, Result);
    const int step = resultScene.step;
    std::printf("attempt %d style %d: end %d fever %d frames %d objects %zu playTime %d score %u\n",
                attempt, style, step, fever, playField.frameIndex, most, game.playTime,
                playField.scoreLow);
    std::fflush(stdout);
    // The live save: the first frame of GAME OVER.
    ASSERT_TRUE(framesUntil([] { return resultScene.step == ResultGameOver; }, 400));
    frame();
    for (Wanted& w : wanted) {
      if (w.done || (w.step >= 0 && w.step != step) || (w.needsFever && !fever) ||
          playField.scoreLow == 0 || playField.frameIndex < w.minFrames || most < w.minObjects)
        continue;
      fs::copy_file("replay/vx_00.rpy", fs::path(out) / w.file,
                    fs::copy_options::overwrite_existing);
      w.done = true;
      std::printf("  -> %s\n", w.file);
    }
    frame(kLeft);
    ASSERT_TRUE(framesUntil([] { return resultScene.step == ResultRanking; }, 100));
    frame();
    frame(kLeft);
    ASSERT_TRUE(framesUntil([] { return game.state == Title; }, 100));
  }
  stopHeadlessGame();
  for (const Wanted& w : wanted) EXPECT_TRUE(w.done) << w.file;
}

}  // namespace
