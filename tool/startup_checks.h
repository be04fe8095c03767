// The tool's checks of ranking.dat before the dialog opens.
#pragma once
#include "game/records/ranking_table.h"

enum class RankingCheck { Passed, NoFile, ChecksumMismatch, ScoreTooLow };

// Reads ranking.dat (up to 528 bytes) into table and checks, in this order,
// that it could be read, that its checksum matches and that the best low
// word is above 10000.
RankingCheck checkRankingFile(RankingTable& table);

// The box text of a failed check.
const char* rankingCheckMessage(RankingCheck check);
