#include "game/shell/startup.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/input/input.h"
#include "game/records/visible_text.h"
#include "game/scenes/title_scene.h"
#include "game/shell/command_line.h"
#include "game/records/replay.h"
#include "game/shell/config.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/services.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/render_device.h"
#include "platform/shell.h"
#include "platform/window.h"

int quitRequested = 0;

namespace {
std::string gameFolder;
bool startedWithoutName = false;

constexpr const char* kWindowTitle = "Tomvela";
constexpr const char* kInstanceName = "1袋にビタミンC3000mg配合！";

// The box, and before it one plain line on stderr saying what failed: the
// box's words are the game's own, and a terminal or a log is read by people
// the box does not speak to. The services that failed have said why just
// before, where they could tell.
[[noreturn]] void failStartup(const char* text, const char* caption, void* owner,
                              const std::string& plain) {
  std::fprintf(stderr, "vx: the game cannot start: %s\n", plain.c_str());
  std::fflush(stderr);
  platform::messageBox().show(text, caption, platform::BoxButtons::Ok, owner);
  quitRequested = 1;
  platform::exitProcess(-1);
}

}  // namespace

bool nameMissing() { return startedWithoutName; }

[[noreturn]] void runRegistration() {
  char caption[64];
  std::snprintf(caption, sizeof caption, "古く青い箱 %4d 個獲得",
                static_cast<int>(platform::clock().milliseconds() % 10000));
  platform::messageBox().show(
      "付属のpelmoraで、名前を登録してください。\nリプレイデータを公開する際に必要です。",
      caption, platform::BoxButtons::Ok, nullptr);
  platform::shell().startCompanion(gameFolder, "pelmora");
  platform::exitProcess(-1);
}

namespace {

DisplaySettings displaySettingsFrom(const Config& c) {
  DisplaySettings s;
  s.fullScreen = c.fullScreen;
  s.width = c.width;
  s.height = c.height;
  s.bit32 = c.bit;
  s.savedRefreshRate = 0;  // Graphics::init fills it
  s.vsyncWait = c.vsyncWait;
  s.drawEveryOtherFrame = c.drawLevel;
  s.hardTl = c.hardTl;
  s.fog = c.fog;
  s.useD3dxSprite = c.d3dxSprite;
  s.noBackDraw = c.noBackDraw;
  return s;
}
}  // namespace

StartupMessage graphicsFailureMessage(int code) {
  switch (code) {
    case 1: return {"DirectGraphicsの初期化に失敗ｏ(≧▽≦)Ｏ!!", "警告"};
    case 2: return {"[ﾟдﾟ]<デバイスの初期化に失敗", "[ﾟдﾟ]＜"};
    case 3: return {"DirectSpriteの初期化に失敗(*ﾟДﾟ)∂", "警告"};
    case 4: return {"リフレッシュレート変更に失敗しました(´Д｀)", "警告"};
    default: return {"DirectGraphics関連の不明なエラー（・∀・）", "警告"};
  }
}

std::string displayFailureInPlainWords(int code) {
  switch (code) {
    case 1: return "the game window could not be opened";
    case 2: return "the display could not draw the game";
    case 3: return "the configured renderer (HARD_TL) is not one the game has";
    case 4: return "the display has no 60 Hz mode of the configured size";
    default: return "the display failed";
  }
}

void handleWindowEvent(int event) {
  switch (static_cast<platform::WindowEvent>(event)) {
    case platform::WindowEvent::Destroy: quitRequested = 1; break;
    case platform::WindowEvent::Activate:
      if (input) input->windowActive = 1;
      break;
    case platform::WindowEvent::Deactivate:
      if (input) input->windowActive = 0;
      break;
    case platform::WindowEvent::FileDropped:
      requestReplayWatch(platform::absolutePath(platform::window().droppedFile()));
      break;
    default: break;
  }
}

int runGame(const std::vector<std::string>& arguments) {
  const CommandLine command = parseCommandLine(arguments);
  if (!command.refusal.empty()) {
    std::cerr << "vx: " << command.refusal << "\n" << kCommandLineUsage << "\n";
    platform::exitProcess(-1);
  }
  // Named now, before anything may change the working folder.
  if (!command.replayFile.empty()) requestReplayWatch(platform::absolutePath(command.replayFile));

  // A file opened with the game on Windows starts it outside its folder.
  gameFolder = command.replayFile.empty() ? platform::workingDirectory()
                                          : platform::folderForOpenedFile();
  Config config = readConfig(platform::joinPath(gameFolder, "config.ini"));
  useDefaultSizeWhenOutOfRange(config);
  game.showFps = config.fps;

  startedWithoutName = isDefaultName(config.name);
  if (startedWithoutName && command.replayFile.empty()) runRegistration();

  ServiceOptions options;
  options.display = displaySettingsFrom(config);
  options.instanceName = kInstanceName;
  if (!command.replayFile.empty()) options.folder = gameFolder;
  options.makeReplayFolder = true;
  const ServicesStarted started = startServices(options);
  platform::Window& window = platform::window();
  void* handle = window.handle();
  switch (started.failed) {
    case ServiceStep::Instance:
      failStartup("二重起動無理[ﾟдﾟ]<箱をｱｲｼﾃ!!", kWindowTitle, nullptr,
                  "another Tomvela is already running for this user");
    case ServiceStep::Display: {
      StartupMessage m = graphicsFailureMessage(started.displayCode);
      // The display may say more than its code: which size it has no mode of.
      std::string text = m.text;
      std::string plain = displayFailureInPlainWords(started.displayCode);
      if (const std::string& reason = platform::displayFailureReason(); !reason.empty()) {
        text += "\n" + reason;
        plain += " (" + reason + ")";
      }
      failStartup(text.c_str(), m.caption, handle, plain);
    }
    case ServiceStep::Input:
      failStartup("入力関連の不明なエラー", "警告", handle, "the mouse could not be taken for the game");
    case ServiceStep::Sound:
      failStartup("DirectSound関連の不明なエラー", "警告", handle, "no audio device could be opened");
    case ServiceStep::Folder: {
      const std::string text = "ゲームのフォルダに入れません(´・ω・`)\n" + visibleName(gameFolder);
      failStartup(text.c_str(), "警告", nullptr,
                  "the game's folder could not be entered: " + visibleName(gameFolder));
    }
    case ServiceStep::None: break;
  }

  // The best play's replay against rank 1 of the ranking just loaded: a
  // save cut off before its last write is completed here. (The game only:
  // the replay checker starts the same services and writes nothing.)
  checkBestPlay();

  // Only the value 1 switches sound and music on.
  soundSystem->muted = config.sound != 1 ? 1 : 0;
  musicPlayer.disabled = config.bgm != 1 ? 1 : 0;

  if (config.fullScreen != 0) window.showCursor(false);
  // No input-method window may open over the game.
  window.stopTextInput();

  // The logo's first frame is shown as soon as it is drawn, the loading
  // done; the frames after it keep the 1/60 s steps from there.
  frameTimer->startPacingNow();

  // One pending event per turn; a frame whenever none is waiting.
  while (quitRequested == 0) {
    platform::WindowEvent event = window.poll();
    if (event != platform::WindowEvent::None) {
      handleWindowEvent(static_cast<int>(event));
    } else if (game.frame() != 0) {
      quitRequested = 1;
    }
  }

  if (config.fullScreen != 0) window.showCursor(true);

  shutdownServices();
  return 0;
}
