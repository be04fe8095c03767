#include "server/store.h"

#include <sqlite3.h>

namespace {

// Statements are prepared with bound parameters only: nothing a client sends
// becomes part of the SQL text.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

}  // namespace

RankingStore::~RankingStore() {
  if (db_) sqlite3_close(db_);
}

bool RankingStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error_ = message ? message : "database error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool RankingStore::open(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error_ = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    return false;
  }
  // Concurrent submissions wait for each other instead of failing.
  sqlite3_busy_timeout(db_, 15000);
  return exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") &&
         exec("CREATE TABLE IF NOT EXISTS entries ("
              " name BLOB PRIMARY KEY,"
              " score_high INTEGER NOT NULL, score_low INTEGER NOT NULL,"
              " chain INTEGER NOT NULL, best_fever_chain INTEGER NOT NULL,"
              " date TEXT NOT NULL, submitted INTEGER NOT NULL)");
}

bool RankingStore::submit(const Submission& entry) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  Statement st(db_,
               "INSERT INTO entries VALUES (?1, ?2, ?3, ?4, ?5, ?6, strftime('%s','now'))"
               " ON CONFLICT(name) DO UPDATE SET score_high=excluded.score_high,"
               " score_low=excluded.score_low, chain=excluded.chain,"
               " best_fever_chain=excluded.best_fever_chain, date=excluded.date,"
               " submitted=excluded.submitted"
               " WHERE excluded.score_high > entries.score_high OR"
               " (excluded.score_high = entries.score_high AND excluded.score_low > entries.score_low)");
  bool ok = false;
  if (st) {
    sqlite3_bind_blob(st.stmt, 1, entry.name.data(), static_cast<int>(entry.name.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.stmt, 2, entry.scoreHigh);
    sqlite3_bind_int64(st.stmt, 3, entry.scoreLow);
    sqlite3_bind_int64(st.stmt, 4, entry.chain);
    sqlite3_bind_int64(st.stmt, 5, entry.bestFeverChain);
    sqlite3_bind_text(st.stmt, 6, entry.date.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(st.stmt) == SQLITE_DONE;
  }
  if (!ok) {
    error_ = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    return false;
  }
  return exec("COMMIT");
}

std::vector<RankingRow> RankingStore::top(int limit) {
  std::vector<RankingRow> rows;
  Statement st(db_,
               "SELECT name, score_high, score_low, chain, best_fever_chain, date FROM entries"
               " ORDER BY score_high DESC, score_low DESC, submitted ASC LIMIT ?1");
  if (!st) return rows;
  sqlite3_bind_int(st.stmt, 1, limit);
  while (sqlite3_step(st.stmt) == SQLITE_ROW) {
    RankingRow row;
    const void* name = sqlite3_column_blob(st.stmt, 0);
    row.name.assign(static_cast<const char*>(name ? name : ""),
                    static_cast<size_t>(sqlite3_column_bytes(st.stmt, 0)));
    row.scoreHigh = static_cast<uint32_t>(sqlite3_column_int64(st.stmt, 1));
    row.scoreLow = static_cast<uint32_t>(sqlite3_column_int64(st.stmt, 2));
    row.chain = sqlite3_column_int(st.stmt, 3);
    row.bestFeverChain = sqlite3_column_int(st.stmt, 4);
    const unsigned char* date = sqlite3_column_text(st.stmt, 5);
    row.date = date ? reinterpret_cast<const char*>(date) : "";
    rows.push_back(std::move(row));
  }
  return rows;
}
