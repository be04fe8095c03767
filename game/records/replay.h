// Replay files: the recording block saved and loaded byte for byte, and the
// save step at the end of a play.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ReplayBlock;

namespace Replay {
void clear();
// Writes the last play's file; false when it could not be written (the
// older file, if any, is left whole).
bool save();
// 0 when the read succeeded, 1 when it failed.
int load(int index);
// The file bytes of a block, and a block filled from bytes (a short input
// fills only the start).
std::vector<uint8_t> toBytes(const ReplayBlock& block);
void fromBytes(ReplayBlock& block, const uint8_t* data, size_t size);
}  // namespace Replay

// What the result scene's save step kept, and what the player has lost.
struct SaveOutcome {
  // The play's row in the ranking as ranking.dat holds it, 0-9, or -1.
  int row = -1;
  bool lastPlayUnsaved = false;  // replay/vx_00.rpy could not be written
  bool rankingUnsaved = false;   // the play entered the table, ranking.dat could not be written
  bool bestPlayUnsaved = false;  // a saved first place whose replay/vx_01.rpy could not be written
};

// The result scene's save step: the last play's replay, the ranking, and
// for a new first place the best play's replay, in that order. The best
// play is written only once the ranking that names it is on disk, and until
// the next play the last play's file holds the same bytes: a save cut off
// between the two is completed by checkBestPlay at the next start.
SaveOutcome saveRecords();

// How the best play's replay stands against rank 1 of the ranking.
enum class BestPlayState {
  Agrees,     // vx_01.rpy is rank 1's play, or there is none
  Completed,  // it was not, the last play's file was, and it was copied over
  Disagrees,  // F2 plays a play other than rank 1's
};

// At start-up, after the ranking is loaded: the best play's replay is rank
// 1's when its recorded score and date are rank 1's. When it is not but the
// last play's replay is (a save cut off before its last write), that one is
// copied in its place. The answer stays for bestPlayDisagrees.
BestPlayState checkBestPlay();
// True while F2 would play a play other than rank 1's: after a start-up
// check that could not set it right, or a first place whose best replay
// could not be written.
bool bestPlayDisagrees();
