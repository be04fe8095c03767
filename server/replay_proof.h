// The proof of an entry: the uploaded replay re-run by the game's own replay
// checker, in a child process with a time limit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/ranking_rules.h"

struct ReplayVerdict {
  bool verified = false;  // recorded and re-run score agree
  RankingEntry played;    // the re-run's score, chain and A.C
  std::string reason;     // why not, when not verified
};

ReplayVerdict verifyReplay(const std::vector<uint8_t>& file, const std::string& gameFolder,
                           int timeLimitSeconds);
