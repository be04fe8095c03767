// The tool from start to end: the checks of ranking.dat, then the dialog:
// the submit form for a ranking that passes, the register form with a note
// when there is no ranking yet, a box (and the register form while no name
// is registered) for one that fails.
#pragma once
#include "platform/tool_dialogs.h"

// Never returns normally: the tool ends inside the dialog or on a failed check.
[[noreturn]] void runPelmora(platform::ToolDialogs& dialog);
