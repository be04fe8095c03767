#include "platform/midi_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/midi_file.h"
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
    ReadFailure failure = ReadFailure::None;
    auto bytes = platform::readFile(file, kMaxMidiBytes, &failure);
    if (!bytes) return refuse(file, readFailureText(failure));
    // The synthesizer is only ever given a file that holds up: a damaged one
    // can stall it for good on the audio thread.
    const MidiFileCheck check = checkMidiFile(bytes->data(), bytes->size());
    if (!check.ok()) return refuse(file, check.problem);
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

  // No music from this file: one line on stderr says why (once for each
  // file and reason, however often the game asks for the piece again).
  int refuse(const char* file, const std::string& why) {
    if (refused_.size() < kMaxRefusalsTold && refused_.emplace(file, why).second) {
      std::fprintf(stderr, "vx: %s: no music: %s\n", file, why.c_str());
      std::fflush(stderr);
    }
    return 1;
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
  static constexpr size_t kMaxRefusalsTold = 16;
  bool open_ = false;
  uint32_t next_ = 0;
  std::set<std::pair<std::string, std::string>> refused_;
  std::map<uint32_t, std::unique_ptr<Song>> songs_;
};

}  // namespace

MidiLibrary& sdlMidiLibrary() {
  static SdlMidiLibrary instance;
  return instance;
}

}  // namespace platform
