/*
 * Packs the two score parts into one sortable integer and back, and opens the store that the
 * database setting selects. A store is handed out only once its open() has succeeded; otherwise
 * the result is null and error says why.
 */
#include "server/store.h"

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

int64_t scoreKey(const RankingEntry& entry) {
  // High 2 and low 5 give 2000000005. The cast makes the product 64 bits wide, and low must stay
  // below 1000000000 for entryOf() to recover both parts.
  return static_cast<int64_t>(entry.scoreHigh) * 1000000000 + entry.scoreLow;
}

RankingEntry entryOf(int64_t score, int64_t chain, int64_t bestFeverChain) {
  RankingEntry e;
  e.scoreHigh = static_cast<uint32_t>(score / 1000000000);
  e.scoreLow = static_cast<uint32_t>(score % 1000000000);
  e.chain = static_cast<int32_t>(chain);
  e.bestFeverChain = static_cast<int32_t>(bestFeverChain);
  return e;
}

std::unique_ptr<RankingStore> openRankingStore(const std::string& database, std::string& error) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (database.empty()) {
    error = "no DATABASE in the settings";
    return nullptr;
  }
  if (database.starts_with(kSqlite)) {
    auto store = std::make_unique<SqliteStore>();
    if (!store->open(database.substr(kSqlite.size()))) {
      error = store->error();
      return nullptr;
    }
    return store;
  }
  // Text without the sqlite: prefix is passed on whole as a PostgreSQL connection string.
  auto store = std::make_unique<PostgresStore>();
  if (!store->open(database)) {
    error = store->error();
    return nullptr;
  }
  return store;
}
