// Replay files: the recording block saved and loaded byte for byte, and the
// save step at the end of a play.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ReplayBlock;

namespace Replay {
void clear();
void save();
// 0 when the read succeeded, 1 when it failed.
int load(int index);
// The file bytes of a block, and a block filled from bytes (a short input
// fills only the start).
std::vector<uint8_t> toBytes(const ReplayBlock& block);
void fromBytes(ReplayBlock& block, const uint8_t* data, size_t size);
}  // namespace Replay

// The result scene's save step: the new ranking row 0-9, or -1. For a new
// first place, *bestPlayUnsaved tells whether its replay could not be
// written as the best play (which then still holds an older one).
int saveRecords(bool* bestPlayUnsaved = nullptr);
