// The MIDI music library's six operations.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class MidiLibrary {
 public:
  virtual ~MidiLibrary() = default;
  // 0 when the library is ready to load and play.
  virtual int open(int voices, int mode) = 0;
  // 0 when the file is loaded; its handle is stored in *song.
  virtual int loadFile(uint32_t* song, const char* file) = 0;
  // 0 when playing has started; the piece repeats at its end.
  virtual int play(uint32_t song, int mode) = 0;
  // These three accept any state, also after a failed open or load.
  virtual void stop() = 0;
  virtual void free(uint32_t song) = 0;
  virtual void close() = 0;
};

MidiLibrary& midiLibrary();

}  // namespace platform
