// The ranking in an SQLite file: WAL with a full flush at every commit, so an
// acknowledged submission survives a power loss; statements prepared once.
#include "server/sqlite_store.h"

#include <sqlite3.h>

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ranking ("
    " name TEXT PRIMARY KEY,"
    " score INTEGER NOT NULL, chain INTEGER NOT NULL, best_fever_chain INTEGER NOT NULL,"
    " date TEXT NOT NULL, submitted INTEGER NOT NULL,"
    " proven INTEGER NOT NULL DEFAULT 0, replay BLOB);"
    "CREATE INDEX IF NOT EXISTS ranking_order ON ranking (score DESC, submitted, name);";

constexpr const char* kSubmit =
    "INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted, proven, replay)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, NULL)"
    " ON CONFLICT (name) DO UPDATE SET score = excluded.score, chain = excluded.chain,"
    " best_fever_chain = excluded.best_fever_chain, date = excluded.date,"
    " submitted = excluded.submitted, proven = 0, replay = NULL"
    " WHERE excluded.score > ranking.score";

constexpr const char* kPage =
    "SELECT name, score, chain, best_fever_chain, date, proven FROM ranking"
    " ORDER BY score DESC, submitted, name LIMIT ?1 OFFSET ?2";

// Filtered pages number every row of the whole ranking on the way.
constexpr const char* kFilteredPage =
    "SELECT rank, name, score, chain, best_fever_chain, date, proven FROM"
    " (SELECT row_number() OVER (ORDER BY score DESC, submitted, name) AS rank,"
    "  name, score, chain, best_fever_chain, date, proven FROM ranking)"
    " WHERE (?3 = '' OR instr(name, ?3) > 0) AND (?4 = 0 OR proven = 1)"
    " ORDER BY rank LIMIT ?1 OFFSET ?2";

constexpr const char* kFind =
    "SELECT score, chain, best_fever_chain, date, proven,"
    " (SELECT count(*) FROM ranking b WHERE b.score > a.score) +"
    " (SELECT count(*) FROM ranking b WHERE b.score = a.score AND"
    "  (b.submitted < a.submitted OR (b.submitted = a.submitted AND b.name < a.name))) + 1"
    " FROM ranking a WHERE name = ?1";

constexpr const char* kMarkProven =
    "UPDATE ranking SET proven = 1, replay = ?1 WHERE name = ?2 AND score = ?3 AND chain = ?4"
    " AND best_fever_chain = ?5";

constexpr const char* kReplay = "SELECT replay FROM ranking WHERE name = ?1 AND proven = 1";

RankingEntry entryOf(int64_t score, int64_t chain, int64_t ac) {
  RankingEntry e;
  e.scoreHigh = static_cast<uint32_t>(score / 1000000000);
  e.scoreLow = static_cast<uint32_t>(score % 1000000000);
  e.chain = static_cast<int32_t>(chain);
  e.bestFeverChain = static_cast<int32_t>(ac);
  return e;
}

std::string columnText(sqlite3_stmt* st, int i) {
  const unsigned char* text = sqlite3_column_text(st, i);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(st, i)))
              : std::string();
}

void bindText(sqlite3_stmt* st, int i, const std::string& s) {
  sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Resets a statement for its next use whatever way the step ended.
struct InUse {
  sqlite3_stmt* st;
  ~InUse() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

}  // namespace

SqliteStore::~SqliteStore() {
  for (sqlite3_stmt* st : {submit_, page_, filteredPage_, find_, markProven_, replay_})
    sqlite3_finalize(st);
  if (db_) sqlite3_close(db_);
}

bool SqliteStore::fail() {
  error_ = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
  return false;
}

bool SqliteStore::open(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return fail();
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                        &message);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    error_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
  }
  struct {
    sqlite3_stmt** st;
    const char* sql;
  } statements[] = {{&submit_, kSubmit}, {&page_, kPage}, {&filteredPage_, kFilteredPage},
                    {&find_, kFind},     {&markProven_, kMarkProven}, {&replay_, kReplay}};
  for (auto& s : statements)
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) != SQLITE_OK)
      return fail();
  return true;
}

