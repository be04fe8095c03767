// The online ranking in SQLite: each name's best entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "server/submission.h"

struct sqlite3;

struct RankingRow {
  std::string name;
  uint32_t scoreHigh = 0, scoreLow = 0;
  int32_t chain = 0, bestFeverChain = 0;
  std::string date;
};

class RankingStore {
 public:
  RankingStore() = default;
  ~RankingStore();
  RankingStore(const RankingStore&) = delete;
  RankingStore& operator=(const RankingStore&) = delete;

  // Opens (and creates) the database in WAL mode; false with error() set.
  bool open(const std::string& path);
  // Stores the entry when it beats the name's best, in one transaction.
  bool submit(const Submission& entry);
  // Best first, at most limit rows.
  std::vector<RankingRow> top(int limit);
  const std::string& error() const { return error_; }

 private:
  bool exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::string error_;
};
