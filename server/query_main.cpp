// vx-ranking-query SETTINGS NAME SCORE_HIGH SCORE_LOW CHAIN AC [--forge]:
// prints the query string a submission of that entry carries (the name sent
// as it stands, so use plain names). Used by the server's tests and benchmark.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/submission.h"

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: vx-ranking-query SETTINGS NAME HIGH LOW CHAIN AC [--forge]\n");
    return 2;
  }
  auto keys = loadRankingKeys(argv[1]);
  if (!keys) {
    std::fprintf(stderr, "vx-ranking-query: no RANKING settings in %s\n", argv[1]);
    return 2;
  }
  uint32_t high = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  uint32_t low = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
  int32_t chain = static_cast<int32_t>(std::strtol(argv[5], nullptr, 10));
  int32_t ac = static_cast<int32_t>(std::strtol(argv[6], nullptr, 10));
  bool forge = argc > 7 && std::strcmp(argv[7], "--forge") == 0;
  int32_t v3 = entryCheckValue(high, low, chain, ac, *keys) + (forge ? 1 : 0);
  std::printf("v4=%s&v6=%d&v5=%%2025%%2f03%%2f24&v1=%d&v2=%d&v7=%d&v3=%d\n", argv[2],
              highCheckValue(high, *keys), static_cast<int32_t>(low), chain, ac, v3);
  return 0;
}
