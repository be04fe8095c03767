// The tool from start to end: the checks of ranking.dat, then the dialog.
#pragma once
#include "platform/tool_dialogs.h"

// Never returns normally: the tool ends inside the dialog or on a failed check.
[[noreturn]] void runPelmora(platform::ToolDialogs& dialog);