bool SqliteStore::submit(const Submission& s, int64_t submittedMicros, bool& stored) {
  InUse use{submit_};
  bindText(submit_, 1, s.name);
  sqlite3_bind_int64(submit_, 2, scoreKey(s.entry));
  sqlite3_bind_int64(submit_, 3, s.entry.chain);
  sqlite3_bind_int64(submit_, 4, s.entry.bestFeverChain);
  bindText(submit_, 5, s.date);
  sqlite3_bind_int64(submit_, 6, submittedMicros);
  if (sqlite3_step(submit_) != SQLITE_DONE) return fail();
  stored = sqlite3_changes(db_) == 1;
  return true;
}

bool SqliteStore::page(const PageRequest& request, std::vector<RankingRow>& rows) {
  const bool filtered = !request.search.empty() || request.provenOnly;
  sqlite3_stmt* st = filtered ? filteredPage_ : page_;
  InUse use{st};
  sqlite3_bind_int(st, 1, request.limit);
  sqlite3_bind_int64(st, 2, request.offset);
  if (filtered) {
    bindText(st, 3, request.search);
    sqlite3_bind_int(st, 4, request.provenOnly ? 1 : 0);
  }
  rows.clear();
  const int first = filtered ? 1 : 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    RankingRow row;
    row.rank = filtered ? sqlite3_column_int64(st, 0)
                        : request.offset + static_cast<int64_t>(rows.size()) + 1;
    row.name = columnText(st, first);
    row.entry = entryOf(sqlite3_column_int64(st, first + 1), sqlite3_column_int64(st, first + 2),
                        sqlite3_column_int64(st, first + 3));
    row.date = columnText(st, first + 4);
    row.proven = sqlite3_column_int(st, first + 5) != 0;
    rows.push_back(std::move(row));
  }
  return rc == SQLITE_DONE || fail();
}

bool SqliteStore::find(const std::string& name, RankingRow& row, bool& found) {
  InUse use{find_};
  bindText(find_, 1, name);
  int rc = sqlite3_step(find_);
  found = rc == SQLITE_ROW;
  if (!found) return rc == SQLITE_DONE || fail();
  row.name = name;
  row.entry = entryOf(sqlite3_column_int64(find_, 0), sqlite3_column_int64(find_, 1),
                      sqlite3_column_int64(find_, 2));
  row.date = columnText(find_, 3);
  row.proven = sqlite3_column_int(find_, 4) != 0;
  row.rank = sqlite3_column_int64(find_, 5);
  return true;
}

bool SqliteStore::markProven(const std::string& name, const RankingEntry& entry,
                             const std::vector<uint8_t>& replay, bool& marked) {
  InUse use{markProven_};
  sqlite3_bind_blob(markProven_, 1, replay.data(), static_cast<int>(replay.size()), SQLITE_TRANSIENT);
  bindText(markProven_, 2, name);
  sqlite3_bind_int64(markProven_, 3, scoreKey(entry));
  sqlite3_bind_int64(markProven_, 4, entry.chain);
  sqlite3_bind_int64(markProven_, 5, entry.bestFeverChain);
  if (sqlite3_step(markProven_) != SQLITE_DONE) return fail();
  marked = sqlite3_changes(db_) == 1;
  return true;
}

bool SqliteStore::replayOf(const std::string& name, std::vector<uint8_t>& replay) {
  InUse use{replay_};
  bindText(replay_, 1, name);
  replay.clear();
  int rc = sqlite3_step(replay_);
  if (rc == SQLITE_ROW) {
    auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(replay_, 0));
    replay.assign(data, data + sqlite3_column_bytes(replay_, 0));
    return true;
  }
  return rc == SQLITE_DONE || fail();
}
