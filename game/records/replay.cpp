#include "game/records/replay.h"
#include <cstring>
#include "game/gameplay/play_field.h"
namespace Replay {
void clear() { std::memset(&playField.replay, 0, sizeof playField.replay); }
void save() {}  // stub
int load(int) { return 1; }
std::vector<uint8_t> toBytes(const ReplayBlock&) { return std::vector<uint8_t>(kReplayFileSize); }
void fromBytes(ReplayBlock&, const uint8_t*, size_t) {}
}  // namespace Replay
int saveRecords() { return -1; }
