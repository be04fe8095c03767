// A replay file named by the player (the checker's argument, the game's
// command line, a file dropped on the window): read bounded, and readable
// only when it is exactly one replay long.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

struct ReplayFile {
  std::vector<uint8_t> bytes;  // the whole file when readable
  // Why it is not readable: the read's failure, or else a wrong size.
  platform::ReadFailure failure = platform::ReadFailure::None;
  size_t size = 0;  // the file's size when it was read whole
  bool readable() const;
};

// Reads at most one replay's bytes; a longer file is refused unread.
ReplayFile readReplayFile(const std::string& path);

// Why the file is not a readable replay, as one Japanese line for the
// game's box ("リプレイは 151244 バイトですが、このファイルは 10 バイトです").
std::string replayFileProblemJapanese(const ReplayFile& file);
