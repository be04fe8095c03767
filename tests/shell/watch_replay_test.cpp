// Watching a replay file named on the command line or dropped on the
// window, run through runGame with the headless platform: the file's play
// runs from its own recording and the title follows; a file that is not a
// replay gets its box and the title goes on; the arguments the game does
// not take end it before anything starts.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/gameplay/play_field.h"
#include "game/records/replay.h"
#include "game/scenes/result_scene.h"
#include "game/scenes/title_scene.h"
#include "game/shell/command_line.h"
#include "game/shell/game.h"
#include "game/shell/startup.h"
#include "headless_game.h"
#include "platform/files.h"
#include "platform/headless/backend.h"
#include "platform/headless/keyboard.h"
#include "platform/headless/message_box.h"
#include "platform/headless/mouse.h"
#include "platform/headless/shell.h"
#include "platform/headless/window.h"
#include "shell/temp_folder.h"

namespace fs = std::filesystem;
using platform::Key;

namespace {

struct ArgumentCase {
  std::vector<std::string> arguments;
  std::string replayFile;
  std::string refusal;
};

TEST(CommandLine, TakesOneReplayFileAndNothingElse) {
  const ArgumentCase cases[] = {
      {{}, "", ""},
      {{"play.rpy"}, "play.rpy", ""},
      {{"/home/p/リプレイ/vx 01.rpy"}, "/home/p/リプレイ/vx 01.rpy", ""},
      {{"--", "-odd.rpy"}, "-odd.rpy", ""},
      {{"--"}, "", ""},
      {{"a.rpy", "b.rpy"}, "", "one replay file at most, 2 given"},
      {{"--", "a.rpy", "b.rpy"}, "", "one replay file at most, 2 given"},
      {{"--fullscreen"}, "", "unknown option --fullscreen"},
      {{"a.rpy", "-x"}, "", "unknown option -x"},
      {{"-"}, "", "unknown option -"},
      {{"-\x1b[2J"}, "", "unknown option -\\u{1b}[2J"},
      {{""}, "", "an empty file name"},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.replayFile, c.replayFile);
    EXPECT_EQ(line.refusal, c.refusal);
  }
}

fs::path fixture(const std::string& name) {
  const char* dir = std::getenv("VX_SOURCE_DIR");
  return (dir ? fs::path(dir) : fs::current_path()) / "tests" / "fixtures" / name;
}

// The shortest golden play: what the checker says of it.
constexpr const char* kShortPlay = "ball-lost.rpy";
constexpr int kShortPlayFrames = 287;
constexpr uint32_t kShortPlayScore = 210;

// What the frames showed, seen at the start of each frame (the Escape
// query), so the observer needs no captures.
struct Seen {
  std::vector<uint8_t> expected;  // the file the play should run from
  bool replayed = false;          // a replayed play ran
  bool blockWasTheFile = false;   // its recording was the file's, byte for byte
  int endFrames = -1;             // its frames when its result began
  int endStep = -1;
  uint32_t endScore = 0;
  int menuAfterPlay = 0;          // frames of the title menu after the play
  int menuFrames = 0;             // frames of the title menu in all
  size_t boxes = 0;
  std::vector<int> boxStates;     // the scene each box was shown in
  int frames = 0;
  // Called at each frame of the title menu after the play (or, without a
  // play, at each one) with its count; returns true to end the run.
  bool (*atMenu)(int menuFrame) = nullptr;
  // Called at each frame, before the rest.
  void (*eachFrame)() = nullptr;
};
Seen seen;

void observeFrame(Key key, int) {
  if (key != Key::Escape) return;
  ++seen.frames;
  if (seen.eachFrame) seen.eachFrame();
  const auto& shown = platform::headlessMessageBox().shown;
  while (seen.boxes < shown.size()) {
    seen.boxStates.push_back(game.state);
    ++seen.boxes;
  }
  if (game.state == Playing && playField.replaying && !seen.replayed) {
    seen.replayed = true;
    seen.blockWasTheFile = Replay::toBytes(playField.replay) == seen.expected;
  }
  if (game.state == Result && seen.replayed && seen.endFrames < 0) {
    seen.endFrames = playField.frameIndex;
    seen.endStep = resultScene.step;
    seen.endScore = playField.scoreLow;
  }
  bool end = seen.frames > 6000;
  if (game.state == Title && titleScene.step == TitleMenu) {
    ++seen.menuFrames;
    if (seen.endFrames >= 0) ++seen.menuAfterPlay;
    // Counted from the play's end when there was one.
    const int menuFrame = seen.replayed ? seen.menuAfterPlay : seen.menuFrames;
    const bool playDone = seen.endFrames >= 0 || !seen.replayed;
    if (playDone && seen.atMenu && seen.atMenu(menuFrame)) end = true;
  }
  if (end) platform::headlessKeyboard().tap(Key::Escape);
}

