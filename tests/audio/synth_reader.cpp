#include "audio/synth_reader.h"

#include <fluidsynth.h>

#include <vector>

namespace synth {
namespace {

int errors = 0;
std::string lastError;

void onMessage(int level, const char* message, void*) {
  // Warnings (no soundfont, so no preset for a note) are about playing, not reading.
  if (level > FLUID_ERR) return;
  ++errors;
  lastError = message ? message : "";
}

// One synthesizer without a soundfont or an audio driver: the player reads
// the file at its first step, which a block of samples drives.
fluid_synth_t* quietSynth() {
  static fluid_synth_t* synth = [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, onMessage, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    return new_fluid_synth(settings);
  }();
  return synth;
}

}  // namespace

bool readsMidi(const uint8_t* data, size_t size, std::string* error) {
  fluid_synth_t* synth = quietSynth();
  errors = 0;
  lastError.clear();
  fluid_player_t* player = new_fluid_player(synth);
  bool ok = player && fluid_player_add_mem(player, data, size) == FLUID_OK &&
            fluid_player_play(player) == FLUID_OK;
  std::vector<float> left(256), right(256);
  for (int block = 0; ok && block < 4; ++block)
    fluid_synth_write_float(synth, int(left.size()), left.data(), 0, 1, right.data(), 0, 1);
  if (player) {
    fluid_player_stop(player);
    delete_fluid_player(player);
  }
  fluid_synth_system_reset(synth);
  ok = ok && errors == 0;
  if (!ok && error) *error = lastError.empty() ? "not played" : lastError;
  return ok;
}

}  // namespace synth
