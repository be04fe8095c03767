// The desktop's own dialog program (zenity, GTK) showing a message box, so
// its Japanese text is drawn with the desktop's fonts on X11 and Wayland.
#pragma once
#include <optional>
#include <string>

#include "platform/message_box.h"

namespace platform {

// Shows the box and waits for it. Nothing when the program cannot be run;
// the caller then shows the box another way.
std::optional<BoxAnswer> showZenityBox(const std::string& text, const std::string& caption,
                                       BoxButtons buttons);

// Ends the box that is open, if any (a signal asked the game to end); the
// waiting call then returns the box's default answer. Safe in a signal handler.
void closeZenityBox();

}  // namespace platform
