// The dialog "ランキング送信": what its buttons and close box do.
#pragma once
#include "game/records/ranking_table.h"
#include "platform/tool_dialogs.h"

// Handles one event of the open dialog; returns true when it was handled.
// Ends the tool on close (0), on Yes after a submission (0), after a
// registration in the register-only form (0), or when submitRanking ends it.
bool submitDialogProc(platform::ToolDialogs& dialog, const RankingTable& table,
                      platform::DialogForm form, platform::DialogEvent event);

// Opens the dialog in the given form with nameForDialog() (nameForRegistration()
// in the register-only form) in its name box
// and handles its events until the tool ends; never returns.
[[noreturn]] void runSubmitDialog(platform::ToolDialogs& dialog, const RankingTable& table,
                                  platform::DialogForm form);
