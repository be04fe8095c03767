// The tool's checks of ranking.dat before the dialog opens.
#pragma once
#include "game/records/ranking_table.h"

// NoRanking: no ranking.dat, or an empty one: nothing has been played yet.
// NoFile: a ranking.dat that is there but cannot be read (a folder, a FIFO,
// no permission).
enum class RankingCheck { Passed, NoRanking, NoFile, ChecksumMismatch, ScoreTooLow };

// Reads ranking.dat (up to 528 bytes) into table and checks, in this order,
// that there is one, that it could be read, that its checksum matches and
// that the best low word is above 10000.
RankingCheck checkRankingFile(RankingTable& table);

// The box text of a failed check (none for NoRanking, which opens the
// register form instead).
const char* rankingCheckMessage(RankingCheck check);
