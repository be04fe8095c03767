#include "platform/sdl/audio_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>

#include "platform/sound_device.h"

namespace platform {
namespace {
int users = 0;

// Said once per run, on whichever use (sound or music) asked first, with
// SDL's own reason and the driver it tried.
void tellNoDevice() {
  static bool told = false;
  if (told) return;
  told = true;
  const std::string why = SDL_GetError();
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string tried = driver ? std::string("audio driver ") + driver : "no audio driver started";
  std::fprintf(stderr, "vx: no audio device could be opened (%s): %s\n", tried.c_str(),
               why.empty() ? "SDL gave no reason" : why.c_str());
  std::fflush(stderr);
}
}  // namespace

bool acquireMixer() {
  if (users > 0) {
    ++users;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    tellNoDevice();
    return false;
  }
  // MIDI support is loaded before the device opens so the music can use it.
  Mix_Init(MIX_INIT_MID);
  // The rate may follow the device; sounds are converted to what it gives.
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    tellNoDevice();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(SoundDevice::kChannels);
  users = 1;
  return true;
}

void releaseMixer() {
  if (users == 0) return;
  if (--users > 0) return;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
