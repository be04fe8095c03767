// The ranking store in an SQLite file beside the server.
#pragma once
#include <chrono>

#include "server/store.h"

// Declared here so that users of the header do not need sqlite3.h.
struct sqlite3;
struct sqlite3_stmt;

// open() must succeed before the other calls, which use the prepared statements untested. These
// and the error text are shared, so calls on one object must not overlap.
class SqliteStore : public RankingStore {
 public:
  SqliteStore() = default;
  ~SqliteStore() override;
  // A copy would finalize and close the same handles a second time.
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool open(const std::string& path);
  bool submit(const Submission& submission, int64_t submittedMicros, bool& stored) override;
  bool page(const PageRequest& request, std::vector<RankingRow>& rows) override;
  bool find(const std::string& name, RankingRow& row, bool& found) override;
  bool markProven(const std::string& name, const RankingEntry& entry,
                  const std::vector<uint8_t>& replay, bool& marked) override;
  bool replayOf(const std::string& name, std::vector<uint8_t>& replay) override;

 private:
  bool fail();
  // Start of the current wait for a lock. SQLite keeps its address from open() on, so the object
  // has to stay in place.
  std::chrono::steady_clock::time_point waitStarted_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* submit_ = nullptr;
  sqlite3_stmt* page_ = nullptr;
  sqlite3_stmt* walk_ = nullptr;
  sqlite3_stmt* row_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* markProven_ = nullptr;
  sqlite3_stmt* replay_ = nullptr;
};
