// The ranking store on a PostgreSQL server, through libpq: one connection per
// process, statements prepared once per connection, a lost connection made
// again at the next request.
#pragma once
#include "server/store.h"

struct pg_conn;

class PostgresStore : public RankingStore {
 public:
  PostgresStore() = default;
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  bool open(const std::string& connection);
  bool submit(const Submission& submission, int64_t submittedMicros, bool& stored) override;
  bool page(const PageRequest& request, std::vector<RankingRow>& rows) override;
  bool find(const std::string& name, RankingRow& row, bool& found) override;
  bool markProven(const std::string& name, const RankingEntry& entry,
                  const std::vector<uint8_t>& replay, bool& marked) override;
  bool replayOf(const std::string& name, std::vector<uint8_t>& replay) override;

 private:
  bool connect();
  bool ready();
  bool prepareAll();
  pg_conn* conn_ = nullptr;
  std::string connection_;
};
