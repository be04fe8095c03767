// The online ranking's storage: each name's best entry, in one of two
// databases behind the same operations (SQLite embedded, PostgreSQL as a
// server). Every failure leaves error() saying why (for the server's log,
// never for the client) and whether the database reported damage.
//
// Both stores keep the rank as an order statistic: counts of entries per
// score range, in ranges of 16 nested ten deep (a score's range at depth d is
// score >> 4d), for the whole ranking and for its proven entries. The rank of
// an entry is the sum of the ranges above it beside its own (at most 15 at
// each depth) plus the entries of its own score ahead of it; a page starts at
// the entry a walk down the ranges finds, and reads on from there in the
// ranking's index (a keyset, never an offset over the ranking).
#pragma once
#include <cstdint>
#include <functional>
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
  int64_t submitted = 0;  // when the entry was sent, microseconds since 1970
};

// Which rows a page shows: `limit` rows from `offset` in ranking order, of the
// rows whose name holds `search` (every character literal, no wildcards) and,
// with provenOnly, only proven ones. Ranks stay those of the whole ranking.
// A search of fewer than kSearchMinCharacters characters finds the names
// that start with it (the substring indexes work on three characters).
struct PageRequest {
  int64_t offset = 0;
  int limit = 100;
  std::string search;
  bool provenOnly = false;
};

constexpr size_t kSearchMinCharacters = 3;
// Whether a search is short enough to find the names that start with it.
bool searchFindsPrefixes(const std::string& search);
// A search sorts its hits by rank, so its cost grows with them: one that
// holds more than this many names shows none and says to be more precise.
constexpr int64_t kMaxSearchHits = 10000;

struct PageResult {
  std::vector<RankingRow> rows;
  int64_t matchCount = 0;  // rows of the whole list the page is part of
  bool tooManyHits = false;  // the search holds more than kMaxSearchHits names
};

struct SubmitResult {
  bool stored = false;   // the entry is now the name's
  std::string tooLike;   // a new name refused: the stored name it looks like
};

struct ProofResult {
  bool marked = false;      // the entry is now proven by the replay
  std::string provesOther;  // the replay already proves this other name's entry
};

// The order of the ranking: the score as one number, higher first; an equal
// score keeps the earlier submission first, then the name's bytes.
int64_t scoreKey(const RankingEntry& entry);
// The entry of a stored row: its score as scoreKey made it, and its chains.
RankingEntry entryOf(int64_t score, int64_t chain, int64_t bestFeverChain);

// Depths of the score ranges and the bits of one step: 16^10 > every score.
constexpr int kRangeDepths = 10;
constexpr int kRangeBits = 4;

class RankingStore {
 public:
  virtual ~RankingStore() = default;

  // Keeps the entry when the name has none or a lower score (an equal score
  // keeps the stored entry and its proof), safe against concurrent
  // submissions. A name the store does not hold yet is refused when its
  // skeleton (nameSkeleton) is another stored name's; a stored name may
  // always improve its own entry.
  virtual bool submit(const Submission& submission, int64_t submittedMicros, SubmitResult& result) = 0;
  virtual bool page(const PageRequest& request, PageResult& result) = 0;
  // The name's row with its rank; found false when the name has none.
  virtual bool find(const std::string& name, RankingRow& row, bool& found) = 0;
  // Entries in the whole ranking.
  virtual bool size(int64_t& count) = 0;
  // Marks the name's entry proven by the replay, when the stored entry is
  // exactly `entry` and the replay proves no other entry.
  virtual bool markProven(const std::string& name, const RankingEntry& entry,
                          const std::vector<uint8_t>& replay, ProofResult& result) = 0;
  // The name whose entry the replay proves; empty when none.
  virtual bool proofOwner(const std::vector<uint8_t>& replay, std::string& name) = 0;
  // The kept replay of a proven entry; empty when there is none.
  virtual bool replayOf(const std::string& name, std::vector<uint8_t>& replay) = 0;

  // Bulk loading in one transaction: begin, put each entry under the
  // submission rules (no look-alike refusal: the file's names were taken
  // before; a name that looks like one already held keeps no skeleton of its
  // own), then commit or roll back.
  virtual bool beginBulk() = 0;
  virtual bool bulkPut(const Submission& submission, int64_t submittedMicros) = 0;
  virtual bool commitBulk() = 0;
  virtual void rollbackBulk() = 0;
  // Every row in ranking order (rank left 0); the visitor returns false to stop.
  virtual bool forEach(const std::function<bool(const RankingRow&)>& visit) = 0;
  // The database's own integrity check and the range counts against the
  // rows; problems are added one a line, empty when the store is sound.
  virtual bool check(std::vector<std::string>& problems) = 0;

  // The plan the database makes for each statement a request runs, with
  // sample values: (what, plan text). For the tests and the admin tool, to
  // see that no request reads the whole ranking.
  virtual bool queryPlans(std::vector<std::pair<std::string, std::string>>& plans) = 0;

  const std::string& error() const { return error_; }
  // The last failure was the database reporting damage (not a lock or a lost
  // connection).
  bool damaged() const { return damaged_; }

 protected:
  std::string error_;
  bool damaged_ = false;
};

// Opens the store a DATABASE setting names: "sqlite:PATH", or else a
// PostgreSQL connection string ("postgresql://..." or "host=... dbname=...").
// Creates or brings up to date the tables and indexes. nullptr with error
// set; damaged tells the database reported damage.
std::unique_ptr<RankingStore> openRankingStore(const std::string& database, std::string& error,
                                               bool* damaged = nullptr);

// How long a statement waits for a locked database before it gives up.
constexpr int kBusyTimeoutMs = 2000;

// The SHA-256 of bytes, which keys a kept replay.
std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes);

// What the rule of nameSkeleton gives for a few fixed names: stored beside
// the skeletons, so a store whose skeletons came from another rule makes
// them again when it is opened.
std::string skeletonRuleProbe();

// The counts of the ranges inside one range: (range, entries) pairs, best
// range first, of depth `depth` whose parent range (at depth + 1) is
// `parent`. Ranges without entries may be left out.
using RangeChildren =
    std::function<bool(int depth, int64_t parent, std::vector<std::pair<int64_t, int64_t>>& children)>;

// Walks down the score ranges to the entry at `index` (0 for the best):
// the score it has and how many entries of that score come before it.
// found false when the ranking is shorter. False when children failed.
// The text that follows every text starting with `prefix` in byte order,
// and no other: its last character one code point higher (a last U+10FFFF
// dropped first). Empty when there is none.
std::string prefixEnd(const std::string& prefix);

bool findScoreAt(int64_t index, const RangeChildren& children, bool& found, int64_t& score, int64_t& before);
