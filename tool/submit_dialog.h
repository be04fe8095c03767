// The dialog "ランキング送信": what its buttons and close box do.
#pragma once
#include <string>

#include "game/records/ranking_table.h"
#include "platform/tool_dialogs.h"

// Handles one event of the open dialog; returns true when it was handled.
// Ends the tool on close (0), on Yes after a submission (0), after a
// registration in the register-only form (0), or when submitRanking ends it.
bool submitDialogProc(platform::ToolDialogs& dialog, const RankingTable& table,
                      platform::DialogForm form, platform::DialogEvent event);

// Opens the dialog in the given form, with the note line under its buttons
// when note is not empty, and nameForDialog() (nameForRegistration() in the
// register-only form) in its name box; handles its events until the tool
// ends; never returns.
[[noreturn]] void runSubmitDialog(platform::ToolDialogs& dialog, const RankingTable& table,
                                  platform::DialogForm form, const std::string& note = "");
