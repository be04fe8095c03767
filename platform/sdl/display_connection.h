// The game's connection to its display: each platform starts SDL's video
// its own way and watches the connection, so that a display server going
// away under the game ends it cleanly.
#pragma once

namespace platform {

// Starts SDL's video; false when it cannot start. From then on a lost
// connection to the display ends the game at once (see endForLostDisplay).
// Where the platform's display library itself reports the loss (Xlib's
// fatal I/O error), that report ends the game.
bool connectDisplay();

// True when the display connection has failed; asked when a quit arrives,
// which is how a loss that is not reported otherwise shows (Wayland).
bool displayConnectionLost();

// Ends the game with a message and exit code 1, without the exit-time
// teardown: that would talk to the display again, and the music and sound
// would go in whatever order static objects happen to be destroyed while the
// audio thread still plays them. Nothing is lost by leaving so: files are
// only ever replaced whole, and no write is under way during a display call.
[[noreturn]] void endForLostDisplay();

}  // namespace platform
