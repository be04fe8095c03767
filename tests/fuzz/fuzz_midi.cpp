// The music file check over any bytes, read as a whole file and as the
// events of the one track of a well-formed file (so that most inputs reach
// the event reader): whatever it accepts is a file the synthesizer can be
// given (where its library is at hand, its own reader reads it without an
// error), and every refusal has a reason.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/common/midi_file.h"
#ifdef VX_SYNTH_READER
#include "audio/synth_reader.h"
#endif

namespace {

void checkOne(const uint8_t* data, size_t size) {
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
    FUZZ_CHECK(!c.problem.empty() && c.problem.size() < 200);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkOne(data, size);
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                               uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
  file.insert(file.end(), data, data + size);
  checkOne(file.data(), file.size());
  return 0;
}
