// The ranking in an SQLite file: WAL with a full flush at every commit, so an
// acknowledged submission survives a power loss; statements prepared once.
// Triggers keep the range counts and the name search index with the rows,
// so every write, whoever makes it, keeps them right.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// The table as this code makes it; an older one (replay bytes in the row, no
// skeleton) is brought up to it by bringUpToDate.
constexpr const char* kRankingTable =
    "CREATE TABLE IF NOT EXISTS ranking ("
    " name TEXT PRIMARY KEY,"
    " score INTEGER NOT NULL, chain INTEGER NOT NULL, best_fever_chain INTEGER NOT NULL,"
    " date TEXT NOT NULL, submitted INTEGER NOT NULL,"
    " proven INTEGER NOT NULL DEFAULT 0, proof BLOB, skeleton TEXT);";

#define VX_NOT_BULK "NOT EXISTS (SELECT 1 FROM ranking_meta WHERE key = 'bulk')"

constexpr const char* kSchema =
    "CREATE INDEX IF NOT EXISTS ranking_order ON ranking (score DESC, submitted, name, proven);"
    "CREATE INDEX IF NOT EXISTS ranking_proven ON ranking (score DESC, submitted, name) WHERE proven = 1;"
    "CREATE UNIQUE INDEX IF NOT EXISTS ranking_proof ON ranking (proof) WHERE proof IS NOT NULL;"
    "CREATE UNIQUE INDEX IF NOT EXISTS ranking_skeleton ON ranking (skeleton) WHERE skeleton IS NOT NULL;"
    "CREATE TABLE IF NOT EXISTS replays (sha BLOB PRIMARY KEY, bytes BLOB NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS rank_counts (tree INTEGER NOT NULL, depth INTEGER NOT NULL,"
    " bucket INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (tree, depth, bucket)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS rank_depths (d INTEGER PRIMARY KEY);"
    "INSERT OR IGNORE INTO rank_depths VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9);"
    // Tree 0 counts every entry, tree 1 the proven ones.
    "CREATE TABLE IF NOT EXISTS rank_trees (t INTEGER PRIMARY KEY);"
    "INSERT OR IGNORE INTO rank_trees VALUES (0), (1);"
    "CREATE VIRTUAL TABLE IF NOT EXISTS name_search USING fts5(name, tokenize = 'trigram case_sensitive 1');"
    "CREATE TABLE IF NOT EXISTS ranking_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    // A bulk load (the 'bulk' mark, inside its own transaction) counts once
    // at its end instead of at every row.
    "DROP TRIGGER IF EXISTS ranking_added; DROP TRIGGER IF EXISTS ranking_changed;"
    "DROP TRIGGER IF EXISTS ranking_removed;"
    "CREATE TRIGGER IF NOT EXISTS ranking_added AFTER INSERT ON ranking BEGIN"
    " INSERT INTO name_search (name) VALUES (new.name);"
    " INSERT INTO rank_counts (tree, depth, bucket, n)"
    "  SELECT t, d, new.score >> (4 * d), 1 FROM rank_trees, rank_depths WHERE (t = 0 OR new.proven <> 0) AND " VX_NOT_BULK
    "  ON CONFLICT (tree, depth, bucket) DO UPDATE SET n = n + excluded.n;"
    " END;"
    "CREATE TRIGGER IF NOT EXISTS ranking_changed AFTER UPDATE OF score, proven ON ranking"
    " WHEN old.score <> new.score OR old.proven <> new.proven BEGIN"
    " INSERT INTO rank_counts (tree, depth, bucket, n)"
    "  SELECT t, d, old.score >> (4 * d), -1 FROM rank_trees, rank_depths WHERE (t = 0 OR old.proven <> 0) AND " VX_NOT_BULK
    "  ON CONFLICT (tree, depth, bucket) DO UPDATE SET n = n + excluded.n;"
    " INSERT INTO rank_counts (tree, depth, bucket, n)"
    "  SELECT t, d, new.score >> (4 * d), 1 FROM rank_trees, rank_depths WHERE (t = 0 OR new.proven <> 0) AND " VX_NOT_BULK
    "  ON CONFLICT (tree, depth, bucket) DO UPDATE SET n = n + excluded.n;"
    " END;"
    "CREATE TRIGGER IF NOT EXISTS ranking_proof_dropped AFTER UPDATE OF proof ON ranking"
    " WHEN old.proof IS NOT NULL AND (new.proof IS NULL OR new.proof <> old.proof) BEGIN"
    " DELETE FROM replays WHERE sha = old.proof;"
    " END;"
    "CREATE TRIGGER IF NOT EXISTS ranking_removed AFTER DELETE ON ranking BEGIN"
    " DELETE FROM name_search WHERE name = old.name;"
    " INSERT INTO rank_counts (tree, depth, bucket, n)"
    "  SELECT t, d, old.score >> (4 * d), -1 FROM rank_trees, rank_depths WHERE (t = 0 OR old.proven <> 0) AND " VX_NOT_BULK
    "  ON CONFLICT (tree, depth, bucket) DO UPDATE SET n = n + excluded.n;"
    " DELETE FROM replays WHERE sha = old.proof;"
    " END;";

