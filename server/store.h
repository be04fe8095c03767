// The online ranking's storage: each name's best entry, in one of two
// databases behind the same operations (SQLite embedded, PostgreSQL as a
// server). Every failure leaves error() saying why, for the 503 answer.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/records/ranking_rules.h"

struct RankingRow {
  int64_t rank = 0;  // 1 for the best, counted over the whole ranking
  std::string name;
  RankingEntry entry;
  std::string date;
  bool proven = false;
};

// Which rows a page shows: `limit` rows from `offset` in ranking order, of the
// rows whose name holds `search` (every byte literal, no wildcards) and, with
// provenOnly, only proven ones. Ranks stay those of the whole ranking.
struct PageRequest {
  int64_t offset = 0;
  int limit = 100;
  std::string search;
  bool provenOnly = false;
};

// The order of the ranking: the score as one number, higher first; an equal
// score keeps the earlier submission first, then the name's bytes.
int64_t scoreKey(const RankingEntry& entry);
// The entry of a stored row: its score as scoreKey made it, and its chains.
RankingEntry entryOf(int64_t score, int64_t chain, int64_t bestFeverChain);

class RankingStore {
 public:
  virtual ~RankingStore() = default;

  // Keeps the entry when the name has none or a lower score (an equal score
  // keeps the stored entry and its proof), in one statement that is safe
  // against concurrent submissions. stored tells which happened.
  virtual bool submit(const Submission& submission, int64_t submittedMicros, bool& stored) = 0;
  virtual bool page(const PageRequest& request, std::vector<RankingRow>& rows) = 0;
  // The name's row with its rank; found false when the name has none.
  virtual bool find(const std::string& name, RankingRow& row, bool& found) = 0;
  // Marks the name's entry proven and keeps the replay, when the stored entry
  // is exactly `entry`; marked tells whether it was.
  virtual bool markProven(const std::string& name, const RankingEntry& entry,
                          const std::vector<uint8_t>& replay, bool& marked) = 0;
  // The kept replay of a proven entry; empty when there is none.
  virtual bool replayOf(const std::string& name, std::vector<uint8_t>& replay) = 0;

  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// Opens the store a DATABASE setting names: "sqlite:PATH", or else a
// PostgreSQL connection string ("postgresql://..." or "host=... dbname=...").
// Creates the table and indexes when they are missing. nullptr with error set.
std::unique_ptr<RankingStore> openRankingStore(const std::string& database, std::string& error);

// How long a statement waits for a locked database before it gives up.
constexpr int kBusyTimeoutMs = 2000;
