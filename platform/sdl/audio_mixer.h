// The one mixer output shared by the sound effects and the music: opened by
// whichever needs it first, closed when neither does.
#pragma once

namespace platform {

// True when the mixer is open (with one channel per sound slot).
bool acquireMixer();
void releaseMixer();

}  // namespace platform