constexpr const char* kRebuildSearch =
    "DELETE FROM name_search;"
    "INSERT INTO name_search (name) SELECT name FROM ranking;";

// Version 3: counts (not kept row by row in a bulk load), search index,
// replays by SHA-256, skeletons.
constexpr const char* kSchemaVersion = "3";

#define VX_COLUMNS "name, score, chain, best_fever_chain, date, proven, submitted"

constexpr const char* kSubmit =
    "INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted, proven, proof, skeleton)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, NULL, ?7)"
    " ON CONFLICT (name) DO UPDATE SET score = excluded.score, chain = excluded.chain,"
    " best_fever_chain = excluded.best_fever_chain, date = excluded.date,"
    " submitted = excluded.submitted, proven = 0, proof = NULL"
    " WHERE excluded.score > ranking.score";
constexpr const char* kSkeletonOwner = "SELECT name FROM ranking WHERE skeleton = ?1";
constexpr const char* kRow = "SELECT " VX_COLUMNS " FROM ranking WHERE name = ?1";
// Entries above a score: the ranges beside the score's own at each depth.
// Then the entries of the same score that came first.
constexpr const char* kRank =
    // (CROSS JOIN keeps the depths outside: each depth one range search.)
    "SELECT (SELECT coalesce(sum(c.n), 0) FROM rank_depths AS v CROSS JOIN rank_counts AS c"
    "  WHERE c.tree = 0 AND c.depth = v.d AND c.bucket > (?1 >> (4 * v.d)) AND c.bucket <= ((?1 >> (4 * v.d)) | 15))"
    " + (SELECT count(*) FROM ranking WHERE score = ?1 AND (submitted, name) < (?2, ?3)) + 1";
constexpr const char* kTreeSize = "SELECT coalesce(sum(n), 0) FROM rank_counts WHERE tree = ?1 AND depth = 9";
constexpr const char* kChildren =
    "SELECT bucket, n FROM rank_counts WHERE tree = ?1 AND depth = ?2 AND bucket BETWEEN ?3 AND ?4"
    " ORDER BY bucket DESC";
// The proven list's own statements name its index: the planner would
// otherwise take the ranking's and skip the unproven rows one by one.
constexpr const char* kKeyAt =
    "SELECT submitted, name FROM ranking WHERE score = ?1 ORDER BY submitted, name LIMIT 1 OFFSET ?2";
constexpr const char* kProvenKeyAt =
    "SELECT submitted, name FROM ranking INDEXED BY ranking_proven WHERE score = ?1 AND proven = 1"
    " ORDER BY submitted, name LIMIT 1 OFFSET ?2";
constexpr const char* kFromKey =
    "SELECT " VX_COLUMNS " FROM ranking WHERE score = ?1 AND (submitted, name) >= (?2, ?3)"
    " ORDER BY submitted, name LIMIT ?4";
constexpr const char* kBelow =
    "SELECT " VX_COLUMNS " FROM ranking WHERE score < ?1 ORDER BY score DESC, submitted, name LIMIT ?2";
constexpr const char* kProvenFromKey =
    "SELECT " VX_COLUMNS " FROM ranking INDEXED BY ranking_proven WHERE score = ?1 AND (submitted, name) >= (?2, ?3) AND proven = 1"
    " ORDER BY submitted, name LIMIT ?4";
constexpr const char* kProvenBelow =
    "SELECT " VX_COLUMNS " FROM ranking INDEXED BY ranking_proven WHERE score < ?1 AND proven = 1"
    " ORDER BY score DESC, submitted, name LIMIT ?2";
