// The recording MIDI library of the tests and the replay checker.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi_library.h"

namespace platform {

// Records every call as text ("open 10 -1", "load data/Stage1.mid",
// "play 1 1", "stop", "free 1", "close"); results are set by the test.
class HeadlessMidiLibrary : public MidiLibrary {
 public:
  int open(int voices, int mode) override;
  int loadFile(uint32_t* song, const char* file) override;
  int play(uint32_t song, int mode) override;
  void stop() override;
  void free(uint32_t song) override;
  void close() override;
  std::vector<std::string> calls;
  int openResult = 0, loadResult = 0, playResult = 0;
  uint32_t nextSong = 1;
};

HeadlessMidiLibrary& headlessMidiLibrary();

}  // namespace platform
