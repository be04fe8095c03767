// The music file check over any bytes: whatever it accepts is a file the
// synthesizer can be given (where its library is at hand, its own reader
// reads it without an error), and every refusal has a reason.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/common/midi_file.h"
#ifdef VX_SYNTH_READER
#include "audio/synth_reader.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::MidiFileCheck c = platform::checkMidiFile(data, size);
  if (c.ok()) {
    FUZZ_CHECK(c.format == 0 || c.format == 1);
    FUZZ_CHECK(c.tracks >= 1 && (c.format == 1 || c.tracks == 1));
    FUZZ_CHECK(c.division >= 1 && c.division < 0x8000);
    // Each track has at least its end-of-track; no event takes less than
    // 2 bytes (a delta time and a data byte under running status).
    FUZZ_CHECK(c.events >= uint64_t(c.tracks) && c.events <= size / 2);
#ifdef VX_SYNTH_READER
    FUZZ_CHECK(synth::readsMidi(data, size));
#endif
  } else {
    FUZZ_CHECK(c.problem.size() < 200);
  }
  return 0;
}
