// The ranking store in an SQLite file beside the server.
#pragma once
#include <chrono>
#include <unordered_map>

#include "server/store.h"

// Declared here so that users of the header do not need sqlite3.h.
struct sqlite3;
struct sqlite3_stmt;

class SqliteStore : public RankingStore {
 public:
  SqliteStore() = default;
  ~SqliteStore() override;
  // A copy would finalize and close the same handles a second time.
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool open(const std::string& path);
  bool submit(const Submission& submission, int64_t submittedMicros, SubmitResult& result) override;
  bool page(const PageRequest& request, PageResult& result) override;
  bool find(const std::string& name, RankingRow& row, bool& found) override;
  bool size(int64_t& count) override;
  bool markProven(const std::string& name, const RankingEntry& entry, const std::vector<uint8_t>& replay,
                  ProofResult& result) override;
  bool proofOwner(const std::vector<uint8_t>& replay, std::string& name) override;
  bool replayOf(const std::string& name, std::vector<uint8_t>& replay) override;
  bool beginBulk() override;
  bool bulkPut(const Submission& submission, int64_t submittedMicros) override;
  bool commitBulk() override;
  void rollbackBulk() override;
  bool forEach(const std::function<bool(const RankingRow&)>& visit) override;
  bool check(std::vector<std::string>& problems) override;
  bool queryPlans(std::vector<std::pair<std::string, std::string>>& plans) override;

 private:
  bool fail();
  bool fail(int rc);
  bool exec(const char* sql);
  sqlite3_stmt* statement(const char* sql);
  bool bringUpToDate();
  bool makeSkeletons();
  bool rebuildCounts();
  bool rankOf(int64_t score, int64_t submitted, const std::string& name, int64_t& rank);
  bool treeSize(int tree, int64_t& count);
  bool orderedPage(const PageRequest& request, PageResult& result);
  bool searchPage(const PageRequest& request, PageResult& result);
  bool nameOfSkeleton(const std::string& skeleton, std::string& name);

  std::chrono::steady_clock::time_point waitStarted_;
  sqlite3* db_ = nullptr;
  // Statements prepared at their first use, by their text's address.
  std::unordered_map<const char*, sqlite3_stmt*> prepared_;
};
