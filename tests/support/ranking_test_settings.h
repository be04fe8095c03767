// The ranking settings the tests of the tool, the server and their shared
// rules agree on: small primes for the check values, and a host of the
// test's choice.
#pragma once
#include <string>

#include "game/records/ranking_rules.h"

inline RankingSettings rankingTestSettings(const std::string& host = "localhost") {
  RankingSettings s;
  s.host = host;
  s.p = 7919;
  s.q = 104729;
  s.r = 31;
  s.s = 1000003;
  s.t = 4099;
  return s;
}
