#include "game/audio/music_player.h"

#include "platform/midi_library.h"

// Closing is the game core's job at exit; by then the library may be gone.
MusicPlayer::~MusicPlayer() {}

int MusicPlayer::open(const char* file) {
  if (disabled) return 0;
  // Set first, so a close after a failed open still tidies the library.
  isOpen = 1;
  platform::MidiLibrary& library = platform::midiLibrary();
  if (library.open(10, -1) != 0) return 1;
  if (library.loadFile(&song, file) != 0) return 1;
  return 0;
}

int MusicPlayer::play() {
  if (disabled) return 0;
  return platform::midiLibrary().play(song, 1) != 0 ? 1 : 0;
}

void MusicPlayer::stop() {
  if (!disabled) platform::midiLibrary().stop();
}

void MusicPlayer::close() {
  if (isOpen == 0 || disabled) return;
  isOpen = 0;
  platform::MidiLibrary& library = platform::midiLibrary();
  library.stop();
  library.free(song);
  library.close();
}
