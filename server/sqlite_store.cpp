// The ranking in an SQLite file: WAL with a full flush at every commit, so an
// acknowledged submission survives a power loss; statements prepared once.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// Runs at every open and leaves an existing table and index as they are. The name is unique and
// breaks the last tie, so the order is total and pages of an unchanged table neither overlap nor
// miss a row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ranking ("
    " name TEXT PRIMARY KEY,"
    " score INTEGER NOT NULL, chain INTEGER NOT NULL, best_fever_chain INTEGER NOT NULL,"
    " date TEXT NOT NULL, submitted INTEGER NOT NULL,"
    " proven INTEGER NOT NULL DEFAULT 0, replay BLOB);"
    "CREATE INDEX IF NOT EXISTS ranking_order ON ranking (score DESC, submitted, name, proven);";

// Comparing and writing are one statement, so no other writer can come in between. An equal score
// changes nothing: 500 after 500 keeps the older row with its time and proof. A higher score
// clears the proof, as the kept replay belongs to the entry being replaced.
constexpr const char* kSubmit =
    "INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted, proven, replay)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, NULL)"
    " ON CONFLICT (name) DO UPDATE SET score = excluded.score, chain = excluded.chain,"
    " best_fever_chain = excluded.best_fever_chain, date = excluded.date,"
    " submitted = excluded.submitted, proven = 0, replay = NULL"
    " WHERE excluded.score > ranking.score";

// The rows skipped by the offset are counted in the index alone; only the
// page's own rows are read from the table.
constexpr const char* kPage =
    "SELECT r.name, r.score, r.chain, r.best_fever_chain, r.date, r.proven FROM"
    " (SELECT name FROM ranking ORDER BY score DESC, submitted, name LIMIT ?1 OFFSET ?2) AS o"
    " JOIN ranking AS r ON r.name = o.name ORDER BY r.score DESC, r.submitted, r.name";

// A filtered page walks the ranking order through the index, numbering
// every row on the way.
constexpr const char* kWalk = "SELECT name, proven FROM ranking ORDER BY score DESC, submitted, name";

// The columns stand in the order in which rowFrom() reads them, as do those of kPage.
constexpr const char* kRow =
    "SELECT name, score, chain, best_fever_chain, date, proven FROM ranking WHERE name = ?1";

// The rank is 1 plus the rows that come before: higher scores, then equal ones submitted earlier,
// or at the same time with a smaller name. With 900, 700, 700 the later 700 gets 1 + 1 + 1 = 3.
// This has to match the ORDER BY of kPage and kWalk, or the page computed from the rank could miss
// the row.
constexpr const char* kFind =
    "SELECT score, chain, best_fever_chain, date, proven,"
    " (SELECT count(*) FROM ranking b WHERE b.score > a.score) +"
    " (SELECT count(*) FROM ranking b WHERE b.score = a.score AND"
    "  (b.submitted < a.submitted OR (b.submitted = a.submitted AND b.name < a.name))) + 1"
    " FROM ranking a WHERE name = ?1";

// The entry's values are part of the condition, so a row replaced in the meantime is not marked
// with a replay of the old entry.
constexpr const char* kMarkProven =
    "UPDATE ranking SET proven = 1, replay = ?1 WHERE name = ?2 AND score = ?3 AND chain = ?4"
    " AND best_fever_chain = ?5";

constexpr const char* kReplay = "SELECT replay FROM ranking WHERE name = ?1 AND proven = 1";

std::string columnText(sqlite3_stmt* st, int i) {
  // Fetched before the byte count, because this call may convert the value and change its length.
  const unsigned char* text = sqlite3_column_text(st, i);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(st, i)))
              : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so s need not outlive the call. Parameters count
