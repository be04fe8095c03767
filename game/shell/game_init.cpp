#include <cstdlib>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/records/ranking_table.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/startup.h"
#include "platform/message_box.h"
#include "platform/platform.h"


// The game's ranking record (defined with the other single instances).
extern RankingTable rankingTable;
namespace {
// Preloaded in this order; a sound's file name is its identity.
constexpr const char* kSounds[] = {
    "data/arrow01.wav",  "data/bom15.wav",    "data/bom18.wav",   "data/bom19_b.wav",
    "data/buble02.wav",  "data/crash08.wav",  "data/cursor27.wav", "data/cursor28.wav",
    "data/fall05.wav",   "data/freeze09.wav", "data/gun17.wav",   "data/open39.wav",
    "data/pyoro34.wav",  "data/shoot14.wav",  "data/warp00.wav",  "data/bell02.wav",
    "data/cursor34.wav",
};

[[noreturn]] void failStartup(const char* text, const char* caption) {
  platform::messageBox().show(text, caption, platform::BoxButtons::Ok, ownerWindow);
  platform::exitProcess(-1);
}

}  // namespace

void loadTextureSheets() {
  try {
    // Each slot is set at once, so what loaded before a failure stays loaded.
    fontTexture = new Texture("data/font.dds", FILTER_POINT);
    charaTexture = new Texture("data/chara.dds", FILTER_POINT);
    bombTexture = new Texture("data/bomb.dds", FILTER_NONE);
    lightTexture = new Texture("data/light.dds", FILTER_LINEAR);
    logoTexture = new Texture("data/logo.bmp", FILTER_NONE);
    circleTexture = new Texture("data/circle.dds", FILTER_POINT);
  } catch (const TextureLoadError&) {
    failStartup("テクスチャ作成失敗ヾ( ﾟдﾟ)ﾉ''\nもしかしたら画像ファイルが壊れてるか足りない？",
                "超警告");
  }
}

namespace {

void loadSounds() {
  for (const char* file : kSounds) {
    if (soundSystem->load(file) != 0) failStartup("読み込みエラー", "エラー");
  }
}
}  // namespace

void Game::init() {
  loadTextureSheets();
  loadSounds();

  // Opened but not started: the title starts it when a play begins.
  musicPlayer.stop();
  musicPlayer.close();
  musicPlayer.open("data/Stage1.mid");

  frameTimer->restartPacing(60);
  graphics->setFog(true, 20.0f, 500.0f, 0xFF00FFFF);
  const float eye[3] = {30.0f, 150.0f, -150.0f};
  const float at[3] = {0.0f, 0.0f, 0.0f};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  graphics->setCamera(eye, at, up, 100, 1000);
  frameTimer->setSeed(std::rand() % 32767);
  rankingTable.load();

  // One set-up prepares the field; the logo then starts under its fade in.
  startNewPlay();
  state = Logo;
}
