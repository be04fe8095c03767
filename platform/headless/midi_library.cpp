/*
 * Turns calls on the MIDI library into lines of text in one shared list, and answers them with
 * results set beforehand; no music is played.
 */
#include "platform/headless/midi_library.h"

namespace platform {

int HeadlessMidiLibrary::open(int voices, int mode) {
  calls.push_back("open " + std::to_string(voices) + " " + std::to_string(mode));
  return openResult;
}

int HeadlessMidiLibrary::loadFile(uint32_t* song, const char* file) {
  calls.push_back(std::string("load ") + (file ? file : ""));
  // The failed load is already recorded, but *song stays untouched and no number is used up: after
  // one failure the first good load still gets 1.
  if (loadResult != 0) return loadResult;
  *song = nextSong++;
  return 0;
}

int HeadlessMidiLibrary::play(uint32_t song, int mode) {
  calls.push_back("play " + std::to_string(song) + " " + std::to_string(mode));
  return playResult;
}

void HeadlessMidiLibrary::stop() { calls.push_back("stop"); }

void HeadlessMidiLibrary::free(uint32_t song) { calls.push_back("free " + std::to_string(song)); }

void HeadlessMidiLibrary::close() { calls.push_back("close"); }

HeadlessMidiLibrary& headlessMidiLibrary() {
  static HeadlessMidiLibrary m;
  return m;
}

}  // namespace platform