// from 1, columns from 0.
void bindText(sqlite3_stmt* st, int i, const std::string& s) {
  sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Resets a statement for its next use whatever way the step ended.
struct InUse {
  // A SELECT that is not reset can keep its read transaction open and hold back WAL checkpoints.
  // Clearing the bindings also frees the copied texts and replay.
  sqlite3_stmt* st;
  ~InUse() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

// Waits for a writer of another process in short steps, so a freed lock is
// taken within a fraction of a millisecond, and gives up after the busy
// timeout. (SQLite's own waits grow to 100 ms steps, which is what a
// submission's latency then shows.)
int waitForLock(void* started, int count) {
  using Clock = std::chrono::steady_clock;
  auto& start = *static_cast<Clock::time_point*>(started);
  // count is the number of earlier calls for the same lock, so 0 starts a new wait and restarts
  // the clock. Returning 0 makes SQLite give up with a busy error, 1 makes it try again.
  if (count == 0) start = Clock::now();
  if (Clock::now() - start > std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
  // The first twenty sleeps add up to 1 ms or a little more; after that longer steps spare the
  // processor.
  std::this_thread::sleep_for(std::chrono::microseconds(count < 20 ? 50 : 250));
  return 1;
}

}  // namespace

SqliteStore::~SqliteStore() {
  // Statements go first, since sqlite3_close refuses while one is left. Finalizing null does
  // nothing, so an open() that stopped halfway is cleaned up as well.
  for (sqlite3_stmt* st : {submit_, page_, walk_, row_, find_, markProven_, replay_})
    sqlite3_finalize(st);
  if (db_) sqlite3_close(db_);
}

// In the query methods this runs before the InUse guard resets the statement, so the message is
// that of the failed step.
bool SqliteStore::fail() {
  error_ = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
  return false;
}

bool SqliteStore::open(const std::string& path) {
  // SQLite usually hands out a handle even when opening fails; fail() reads the message from it
  // and the destructor closes it.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return fail();
  sqlite3_busy_handler(db_, waitForLock, &waitStarted_);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                        &message);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The message is copied before it is freed; freeing null is allowed.
    error_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
  }
  struct {
    sqlite3_stmt** st;
    const char* sql;
  } statements[] = {{&submit_, kSubmit}, {&page_, kPage},   {&walk_, kWalk},    {&row_, kRow},
                    {&find_, kFind},     {&markProven_, kMarkProven}, {&replay_, kReplay}};
  // Preparing needs the table to exist, so it follows the schema.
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
  // One changed row means a new name or a better score. If the kept score stands, the step still
  // ends in SQLITE_DONE, with 0 changes.
  stored = sqlite3_changes(db_) == 1;
  return true;
}

namespace {

RankingRow rowFrom(sqlite3_stmt* st, int64_t rank) {
  RankingRow row;
  row.rank = rank;
  row.name = columnText(st, 0);
  row.entry = entryOf(sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3));
  row.date = columnText(st, 4);
  row.proven = sqlite3_column_int(st, 5) != 0;
  return row;
}

}  // namespace

// Without a filter the database skips to the offset itself; with one, the rows are walked and
// counted here. Either way a row carries its rank in the full ranking, not its place among the
// hits.
bool SqliteStore::page(const PageRequest& request, std::vector<RankingRow>& rows) {
  rows.clear();
  int rc = SQLITE_DONE;
  if (request.search.empty() && !request.provenOnly) {
    InUse use{page_};
    sqlite3_bind_int(page_, 1, request.limit);
    sqlite3_bind_int64(page_, 2, request.offset);
    while ((rc = sqlite3_step(page_)) == SQLITE_ROW)
      rows.push_back(rowFrom(page_, request.offset + static_cast<int64_t>(rows.size()) + 1));
    return rc == SQLITE_DONE || fail();
  }
  // A valid UTF-8 name holds the search's characters exactly when it holds its bytes.
  std::vector<std::pair<int64_t, std::string>> hits;
  {
    InUse use{walk_};
    int64_t rank = 0, matched = 0;
    // The limit is tested before the step, so a full page ends the walk with rc still SQLITE_ROW.
    // That is why rc is judged below only when hits fell short.
    while (static_cast<int64_t>(hits.size()) < request.limit && (rc = sqlite3_step(walk_)) == SQLITE_ROW) {
      ++rank;
      if (request.provenOnly && sqlite3_column_int(walk_, 1) == 0) continue;
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(walk_, 0));
      std::string_view text(name ? name : "", static_cast<size_t>(sqlite3_column_bytes(walk_, 0)));
      if (!request.search.empty() && text.find(request.search) == std::string_view::npos) continue;
      // matched also counts the hits that the offset skips: with offset 2 and hits at ranks 3, 8,
      // 9 and 15, ranks 9 and 15 are kept. The name is copied because the next step invalidates
      // SQLite's text.
      if (matched++ >= request.offset) hits.emplace_back(rank, std::string(text));
    }
    if (static_cast<int64_t>(hits.size()) < request.limit && rc != SQLITE_DONE) return fail();
  }
  // The walk collects just ranks and names, and the full rows are fetched by key. A row that has
  // vanished since then is left out.
  for (const auto& [rank, name] : hits) {
    InUse use{row_};
    bindText(row_, 1, name);
    if ((rc = sqlite3_step(row_)) == SQLITE_ROW) rows.push_back(rowFrom(row_, rank));
    else if (rc != SQLITE_DONE) return fail();
  }
  return true;
}

bool SqliteStore::find(const std::string& name, RankingRow& row, bool& found) {
  InUse use{find_};
  bindText(find_, 1, name);
  int rc = sqlite3_step(find_);
  found = rc == SQLITE_ROW;
  // No row is a normal outcome: found is false and the call still succeeds.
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
  // 0 changes means that the name is gone or its entry differs, which is not an error.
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
    // Copied at once, since SQLite's memory is valid only until the guard resets the statement.
    replay.assign(data, data + sqlite3_column_bytes(replay_, 0));
    return true;
  }
  return rc == SQLITE_DONE || fail();
}
