#include "game/audio/music_player.h"
MusicPlayer::~MusicPlayer() {}  // stub
int MusicPlayer::open(const char*) { return 0; }
int MusicPlayer::play() { return 0; }
void MusicPlayer::stop() {}
void MusicPlayer::close() {}
