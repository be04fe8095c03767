// MIDI on Linux: FluidSynth with a General MIDI soundfont.
#include "platform/sdl/midi_synth.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace platform {
namespace {

// Used unless the user names soundfonts in SDL_SOUNDFONTS.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// FluidSynth's own log hook, as its library exports it: one function per
// level, 0 (panic) to 4 (debug).
using SynthLogFunction = void (*)(int level, const char* message, void* data);
using SetSynthLog = SynthLogFunction (*)(int level, SynthLogFunction function, void* data);
constexpr int kSynthLogLevels = 5;
constexpr int kSynthDebugLevel = 4;

// The most distinct synthesizer messages shown in one run; a synthesizer
// that keeps finding new things to say cannot fill the terminal or a log.
constexpr size_t kMaxSynthMessages = 32;

std::mutex synthLogMutex;
std::set<std::string> synthMessagesShown;
bool synthMessagesCut = false;

// Each distinct message once, on our own stderr; called on whichever thread
// the synthesizer runs (the loader or SDL's audio thread).
void onSynthMessage(int level, const char* message, void*) {
  if (level >= kSynthDebugLevel || !message) return;
  static const char* const names[] = {"panic", "error", "warning", "note"};
  std::lock_guard<std::mutex> lock(synthLogMutex);
  if (synthMessagesShown.size() >= kMaxSynthMessages) {
    if (!synthMessagesCut) {
      synthMessagesCut = true;
      std::fprintf(stderr, "vx: music synthesizer: further messages are not shown\n");
    }
    return;
  }
  if (!synthMessagesShown.insert(message).second) return;
  std::fprintf(stderr, "vx: music synthesizer %s: %s\n", names[level < 0 ? 0 : level], message);
}

// SDL_mixer brings FluidSynth in as a library of its own; its log is
// routed to ours if it is loaded (nothing new is loaded for this).
void routeSynthLog() {
  void* library = dlopen("libfluidsynth.so.3", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return;
  if (auto set = reinterpret_cast<SetSynthLog>(dlsym(library, "fluid_set_log_function")))
    for (int level = 0; level < kSynthLogLevels; ++level) set(level, onSynthMessage, nullptr);
  dlclose(library);  // SDL_mixer's own reference keeps it loaded
}

}  // namespace

void chooseMidiSynth() {
  static std::once_flag routed;
  std::call_once(routed, routeSynthLog);
  const char* fonts = SDL_getenv("SDL_SOUNDFONTS");
  Mix_SetSoundFonts(fonts && *fonts ? fonts : kDefaultSoundFont);
}

// The soundfont's samples are read in OpenMP loops; the loading thread is all
// they need.
void limitSynthThreads() {
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
    set(1);
}

}  // namespace platform
