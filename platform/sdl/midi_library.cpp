#include "platform/midi_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <vector>

#include "platform/files.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/sdl/midi_synth.h"
#include "platform/sdl/sdl_services.h"

namespace platform {
namespace {

// The longest music file read; a piece of several minutes takes a few KiB.
constexpr size_t kMaxMidiBytes = 4u << 20;

// A loaded piece: the library reads it from these bytes while it plays.
struct Song {
  std::vector<uint8_t> bytes;
  Mix_Music* music = nullptr;
};

class SdlMidiLibrary : public MidiLibrary {
 public:
  int open(int, int) override {
    if (open_) return 0;
    if (!acquireMixer()) return 1;
    open_ = true;
    chooseMidiSynth();
    return 0;
  }

  int loadFile(uint32_t* song, const char* file) override {
    if (!open_ || !song || !file) return 1;
    // Read through the one checked way, so a folder, FIFO or device in its
    // place is refused like a missing file; the library parses memory only.
    auto bytes = platform::readFile(file, kMaxMidiBytes);
    if (!bytes || bytes->empty()) return 1;
    Song loaded{std::move(*bytes), nullptr};
    SDL_RWops* rw = SDL_RWFromConstMem(loaded.bytes.data(), static_cast<int>(loaded.bytes.size()));
    if (!rw) return 1;
    loaded.music = Mix_LoadMUS_RW(rw, 1);
    if (!loaded.music) return 1;
    if (++next_ == 0) ++next_;
    songs_[next_] = std::move(loaded);
    *song = next_;
    return 0;
  }

  int play(uint32_t song, int) override {
    auto it = songs_.find(song);
    if (!open_ || it == songs_.end()) return 1;
    // The piece starts from its beginning and repeats until stopped.
    return Mix_PlayMusic(it->second.music, -1) == 0 ? 0 : 1;
  }

  void stop() override {
    if (open_) Mix_HaltMusic();
  }

  void free(uint32_t song) override {
    auto it = songs_.find(song);
    if (it == songs_.end()) return;
    Mix_FreeMusic(it->second.music);
    songs_.erase(it);
  }

  void close() override {
    if (!open_) return;
    Mix_HaltMusic();
    for (auto& entry : songs_) Mix_FreeMusic(entry.second.music);
    songs_.clear();
    open_ = false;
    releaseMixer();
  }

 private:
  bool open_ = false;
  uint32_t next_ = 0;
  std::map<uint32_t, Song> songs_;
};

}  // namespace

MidiLibrary& sdlMidiLibrary() {
  static SdlMidiLibrary instance;
  return instance;
}

}  // namespace platform
