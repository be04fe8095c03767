// The background music over the MIDI library's six operations.
#pragma once
#include <cstdint>

class MusicPlayer {
 public:
  virtual ~MusicPlayer();
  int open(const char* file);
  int play();
  void stop();
  void close();

  int32_t isOpen = 0;
  uint8_t disabled = 0;
  uint32_t song = 0;
};

extern MusicPlayer musicPlayer;
