// The ranking store on a PostgreSQL server, through libpq: one connection per
// process, statements prepared once per connection, a lost connection made
// again at the next request.
#pragma once
#include "server/store.h"

// Declared here by libpq's own struct names, so code that includes this header needs no libpq
// headers.
struct pg_conn;
struct pg_result;

class PostgresStore : public RankingStore {
 public:
  PostgresStore() = default;
  ~PostgresStore() override;
  // conn_ is a raw pointer, so a copy would leave two stores using one connection.
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  bool open(const std::string& connection);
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
  // Left incomplete here, which is enough because run() and runText() take it by reference.
  struct Params;
  bool connect();
  bool ready();
  // Prepared statements belong to the server session: a new connection starts with none, so they
  // have to be prepared again after a reconnect.
  bool prepareAll();
  bool failed(pg_result* result);
  // libpq allocates each result, and it stays allocated until PQclear, even once the connection is
  // closed. Its format, text or binary, applies to all columns of a result.
  pg_result* run(const char* statement, const Params& params, bool binaryResult = false);
  pg_result* runText(const char* sql, const Params& params);
  bool makeSkeletons();
  bool exec(const char* sql);
  bool flushBulk();
  bool searchPage(const PageRequest& request, PageResult& result);
  bool orderedPage(const PageRequest& request, PageResult& result);
  pg_conn* conn_ = nullptr;
  std::string connection_;
  // Holds the submission by value, so a buffered row does not depend on the caller's object after
  // bulkPut() returns.
  struct BulkRow {
    Submission submission;
    int64_t submitted;
  };
  std::vector<BulkRow> bulk_;
};
