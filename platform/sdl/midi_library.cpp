#include "platform/midi_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "platform/sdl/audio_mixer.h"
#include "platform/sdl/sdl_services.h"

namespace platform {
namespace {

// General MIDI soundfont used unless the user names one in SDL_SOUNDFONTS.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class SdlMidiLibrary : public MidiLibrary {
 public:
  int open(int, int) override {
    if (open_) return 0;
    if (!acquireMixer()) return 1;
    open_ = true;
    const char* fonts = SDL_getenv("SDL_SOUNDFONTS");
    Mix_SetSoundFonts(fonts && *fonts ? fonts : kDefaultSoundFont);
    return 0;
  }

  int loadFile(uint32_t* song, const char* file) override {
    if (!open_ || !song || !file) return 1;
    Mix_Music* music = Mix_LoadMUS(file);
    if (!music) return 1;
    if (++next_ == 0) ++next_;
    songs_[next_] = music;
    *song = next_;
    return 0;
  }

  int play(uint32_t song, int) override {
    auto it = songs_.find(song);
    if (!open_ || it == songs_.end()) return 1;
    // The piece starts from its beginning and repeats until stopped.
    return Mix_PlayMusic(it->second, -1) == 0 ? 0 : 1;
  }

  void stop() override {
    if (open_) Mix_HaltMusic();
  }

  void free(uint32_t song) override {
    auto it = songs_.find(song);
    if (it == songs_.end()) return;
    Mix_FreeMusic(it->second);
    songs_.erase(it);
  }

  void close() override {
    if (!open_) return;
    Mix_HaltMusic();
    for (auto& entry : songs_) Mix_FreeMusic(entry.second);
    songs_.clear();
    open_ = false;
    releaseMixer();
  }

 private:
  bool open_ = false;
  uint32_t next_ = 0;
  std::map<uint32_t, Mix_Music*> songs_;
};

}  // namespace

MidiLibrary& sdlMidiLibrary() {
  static SdlMidiLibrary instance;
  return instance;
}

}  // namespace platform
