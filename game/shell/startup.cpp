#include "game/shell/startup.h"

#include <cstdio>
#include <string>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/input/input.h"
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
constexpr const char* kWindowTitle = "Tomvela";
constexpr const char* kInstanceName = "1袋にビタミンC3000mg配合！";

[[noreturn]] void failStartup(const char* text, const char* caption, void* owner) {
  platform::messageBox().show(text, caption, platform::BoxButtons::Ok, owner);
  quitRequested = 1;
  platform::exitProcess(-1);
}

// No name registered: ask for one and start the tool instead of the game.
[[noreturn]] void runRegistration(const std::string& folder) {
  char caption[64];
  std::snprintf(caption, sizeof caption, "古く青い箱 %4d 個獲得",
                static_cast<int>(platform::clock().milliseconds() % 10000));
  platform::messageBox().show(
      "付属のpelmoraで、名前を登録してください。\nリプレイデータを公開する際に必要です。",
      caption, platform::BoxButtons::Ok, nullptr);
  platform::shell().startCompanion(folder, "pelmora");
  platform::exitProcess(-1);
}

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

void handleWindowEvent(int event) {
  switch (static_cast<platform::WindowEvent>(event)) {
    case platform::WindowEvent::Destroy: quitRequested = 1; break;
    case platform::WindowEvent::Activate:
      if (input) input->windowActive = 1;
      break;
    case platform::WindowEvent::Deactivate:
      if (input) input->windowActive = 0;
      break;
    default: break;
  }
}

int runGame() {
  const std::string folder = platform::workingDirectory();
  Config config = readConfig(platform::joinPath(folder, "config.ini"));
  useDefaultSizeWhenOutOfRange(config);
  game.showFps = config.fps;

  if (isDefaultName(config.name)) runRegistration(folder);

  ServiceOptions options;
  options.display = displaySettingsFrom(config);
  options.instanceName = kInstanceName;
  options.makeReplayFolder = true;
  const ServicesStarted started = startServices(options);
  platform::Window& window = platform::window();
  void* handle = window.handle();
  switch (started.failed) {
    case ServiceStep::Instance: failStartup("二重起動無理[ﾟдﾟ]<箱をｱｲｼﾃ!!", kWindowTitle, nullptr);
    case ServiceStep::Display: {
      StartupMessage m = graphicsFailureMessage(started.displayCode);
      // The display may say more than its code: which size it has no mode of.
      std::string text = m.text;
      if (const std::string& reason = platform::displayFailureReason(); !reason.empty())
        text += "\n" + reason;
      failStartup(text.c_str(), m.caption, handle);
    }
    case ServiceStep::Input: failStartup("入力関連の不明なエラー", "警告", handle);
    case ServiceStep::Sound: failStartup("DirectSound関連の不明なエラー", "警告", handle);
    case ServiceStep::Folder:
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
