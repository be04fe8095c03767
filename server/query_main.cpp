// vx-ranking-query SETTINGS NAME SCORE_HIGH SCORE_LOW CHAIN AC [--forge]:
// prints the query string the tool sends for that entry (through the shared
// ranking rules), or with --forge one whose entry check value is off by one.
// vx-ranking-query SETTINGS --many PREFIX COUNT: COUNT queries of the names
// PREFIX1, PREFIX2, ... with scores from 20001 up, one a line.
// Used by the server's tests and benchmark.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/records/ranking_rules.h"

int main(int argc, char** argv) {
  const bool many = argc == 5 && std::strcmp(argv[2], "--many") == 0;
  if (argc < 7 && !many) {
    std::fprintf(stderr,
                 "usage: vx-ranking-query SETTINGS NAME HIGH LOW CHAIN AC [--forge]\n"
                 "       vx-ranking-query SETTINGS --many PREFIX COUNT\n");
    return 2;
  }
  auto read = readRankingSettings(argv[1]);
  if (!read.settings) {
    std::fprintf(stderr, "vx-ranking-query: no usable RANKING settings in %s\n", argv[1]);
    return 2;
  }
  if (many) {
    const long count = std::strtol(argv[4], nullptr, 10);
    for (long i = 1; i <= count; ++i) {
      const RankingEntry entry{static_cast<uint32_t>(20000 + i), 0, 3, 1};
      std::printf("%s\n", submissionQuery(argv[3] + std::to_string(i), " 25/03/24", entry, *read.settings).c_str());
    }
    return 0;
  }
  RankingEntry entry;
  entry.scoreHigh = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  entry.scoreLow = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
  entry.chain = static_cast<int32_t>(std::strtol(argv[5], nullptr, 10));
  entry.bestFeverChain = static_cast<int32_t>(std::strtol(argv[6], nullptr, 10));
  std::string query = submissionQuery(argv[2], " 25/03/24", entry, *read.settings);
  if (argc > 7 && std::strcmp(argv[7], "--forge") == 0) {
    size_t at = query.rfind("&v3=") + 4;
    query = query.substr(0, at) + std::to_string(entryCheckValue(entry, *read.settings) + 1);
  }
  std::printf("%s\n", query.c_str());
  return 0;
}