// On Windows a game opened with a file runs in its own folder, here the test
// program's, which holds no game data: tests/windows/game_e2e.sh opens a
// file with vx.exe instead.
#ifdef _WIN32
#define SKIP_WHERE_A_FILE_MOVES_THE_GAME_FOLDER() \
  GTEST_SKIP() << "a game opened with a file runs in the program's folder"
#else
#define SKIP_WHERE_A_FILE_MOVES_THE_GAME_FOLDER() (void)0
#endif

// Ends the run after the title menu has shown for a second.
bool aSecondOfMenu(int menuFrame) { return menuFrame > 60; }

class WatchReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::useHeadless();
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    const fs::path data = builtGameFolder() / "data";
    if (!fs::exists(data)) GTEST_SKIP() << "no built game data in " << data;
    fs::copy(data, folder.path() / "data", fs::copy_options::recursive);
    fs::current_path(folder.path());
    folder.write("config.ini", "[CONFIG]\nNAME=Tester\nFullScreen=0\n");
    fs::create_directory(folder.path() / "shared");
    fs::copy_file(fixture(kShortPlay), folder.path() / "shared" / kShortPlay);
    seen = Seen{};
    seen.expected = *platform::readFile(fixture(kShortPlay).string(), kReplayFileSize);
    seen.atMenu = aSecondOfMenu;
    platform::headlessKeyboard().onQuery = observeFrame;
  }

  int run(const std::vector<std::string>& arguments) {
    try {
      return runGame(arguments);
    } catch (const platform::ProcessExit& e) {
      return e.code;
    }
  }

  // The file's play ran from its recording to the checker's end, and the
  // title menu followed.
  void expectThePlayThenTheTitle(int menuFrames = 60) {
    EXPECT_TRUE(seen.replayed);
    EXPECT_TRUE(seen.blockWasTheFile);
    EXPECT_EQ(seen.endFrames, kShortPlayFrames);
    EXPECT_EQ(seen.endStep, ResultBallLost);
    EXPECT_EQ(seen.endScore, kShortPlayScore);
    EXPECT_GT(seen.menuAfterPlay, menuFrames);
  }

  const std::vector<platform::HeadlessMessageBox::Shown>& boxes() {
    return platform::headlessMessageBox().shown;
  }

  TempFolder folder{"vx_watch_test"};
};

TEST_F(WatchReplay, AFileOnTheCommandLinePlaysThenTheTitle) {
  SKIP_WHERE_A_FILE_MOVES_THE_GAME_FOLDER();
  // Relative to the folder the game was started in.
  EXPECT_EQ(run({"shared/ball-lost.rpy"}), 0);
  expectThePlayThenTheTitle();
  EXPECT_TRUE(boxes().empty());
  // Watching records nothing.
  EXPECT_FALSE(fs::exists(folder.path() / "replay" / "vx_00.rpy"));
  EXPECT_FALSE(fs::exists(folder.path() / "ranking.dat"));
}

TEST_F(WatchReplay, AFileDroppedOnTheWindowPlaysThenTheTitle) {
  auto& window = platform::headlessWindow();
  window.events = {platform::WindowEvent::FileDropped};
  window.droppedFiles = {(folder.path() / "shared" / kShortPlay).string()};
  EXPECT_EQ(run({}), 0);
  expectThePlayThenTheTitle();
  EXPECT_TRUE(boxes().empty());
}

// A file that is not a replay, named relatively: its box shows where the
// game looked for it.
struct BadFile {
  const char* name;
  const char* argument;
  const char* problem;
};

class BadReplayFile : public WatchReplay, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadReplayFile, GetsItsBoxAndTheTitleGoesOn) {
  SKIP_WHERE_A_FILE_MOVES_THE_GAME_FOLDER();
  const BadFile& c = GetParam();
  folder.write("short.rpy", std::string(kReplayFileSize - 1, '\0'));
  folder.write("long.rpy", std::string(kReplayFileSize + 1, '\0'));
  folder.write("empty.rpy", "");
  fs::create_directory(folder.path() / "folder.rpy");
#ifndef _WIN32
  // Hostile files a shared link may lead to: none may block the title or
  // fill memory.
  ASSERT_EQ(mkfifo((folder.path() / "fifo.rpy").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder.path() / "zero.rpy");
  fs::create_symlink("loop.rpy", folder.path() / "loop.rpy");
  fs::create_symlink("gone.rpy", folder.path() / "dangling.rpy");
  folder.write("locked.rpy", std::string(kReplayFileSize, '\0'));
  fs::permissions(folder.path() / "locked.rpy", fs::perms::none);
  if (std::string(c.name) == "unreadable" && geteuid() == 0)
    GTEST_SKIP() << "root reads a file without permissions";
#endif
  std::ofstream(folder.path() / "huge.rpy").close();
  fs::resize_file(folder.path() / "huge.rpy", 100u << 20);
  EXPECT_EQ(run({c.argument}), 0);
  const std::string shownPath = (fs::current_path() / c.argument).string();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].caption, "警告");
  EXPECT_EQ(boxes()[0].text,
            "読めるリプレイではありません(´・ω・`)\n" + shownPath + "\n" + c.problem);
  EXPECT_TRUE(boxes()[0].hadOwner);
  EXPECT_EQ(seen.boxStates, std::vector<int>{Title});
  // No play: the menu went on after the box.
  EXPECT_FALSE(seen.replayed);
  EXPECT_GT(seen.menuFrames, 60);
}