// A search of three characters or more goes through the trigram index; the
// literal test (instr) keeps the answer exact whatever the index matched.
constexpr const char* kSearchCount =
    "SELECT count(*) FROM (SELECT 1 FROM name_search WHERE name_search MATCH ?1 LIMIT ?2)";
constexpr const char* kSearch =
    "SELECT r.name, r.score, r.chain, r.best_fever_chain, r.date, r.proven, r.submitted, count(*) OVER ()"
    " FROM (SELECT name FROM name_search WHERE name_search MATCH ?1) AS s"
    " JOIN ranking AS r ON r.name = s.name"
    " WHERE instr(r.name, ?2) > 0 AND (?3 = 0 OR r.proven = 1)"
    " ORDER BY r.score DESC, r.submitted, r.name LIMIT ?4 OFFSET ?5";
// A shorter one finds the names that start with it, through the name's own
// index: every name with that start sorts from it up to prefixEnd.
constexpr const char* kPrefixCount =
    "SELECT count(*) FROM (SELECT 1 FROM ranking WHERE name >= ?1 AND name < ?2 LIMIT ?3)";
constexpr const char* kPrefix =
    "SELECT " VX_COLUMNS ", count(*) OVER () FROM ranking"
    " WHERE name >= ?1 AND name < ?2 AND (?3 = 0 OR proven = 1)"
    " ORDER BY score DESC, submitted, name LIMIT ?4 OFFSET ?5";
constexpr const char* kProofOwner = "SELECT name FROM ranking WHERE proof = ?1";
constexpr const char* kKeepReplay = "INSERT OR IGNORE INTO replays (sha, bytes) VALUES (?1, ?2)";
constexpr const char* kMarkProven =
    "UPDATE ranking SET proven = 1, proof = ?1 WHERE name = ?2 AND score = ?3 AND chain = ?4"
    " AND best_fever_chain = ?5";
constexpr const char* kReplay =
    "SELECT bytes FROM replays WHERE sha = (SELECT proof FROM ranking WHERE name = ?1 AND proven = 1)";
constexpr const char* kAll = "SELECT " VX_COLUMNS " FROM ranking ORDER BY score DESC, submitted, name";

// One use of a prepared statement: binds in order, and resets it however
// the use ends.
class Use {
 public:
  explicit Use(sqlite3_stmt* st) : st_(st) {}
  ~Use() {
    if (st_) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  explicit operator bool() const { return st_ != nullptr; }
  Use& bind(int64_t v) {
    sqlite3_bind_int64(st_, ++at_, v);
    return *this;
  }
  Use& bind(const std::string& s) {
    sqlite3_bind_text(st_, ++at_, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Use& bindBlob(const std::vector<uint8_t>& b) {
    sqlite3_bind_blob(st_, ++at_, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Use& bindNull() {
    sqlite3_bind_null(st_, ++at_);
    return *this;
  }
  int step() { return sqlite3_step(st_); }
  int64_t integer(int i) const { return sqlite3_column_int64(st_, i); }
  std::string text(int i) const {
    const unsigned char* t = sqlite3_column_text(st_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st_, i)))
             : std::string();
  }
  std::vector<uint8_t> blob(int i) const {
    auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(st_, i));
    return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(st_, i)) : std::vector<uint8_t>();
  }
  RankingRow row() const {
    RankingRow r;
    r.name = text(0);
    r.entry = entryOf(integer(1), integer(2), integer(3));
    r.date = text(4);
    r.proven = integer(5) != 0;
    r.submitted = integer(6);
    return r;
  }

 private:
  sqlite3_stmt* st_;
  int at_ = 0;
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

// An FTS5 string: the text in double quotes, its own doubled.
std::string ftsPhrase(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

SqliteStore::~SqliteStore() {
  for (auto& [sql, st] : prepared_) sqlite3_finalize(st);
  if (db_) sqlite3_close(db_);
}

bool SqliteStore::fail() { return fail(db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN); }

bool SqliteStore::fail(int rc) {
  const int primary = rc & 0xff;
  damaged_ = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  error_ = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
  if (damaged_) error_ = "the database file is damaged: " + error_;
  return false;
}

bool SqliteStore::exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return true;
  fail(rc);
  if (message) error_ += std::string(" (") + message + ")";
  sqlite3_free(message);
  return false;
}

sqlite3_stmt* SqliteStore::statement(const char* sql) {
  auto at = prepared_.find(sql);
  if (at != prepared_.end()) return at->second;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    fail();
    return nullptr;
  }
  prepared_.emplace(sql, st);
  return st;
}

bool SqliteStore::open(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return fail();
  sqlite3_busy_handler(db_, waitForLock, &waitStarted_);
  // 64 MiB of pages per process: a submission touches a few pages of each
  // depth's counts, which at a million names no longer fit the default 2 MiB.
  if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;")) return false;
  // A damaged file is found before anything is read from it or written into
  // it. SQLite writes whole pages only, so a length that is not a whole
  // number of them is a file cut short (which quick_check may not notice
  // when the lost bytes were in a row's content).
  {
    sqlite3_stmt* st = nullptr;
    int64_t pageSize = 0;
    if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    std::error_code ec;
    const auto length = static_cast<int64_t>(std::filesystem::file_size(path, ec));
    if (!ec && pageSize > 0 && length % pageSize != 0) {
      damaged_ = true;
      error_ = "the database file is damaged: its length (" + std::to_string(length) +
               " bytes) is not a whole number of its " + std::to_string(pageSize) + "-byte pages";
      return false;
    }
  }
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(20)", -1, &st, nullptr) != SQLITE_OK) return fail();
    std::string report;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* line = sqlite3_column_text(st, 0);
      std::string text = line ? reinterpret_cast<const char*>(line) : "";
      if (text != "ok") report += (report.empty() ? "" : "; ") + text;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc);
    if (!report.empty()) {
      damaged_ = true;
      error_ = "the database file is damaged: " + report;
      return false;
    }
  }
  return bringUpToDate();
}

