#include "platform/midi_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/sdl/midi_synth.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_services.h"

namespace platform {
namespace {

// The longest music file read; a piece of several minutes takes a few KiB.
constexpr size_t kMaxMidiBytes = 4u << 20;

// A loaded piece: the library reads it from these bytes while it plays. The
// synthesizer reads its soundfont (the longest part of start-up) on a
// thread of its own, after the first frame is shown.
struct Song {
  std::vector<uint8_t> bytes;
  std::thread loader;
  Mix_Music* music = nullptr;

  Mix_Music* ready() {
    if (loader.joinable()) loader.join();
    return music;
  }
};

class SdlMidiLibrary : public MidiLibrary {
 public:
  ~SdlMidiLibrary() override {
    for (auto& entry : songs_) entry.second->ready();
  }

  int open(int, int) override {
    if (open_) return 0;
    if (!acquireMixer()) return 1;
    open_ = true;
    chooseMidiSynth();
    return 0;
  }

  // A file that cannot be read fails here; one that reads is parsed in the
  // background, and playing it waits for that, so the music starts when it
  // is asked to.
  int loadFile(uint32_t* song, const char* file) override {
    if (!open_ || !song || !file) return 1;
    // Read through the one checked way, so a folder, FIFO or device in its
    // place is refused like a missing file; the library parses memory only.
    auto bytes = platform::readFile(file, kMaxMidiBytes);
    if (!bytes || bytes->empty()) return 1;
    auto entry = std::make_unique<Song>();
    entry->bytes = std::move(*bytes);
    Song* s = entry.get();
    s->loader = std::thread([s] {
      waitFirstFramePresented(kFirstFrameWaitMs);
      limitSynthThreads();
      if (SDL_RWops* rw = SDL_RWFromConstMem(s->bytes.data(), static_cast<int>(s->bytes.size())))
        s->music = Mix_LoadMUS_RW(rw, 1);
    });
    if (++next_ == 0) ++next_;
    songs_[next_] = std::move(entry);
    *song = next_;
    return 0;
  }

  int play(uint32_t song, int) override {
    auto it = songs_.find(song);
    if (!open_ || it == songs_.end()) return 1;
    Mix_Music* music = it->second->ready();
    // The piece starts from its beginning and repeats until stopped.
    return music && Mix_PlayMusic(music, -1) == 0 ? 0 : 1;
  }

  void stop() override {
    if (open_) Mix_HaltMusic();
  }

  void free(uint32_t song) override {
    auto it = songs_.find(song);
    if (it == songs_.end()) return;
    if (Mix_Music* music = it->second->ready()) Mix_FreeMusic(music);
    songs_.erase(it);
  }

  void close() override {
    if (!open_) return;
    Mix_HaltMusic();
    for (auto& entry : songs_)
      if (Mix_Music* music = entry.second->ready()) Mix_FreeMusic(music);
    songs_.clear();
    open_ = false;
    releaseMixer();
  }

 private:
  // Without a window that shows frames (sound tests) the load starts soon anyway.
  static constexpr int kFirstFrameWaitMs = 400;
  bool open_ = false;
  uint32_t next_ = 0;
  std::map<uint32_t, std::unique_ptr<Song>> songs_;
};

}  // namespace

MidiLibrary& sdlMidiLibrary() {
  static SdlMidiLibrary instance;
  return instance;
}

}  // namespace platform