const BadFile kBadFiles[] = {
    {"short", "short.rpy", "リプレイは 151244 バイトですが、このファイルは 151243 バイトです"},
    {"long", "long.rpy", "リプレイは 151244 バイトですが、このファイルはそれより大きいです"},
    {"empty", "empty.rpy", "リプレイは 151244 バイトですが、このファイルは 0 バイトです"},
    {"missing", "missing.rpy", "ファイルが見つかりません"},
    {"folder", "folder.rpy", "普通のファイルではありません"},
    {"huge", "huge.rpy", "リプレイは 151244 バイトですが、このファイルはそれより大きいです"},
#ifndef _WIN32
    {"fifo", "fifo.rpy", "普通のファイルではありません"},
    {"device", "zero.rpy", "普通のファイルではありません"},
    {"link_loop", "loop.rpy", "ファイルを読めません"},
    {"dangling_link", "dangling.rpy", "ファイルが見つかりません"},
    {"unreadable", "locked.rpy", "ファイルを読めません"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, BadReplayFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The name's override is written out, so the box reads in the order its
// bytes are and cannot pass one file off as another.
TEST_F(WatchReplay, ANameThatSteersTextIsShownEscapedInTheBox) {
  SKIP_WHERE_A_FILE_MOVES_THE_GAME_FOLDER();
  EXPECT_EQ(run({"shared/a\xe2\x80\xae" "ypr.rpy"}), 0);
  ASSERT_EQ(boxes().size(), 1u);
  const std::string shown = (fs::path("shared") / "a").string() + "\\u{202e}ypr.rpy\n";
  EXPECT_NE(boxes()[0].text.find(shown), std::string::npos)
      << boxes()[0].text;
  EXPECT_EQ(boxes()[0].text.find("\xe2\x80\xae"), std::string::npos);
}

// A file dropped while a play runs waits for the next title.
void dropADamagedFileDuringThePlay() {
  static bool dropped = false;
  if (dropped || game.state != Playing || !seen.replayed) return;
  dropped = true;
  platform::headlessWindow().events.push_back(platform::WindowEvent::FileDropped);
  platform::headlessWindow().droppedFiles.push_back((fs::current_path() / "damaged.rpy").string());
}

TEST_F(WatchReplay, ADropDuringAPlayIsTakenAtTheNextTitle) {
  SKIP_WHERE_A_FILE_MOVES_THE_GAME_FOLDER();
  folder.write("damaged.rpy", "not a replay");
  seen.eachFrame = dropADamagedFileDuringThePlay;
  EXPECT_EQ(run({(folder.path() / "shared" / kShortPlay).string()}), 0);
  expectThePlayThenTheTitle();
  EXPECT_FALSE(platform::headlessWindow().lastDrop.empty());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("damaged.rpy"), std::string::npos);
  EXPECT_EQ(seen.boxStates, std::vector<int>{Title});
}

// Without a registered name a replay is still watched; the first play of
// the player's own then asks for the name as a start without one does.
bool clickAtTheMenu(int menuFrame) {
  if (menuFrame == 10) {
    platform::headlessMouse().push(0, 0, 0);
    for (int i = 0; i < 5; ++i) platform::headlessMouse().push(0, 0, platform::MouseLeft);
  }
  return menuFrame > 200;
}

TEST_F(WatchReplay, WatchingNeedsNoNameButAPlayDoes) {
  SKIP_WHERE_A_FILE_MOVES_THE_GAME_FOLDER();
  folder.write("config.ini", "[CONFIG]\nFullScreen=0\n");
  seen.atMenu = clickAtTheMenu;
  EXPECT_EQ(run({"shared/ball-lost.rpy"}), -1);
  expectThePlayThenTheTitle(10);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("名前を登録してください"), std::string::npos);
  // Asked at the title: the box ends the run before another frame.
  EXPECT_EQ(game.state, Title);
  ASSERT_EQ(platform::headlessShell().startedPrograms.size(), 1u);
}

TEST_F(WatchReplay, ArgumentsTheGameDoesNotTakeEndItBeforeItStarts) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"a.rpy", "b.rpy"}, std::vector<std::string>{"--window"}}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(arguments), -1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("vx: "), std::string::npos) << said;
    EXPECT_NE(said.find(kCommandLineUsage), std::string::npos) << said;
  }
  EXPECT_FALSE(platform::headlessWindow().created);
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(fs::exists(folder.path() / "replay"));
}

}  // namespace
