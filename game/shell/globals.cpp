// The single instances of the game. Defined in one place so that their
// construction order is the documented one: music player, game core, object
// registry (destroyed in reverse order at exit).
#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/input/input.h"
#include "game/records/ranking_table.h"
#include "game/records/replay.h"
#include "game/scenes/result_scene.h"
#include "game/scenes/title_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"

MusicPlayer musicPlayer;
Game game;
ObjectRegistry objectRegistry;

PlayField playField;
RankingTable rankingTable;
TitleScene titleScene;
ResultScene resultScene;

FrameTimer* frameTimer = nullptr;
Graphics* graphics = nullptr;
Input* input = nullptr;
SoundSystem* soundSystem = nullptr;
void* ownerWindow = nullptr;

Texture* fontTexture = nullptr;
Texture* charaTexture = nullptr;
Texture* bombTexture = nullptr;
Texture* lightTexture = nullptr;
Texture* logoTexture = nullptr;
Texture* circleTexture = nullptr;

namespace {
// The recording block is cleared once, before start-up.
struct ClearReplayAtLoad {
  ClearReplayAtLoad() { Replay::clear(); }
} clearReplayAtLoad;
}  // namespace
