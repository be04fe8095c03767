// The submission of the best ranking entry: the address with its query and
// check values, and the press of "送信".
#pragma once
#include <cstdint>
#include <string>

#include "game/records/ranking_table.h"
#include "platform/tool_dialogs.h"
#include "tool/ranking_settings.h"

// The ranking page with the query of slot 0 of table for name: keys v4, v6,
// v5, v1, v2, v7, v3 in that order.
std::string submissionAddress(const RankingSettings& settings, const std::string& name,
                              const RankingTable& table);

enum : int { kSubmitted = 0, kNotSubmitted = 1 };

// The press of "送信": registers the name in the name box in config.ini and
// opens the submission address. kNotSubmitted when the name box is empty,
// the ranking's name rules refuse the name or the ranking settings are
// unusable (a box says which; nothing is written or opened). Ends the tool
// with -1 when the name could not be saved (a box says why; nothing is
// opened) or the table's checksum no longer holds.
int submitRanking(platform::ToolDialogs& dialog, const RankingTable& table);

// The box that says config.ini did not take the name, and why; ends the
// tool with -1.
[[noreturn]] void endWithNameNotSaved(platform::ToolDialogs& dialog, const std::string& why);