// Brings a store made by this code or an older one up to date in one
// transaction, at most once: the other processes that open it meanwhile wait
// for it and then find it done.
bool SqliteStore::bringUpToDate() {
  if (!exec("BEGIN IMMEDIATE")) return false;
  auto rollback = [&] {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  auto meta = [&](const char* key) -> std::optional<std::string> {
    sqlite3_stmt* st = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM ranking_meta WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
      return value;  // no meta table yet
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return value;
  };
  const std::string probe = skeletonRuleProbe();
  if (meta("schema") == kSchemaVersion && meta("skeleton_probe") == probe) return exec("COMMIT") || rollback();

  // Which columns an existing table has.
  std::set<std::string> columns;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('ranking')", -1, &st, nullptr) != SQLITE_OK)
      return fail() || rollback();
    while (sqlite3_step(st) == SQLITE_ROW) columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  if (!exec(kRankingTable)) return rollback();
  if (!columns.empty() && !columns.count("proof")) {
    // Replay bytes move out of the rows into their own table. A replay that
    // proved several entries keeps proving only the best ranked of them.
    if (!exec("ALTER TABLE ranking ADD COLUMN proof BLOB; ALTER TABLE ranking ADD COLUMN skeleton TEXT;"
              "CREATE TABLE IF NOT EXISTS replays (sha BLOB PRIMARY KEY, bytes BLOB NOT NULL) WITHOUT ROWID;"))
      return rollback();
    if (columns.count("replay")) {
      std::vector<std::pair<std::string, std::vector<uint8_t>>> proofs;
      {
        Use use{statement("SELECT name, replay FROM ranking WHERE proven = 1 AND replay IS NOT NULL"
                          " ORDER BY score DESC, submitted, name")};
        if (!use) return rollback();
        int rc;
        while ((rc = use.step()) == SQLITE_ROW) proofs.emplace_back(use.text(0), use.blob(1));
        if (rc != SQLITE_DONE) return fail(rc) || rollback();
      }
      std::set<std::vector<uint8_t>> seen;
      for (const auto& [name, bytes] : proofs) {
        const std::vector<uint8_t> sha = sha256(bytes);
        if (!seen.insert(sha).second) {
          Use unprove{statement("UPDATE ranking SET proven = 0 WHERE name = ?1")};
          if (!unprove || unprove.bind(name).step() != SQLITE_DONE) return fail() || rollback();
          continue;
        }
        Use keep{statement(kKeepReplay)};
        if (!keep || keep.bindBlob(sha).bindBlob(bytes).step() != SQLITE_DONE) return fail() || rollback();
        Use mark{statement("UPDATE ranking SET proof = ?1 WHERE name = ?2")};
        if (!mark || mark.bindBlob(sha).bind(name).step() != SQLITE_DONE) return fail() || rollback();
      }
      // Statements on the old layout go before the column does.
      for (auto& [sql, st] : prepared_) sqlite3_finalize(st);
      prepared_.clear();
      if (!exec("ALTER TABLE ranking DROP COLUMN replay;"))
        return rollback();
    }
  }
  if (!exec(kSchema)) return rollback();
  if (meta("schema") != kSchemaVersion && (!exec(kRebuildSearch) || !rebuildCounts())) return rollback();
  if (meta("skeleton_probe") != probe && !makeSkeletons()) return rollback();
  {
    Use set{statement("INSERT OR REPLACE INTO ranking_meta (key, value) VALUES ('schema', ?1), ('skeleton_probe', ?2)")};
    if (!set || set.bind(std::string(kSchemaVersion)).bind(probe).step() != SQLITE_DONE) return fail() || rollback();
  }
  return exec("COMMIT") || rollback();
}

// Every name's skeleton by the rule of today; of names that share one, the
// best ranked keeps it (the others stay, but no new name may take it).
bool SqliteStore::makeSkeletons() {
  if (!exec("UPDATE ranking SET skeleton = NULL WHERE skeleton IS NOT NULL")) return false;
  std::vector<std::string> names;
  {
    Use all{statement("SELECT name FROM ranking ORDER BY score DESC, submitted, name")};
    if (!all) return false;
    int rc;
    while ((rc = all.step()) == SQLITE_ROW) names.push_back(all.text(0));
    if (rc != SQLITE_DONE) return fail(rc);
  }
  for (const std::string& name : names) {
    Use set{statement("UPDATE OR IGNORE ranking SET skeleton = ?1 WHERE name = ?2")};
    if (!set || set.bind(nameSkeleton(name)).bind(name).step() != SQLITE_DONE) return fail();
  }
  return true;
}

bool SqliteStore::nameOfSkeleton(const std::string& skeleton, std::string& name) {
  Use use{statement(kSkeletonOwner)};
  if (!use) return false;
  const int rc = use.bind(skeleton).step();
  name = rc == SQLITE_ROW ? use.text(0) : "";
  return rc == SQLITE_ROW || rc == SQLITE_DONE || fail(rc);
}

bool SqliteStore::submit(const Submission& s, int64_t submittedMicros, SubmitResult& result) {
  result = {};
  const std::string skeleton = nameSkeleton(s.name);
  int rc;
  {
    Use use{statement(kSubmit)};
    if (!use) return false;
    use.bind(s.name).bind(scoreKey(s.entry)).bind(int64_t{s.entry.chain}).bind(int64_t{s.entry.bestFeverChain});
    use.bind(s.date).bind(submittedMicros).bind(skeleton);
    rc = use.step();
  }
  if (rc == SQLITE_DONE) {
    result.stored = sqlite3_changes(db_) == 1;
    return true;
  }
  // A new name whose skeleton another name holds: the unique index says so.
  if (rc == SQLITE_CONSTRAINT) {
    std::string owner;
    if (!nameOfSkeleton(skeleton, owner)) return false;
    if (!owner.empty() && owner != s.name) {
      result.tooLike = owner;
      return true;
    }
  }
  return fail(rc);
}

bool SqliteStore::rankOf(int64_t score, int64_t submitted, const std::string& name, int64_t& rank) {
  Use use{statement(kRank)};
  if (!use) return false;
  const int rc = use.bind(score).bind(submitted).bind(name).step();
  if (rc != SQLITE_ROW) return fail(rc);
  rank = use.integer(0);
  return true;
}

bool SqliteStore::treeSize(int tree, int64_t& count) {
  Use use{statement(kTreeSize)};
  if (!use) return false;
  const int rc = use.bind(int64_t{tree}).step();
  if (rc != SQLITE_ROW) return fail(rc);
  count = use.integer(0);
  return true;
}

bool SqliteStore::size(int64_t& count) { return treeSize(0, count); }

bool SqliteStore::find(const std::string& name, RankingRow& row, bool& found) {
  {
    Use use{statement(kRow)};
    if (!use) return false;
    const int rc = use.bind(name).step();
    found = rc == SQLITE_ROW;
    if (!found) return rc == SQLITE_DONE || fail(rc);
    row = use.row();
  }
  return rankOf(scoreKey(row.entry), row.submitted, row.name, row.rank);
}

bool SqliteStore::page(const PageRequest& request, PageResult& result) {
  result = {};
  return request.search.empty() ? orderedPage(request, result) : searchPage(request, result);
}

// The whole ranking or its proven entries: the first row found by a walk
// down the range counts, the rest read on in the index from it.
bool SqliteStore::orderedPage(const PageRequest& request, PageResult& result) {
  const int tree = request.provenOnly ? 1 : 0;
  if (!treeSize(tree, result.matchCount)) return false;
  bool found = false;
  int64_t score = 0, before = 0;
  const RangeChildren children = [&](int depth, int64_t parent, std::vector<std::pair<int64_t, int64_t>>& out) {
    Use use{statement(kChildren)};
    if (!use) return false;
    use.bind(int64_t{tree}).bind(int64_t{depth}).bind(parent * 16).bind(parent * 16 + 15);
    int rc;
    while ((rc = use.step()) == SQLITE_ROW) out.emplace_back(use.integer(0), use.integer(1));
    return rc == SQLITE_DONE || fail(rc);
  };
  if (!findScoreAt(request.offset, children, found, score, before)) return false;
  if (!found) return true;
  int64_t submitted = 0;
  std::string name;
  {
    Use key{statement(tree ? kProvenKeyAt : kKeyAt)};
    if (!key) return false;
    const int rc = key.bind(score).bind(before).step();
    if (rc == SQLITE_DONE) return true;  // the counts ran ahead of the rows: none to show
    if (rc != SQLITE_ROW) return fail(rc);
    submitted = key.integer(0);
    name = key.text(1);
  }
  int rc;
  {
    Use from{statement(tree ? kProvenFromKey : kFromKey)};
    if (!from) return false;
    from.bind(score).bind(submitted).bind(name).bind(int64_t{request.limit});
    while ((rc = from.step()) == SQLITE_ROW) result.rows.push_back(from.row());
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if (static_cast<int>(result.rows.size()) < request.limit) {
    Use below{statement(tree ? kProvenBelow : kBelow)};
    if (!below) return false;
    below.bind(score).bind(int64_t{request.limit - static_cast<int>(result.rows.size())});
    while ((rc = below.step()) == SQLITE_ROW) result.rows.push_back(below.row());
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if (tree == 0) {
    for (size_t i = 0; i < result.rows.size(); ++i) result.rows[i].rank = request.offset + static_cast<int64_t>(i) + 1;
    return true;
  }
  for (RankingRow& row : result.rows)
    if (!rankOf(scoreKey(row.entry), row.submitted, row.name, row.rank)) return false;
  return true;
}

bool SqliteStore::searchPage(const PageRequest& request, PageResult& result) {
  const bool shortSearch = searchFindsPrefixes(request.search);
  const std::string phrase = ftsPhrase(request.search);
  std::string end = prefixEnd(request.search);
  if (end.empty()) end = "\xF5";  // above every UTF-8 text
  {
    Use count{statement(shortSearch ? kPrefixCount : kSearchCount)};
    if (!count) return false;
    if (shortSearch) count.bind(request.search).bind(end);
    else count.bind(phrase);
    const int rc = count.bind(kMaxSearchHits + 1).step();
    if (rc != SQLITE_ROW) return fail(rc);
    if (count.integer(0) > kMaxSearchHits) {
      result.tooManyHits = true;
      result.matchCount = count.integer(0);
      return true;
    }
  }
  {
    Use hits{statement(shortSearch ? kPrefix : kSearch)};
    if (!hits) return false;
    if (shortSearch) hits.bind(request.search).bind(end);
    else hits.bind(phrase).bind(request.search);
    hits.bind(int64_t{request.provenOnly ? 1 : 0}).bind(int64_t{request.limit}).bind(request.offset);
    int rc;
    while ((rc = hits.step()) == SQLITE_ROW) {
      result.rows.push_back(hits.row());
      result.matchCount = hits.integer(7);
    }
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if (result.rows.empty() && request.offset > 0) {
    // Past the last page: the count alone.
    PageRequest first = request;
    first.offset = 0;
    first.limit = 1;
    PageResult counted;
    if (!searchPage(first, counted)) return false;
    result.matchCount = counted.matchCount;
  }
  for (RankingRow& row : result.rows)
    if (!rankOf(scoreKey(row.entry), row.submitted, row.name, row.rank)) return false;
  return true;
}

bool SqliteStore::markProven(const std::string& name, const RankingEntry& entry, const std::vector<uint8_t>& replay,
                             ProofResult& result) {
  result = {};
  const std::vector<uint8_t> sha = sha256(replay);
  if (!exec("BEGIN IMMEDIATE")) return false;
  auto rollback = [&](bool ok) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
  };
  {
    Use owner{statement(kProofOwner)};
    if (!owner) return rollback(false);
    const int rc = owner.bindBlob(sha).step();
    if (rc == SQLITE_ROW && owner.text(0) != name) {
      result.provesOther = owner.text(0);
      return rollback(true);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rollback(fail(rc));
  }
  {
    Use keep{statement(kKeepReplay)};
    if (!keep || keep.bindBlob(sha).bindBlob(replay).step() != SQLITE_DONE) return rollback(fail());
  }
  {
    Use mark{statement(kMarkProven)};
    if (!mark) return rollback(false);
    mark.bindBlob(sha).bind(name).bind(scoreKey(entry)).bind(int64_t{entry.chain});
    if (mark.bind(int64_t{entry.bestFeverChain}).step() != SQLITE_DONE) return rollback(fail());
  }
  result.marked = sqlite3_changes(db_) == 1;
  if (!result.marked) return rollback(true);
  return exec("COMMIT") || rollback(false);
}

bool SqliteStore::proofOwner(const std::vector<uint8_t>& replay, std::string& name) {
  Use use{statement(kProofOwner)};
  if (!use) return false;
  const int rc = use.bindBlob(sha256(replay)).step();
  name = rc == SQLITE_ROW ? use.text(0) : "";
  return rc == SQLITE_ROW || rc == SQLITE_DONE || fail(rc);
}

bool SqliteStore::replayOf(const std::string& name, std::vector<uint8_t>& replay) {
  Use use{statement(kReplay)};
  if (!use) return false;
  replay.clear();
  const int rc = use.bind(name).step();
  if (rc == SQLITE_ROW) replay = use.blob(0);
  return rc == SQLITE_ROW || rc == SQLITE_DONE || fail(rc);
}

bool SqliteStore::beginBulk() {
  // A large page cache, so a long load rarely writes out pages it changes again.
  if (!exec("PRAGMA cache_size = -262144") || !exec("BEGIN IMMEDIATE")) return false;
  if (exec("INSERT OR REPLACE INTO ranking_meta (key, value) VALUES ('bulk', '1')")) return true;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// The counts made again from the rows in one walk of the ranking's index:
// scores come best first, so each depth's ranges come one after another and
// a running count per depth is all it takes.
bool SqliteStore::rebuildCounts() {
  if (!exec("DELETE FROM rank_counts")) return false;
  struct Run {
    int64_t bucket = -1, n = 0;
  };
  Run runs[2][kRangeDepths];
  auto emit = [&](int tree, int depth) {
    Run& run = runs[tree][depth];
    if (run.n == 0) return true;
    Use put{statement("INSERT INTO rank_counts (tree, depth, bucket, n) VALUES (?1, ?2, ?3, ?4)")};
    if (!put) return false;
    put.bind(int64_t{tree}).bind(int64_t{depth}).bind(run.bucket).bind(run.n);
    const int rc = put.step();
    run.n = 0;
    return rc == SQLITE_DONE || fail(rc);
  };
  Use all{statement("SELECT score, proven FROM ranking ORDER BY score DESC, submitted, name")};
  if (!all) return false;
  int rc;
  while ((rc = all.step()) == SQLITE_ROW) {
    const int64_t score = all.integer(0);
    const bool proven = all.integer(1) != 0;
    for (int tree = 0; tree < (proven ? 2 : 1); ++tree)
      for (int depth = 0; depth < kRangeDepths; ++depth) {
        const int64_t bucket = score >> (kRangeBits * depth);
        Run& run = runs[tree][depth];
        if (run.bucket != bucket && !emit(tree, depth)) return false;
        run.bucket = bucket;
        ++run.n;
      }
  }
  if (rc != SQLITE_DONE) return fail(rc);
  for (int tree = 0; tree < 2; ++tree)
    for (int depth = 0; depth < kRangeDepths; ++depth)
      if (!emit(tree, depth)) return false;
  return true;
}

bool SqliteStore::bulkPut(const Submission& s, int64_t submittedMicros) {
  // A skeleton another name holds makes the unique index refuse the row;
  // then it goes without one.
  for (bool withSkeleton : {true, false}) {
    Use use{statement(kSubmit)};
    if (!use) return false;
    use.bind(s.name).bind(scoreKey(s.entry)).bind(int64_t{s.entry.chain}).bind(int64_t{s.entry.bestFeverChain});
    use.bind(s.date).bind(submittedMicros);
    if (withSkeleton) use.bind(nameSkeleton(s.name));
    else use.bindNull();
    const int rc = use.step();
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_CONSTRAINT || !withSkeleton) return fail(rc);
  }
  return true;
}

bool SqliteStore::commitBulk() {
  return rebuildCounts() && exec("DELETE FROM ranking_meta WHERE key = 'bulk'") && exec("COMMIT");
}

void SqliteStore::rollbackBulk() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

bool SqliteStore::forEach(const std::function<bool(const RankingRow&)>& visit) {
  Use use{statement(kAll)};
  if (!use) return false;
  int rc;
  while ((rc = use.step()) == SQLITE_ROW)
    if (!visit(use.row())) return true;
  return rc == SQLITE_DONE || fail(rc);
}

bool SqliteStore::check(std::vector<std::string>& problems) {
  auto lines = [&](const char* sql, const char* label) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return fail();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      std::string line = text ? reinterpret_cast<const char*>(text) : "";
      if (line != "ok" && line != "0") problems.push_back(std::string(label) + line);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE || fail(rc);
  };
  if (!lines("PRAGMA integrity_check(100)", "")) return false;
  if (!problems.empty()) return true;  // the checks below read what may be damaged
  if (!lines("WITH stored AS (SELECT tree, depth, bucket, n FROM rank_counts WHERE n <> 0),"
             " counted AS (SELECT t, d, score >> (4 * d), count(*) FROM ranking, rank_trees, rank_depths"
             "  WHERE t = 0 OR proven <> 0 GROUP BY 1, 2, 3)"
             " SELECT (SELECT count(*) FROM (SELECT * FROM stored EXCEPT SELECT * FROM counted))"
             " + (SELECT count(*) FROM (SELECT * FROM counted EXCEPT SELECT * FROM stored))",
             "score range counts that differ from the entries: "))
    return false;
  if (!lines("SELECT (SELECT count(*) FROM ranking) - (SELECT count(*) FROM name_search)",
             "names missing from the search index: "))
    return false;
  if (!lines("SELECT count(*) FROM ranking WHERE proven = 1 AND"
             " (proof IS NULL OR NOT EXISTS (SELECT 1 FROM replays WHERE sha = proof))",
             "proven entries without their replay: "))
    return false;
  char* message = nullptr;
  if (sqlite3_exec(db_, "INSERT INTO name_search (name_search) VALUES ('integrity-check')", nullptr, nullptr,
                   &message) != SQLITE_OK) {
    problems.push_back(std::string("the name search index: ") + (message ? message : sqlite3_errmsg(db_)));
  }
  sqlite3_free(message);
  return true;
}

bool SqliteStore::queryPlans(std::vector<std::pair<std::string, std::string>>& plans) {
  const std::pair<const char*, const char*> statements[] = {
      {"submit", kSubmit},          {"skeleton owner", kSkeletonOwner},
      {"row", kRow},                {"rank", kRank},
      {"size", kTreeSize},          {"range children", kChildren},
      {"key at", kKeyAt},           {"proven key at", kProvenKeyAt},
      {"page from key", kFromKey},  {"page below", kBelow},
      {"proven from key", kProvenFromKey}, {"proven below", kProvenBelow},
      {"search count", kSearchCount}, {"search", kSearch},
      {"prefix count", kPrefixCount}, {"prefix", kPrefix},
      {"proof owner", kProofOwner}, {"mark proven", kMarkProven},
      {"replay", kReplay},
  };
  for (const auto& [what, sql] : statements) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
      return fail();
    std::string plan;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* detail = sqlite3_column_text(st, 3);
      plan += std::string(detail ? reinterpret_cast<const char*>(detail) : "") + "\n";
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc);
    plans.emplace_back(what, plan);
  }
  return true;
}
