/*
 * Keeps the ranking in a PostgreSQL table and serves it through prepared statements. open
 * remembers the connection string and connects; each connect applies the session settings, creates
 * the table and index if they are missing, and prepares the statements. A request then packs its
 * values into Params and goes through VX_PG_RUN, which reconnects if needed and leaves the method
 * with false and error_ set on failure. A true return says only that the database answered;
 * stored, found and marked carry the outcome.
 */
#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace {

// Creating the table is serialised among the processes that start together.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7919104729);"
    "CREATE TABLE IF NOT EXISTS ranking ("
    " name TEXT COLLATE \"C\" PRIMARY KEY,"
    " score BIGINT NOT NULL, chain INTEGER NOT NULL, best_fever_chain INTEGER NOT NULL,"
    " date TEXT NOT NULL, submitted BIGINT NOT NULL,"
    " proven INTEGER NOT NULL DEFAULT 0, replay BYTEA);"
    "CREATE INDEX IF NOT EXISTS ranking_order ON ranking (score DESC, submitted, name) INCLUDE (proven);"
    "COMMIT;";

// A locked row or table gives up after the same wait as the SQLite store.
// Every statement here is meant to walk an index; a plan that reads the whole
// table instead (chosen from a generic plan's guess of a third of the rows,
// or from statistics of a table still growing) would make each submission
// cost as much as the ranking is long.
constexpr const char* kSession =
    "SET lock_timeout = '2s'; SET statement_timeout = '30s'; SET enable_seqscan = off;";

struct Prepared {
  const char* name;
  const char* sql;
  int params;
};

// Values are bound by position, so each method must add its parameters in the order of $1, $2 and
// so on. The order score DESC, submitted, name is shared by the index, the page statements and the
// count in "rank"; changing it in one place would make ranks and pages disagree. The name, being
// the key, settles the last ties. "deep_page" sorts again outside because a join promises no
// order.
const Prepared kStatements[] = {
    {"submit",
     "INSERT INTO ranking AS r (name, score, chain, best_fever_chain, date, submitted, proven, replay)"
     " VALUES ($1, $2, $3, $4, $5, $6, 0, NULL)"
     " ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, chain = EXCLUDED.chain,"
     " best_fever_chain = EXCLUDED.best_fever_chain, date = EXCLUDED.date,"
     " submitted = EXCLUDED.submitted, proven = 0, replay = NULL"
     " WHERE EXCLUDED.score > r.score",
     6},
    {"page",
     "SELECT name, score, chain, best_fever_chain, date, proven FROM ranking"
     " ORDER BY score DESC, submitted, name LIMIT $1 OFFSET $2",
     2},
    // Deep pages skip their rows in the index alone and read only their own.
    {"deep_page",
     "SELECT r.name, r.score, r.chain, r.best_fever_chain, r.date, r.proven FROM"
     " (SELECT name FROM ranking ORDER BY score DESC, submitted, name LIMIT $1 OFFSET $2) AS o"
     " JOIN ranking AS r ON r.name = o.name"
     " ORDER BY r.score DESC, r.submitted, r.name",
     2},
    {"filtered_page",
     "SELECT rank, name, score, chain, best_fever_chain, date, proven FROM"
     " (SELECT rank, o.name FROM"
     "  (SELECT row_number() OVER (ORDER BY score DESC, submitted, name) AS rank, name, proven"
     "   FROM ranking) AS o"
     "  WHERE ($3 = '' OR strpos(o.name, $3) > 0) AND ($4 = 0 OR o.proven = 1)"
     "  ORDER BY rank LIMIT $1 OFFSET $2) AS hits"
     " JOIN ranking USING (name) ORDER BY rank",
     4},
    {"find", "SELECT score, chain, best_fever_chain, date, proven, submitted FROM ranking WHERE name = $1", 1},
    // The rank counts with the row's own values, so the plan sees them.
    {"rank",
     "SELECT (SELECT count(*) FROM ranking WHERE score > $1) +"
     " (SELECT count(*) FROM ranking WHERE score = $1 AND"
     "  (submitted < $2 OR (submitted = $2 AND name < $3))) + 1",
     3},
    {"mark_proven",
     "UPDATE ranking SET proven = 1, replay = $1 WHERE name = $2 AND score = $3 AND chain = $4"
     " AND best_fever_chain = $5",
     5},
    {"replay", "SELECT replay FROM ranking WHERE name = $1 AND proven = 1", 1},
};

// From this offset on, the rows skipped are not read from the table.
constexpr int64_t kDeepOffset = 5000;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Reads a text-format column only. An SQL NULL comes back from PQgetvalue as an empty string and
// so reads as 0.
int64_t number(const PGresult* r, int row, int col) {
  return std::strtoll(PQgetvalue(r, row, col), nullptr, 10);
}

std::string text(const PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// Parameters as text, except those given as bytes (binary).
struct Params {
  // The two lists run in parallel: binary[i] is the format of values[i], so whatever adds a value
  // must add its flag.
  std::vector<std::string> values;
  std::vector<int> binary;
  Params& add(std::string v) {
    values.push_back(std::move(v));
    binary.push_back(0);
    return *this;
  }
  Params& add(int64_t v) { return add(std::to_string(v)); }
  Params& addBytes(const std::vector<uint8_t>& v) {
    values.emplace_back(v.begin(), v.end());
    binary.push_back(1);
    return *this;
  }
};

}  // namespace

PostgresStore::~PostgresStore() {
  if (conn_) PQfinish(conn_);
}

bool PostgresStore::open(const std::string& connection) {
  connection_ = connection;
  return connect();
}

bool PostgresStore::connect() {
  if (conn_) PQfinish(conn_);
  // An unreachable server answers within two seconds unless the setting says otherwise.
  const char* keys[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
  // The final 1 lets dbname be a whole connection string. Later entries win over earlier ones, so
  // the timeout and encoding placed before it are defaults that the string can override.
  const char* values[] = {"2", "UTF8", connection_.c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    error_ = conn_ ? PQerrorMessage(conn_) : "cannot reach the database";
    while (!error_.empty() && error_.back() == '\n') error_.pop_back();
    return false;
  }
  // The settings go first so that their timeouts already hold while the schema waits for its lock.
  // PQexec stops at the first error and returns the last result, so one check covers all the
  // commands in a string.
  for (const char* sql : {kSession, kSchema}) {
    Result r(PQexec(conn_, sql), PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
      error_ = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      return false;
    }
  }
  return prepareAll();
}

bool PostgresStore::prepareAll() {
  // Prepared statements live in the server's session, so a new connection has none of them.
  for (const Prepared& p : kStatements) {
    Result r(PQprepare(conn_, p.name, p.sql, p.params, nullptr), PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      error_ = PQerrorMessage(conn_);
      // The connection is dropped because its status is still good: ready would otherwise accept
      // it with statements missing.
      PQfinish(conn_);
      conn_ = nullptr;
      return false;
    }
  }
  return true;
}

// A connection lost since the last request is made again before this one.
bool PostgresStore::ready() {
  // PQstatus gives the state libpq last recorded and asks the server nothing, so a call that runs
  // into a dropped connection fails and the next one reconnects.
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
  return connect();
}

namespace {

// Runs a prepared statement; results come back as text, or as bytes when
// binaryResult is set.
PGresult* run(pg_conn* conn, const char* name, const Params& p, bool binaryResult = false) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (const std::string& v : p.values) {
    // The pointers refer to the strings in p, which must outlive the call. libpq reads text values
    // up to their terminating zero and uses the lengths only for binary ones. A null pointer would
    // mean SQL NULL; data() of an empty string is not null, so it arrives as an empty value.
    values.push_back(v.data());
    lengths.push_back(static_cast<int>(v.size()));
  }
  return PQexecPrepared(conn, name, static_cast<int>(values.size()), values.data(), lengths.data(),
                        p.binary.data(), binaryResult ? 1 : 0);
}

}  // namespace

// Declares result in the calling method and returns false from that method on failure, so it fits
// only in a bool member and needs a fresh result name for each use in a scope. ready comes first
// because it may replace conn_. libpq can return a null result, which counts as an error but has
// no message; the fixed text covers that case.
#define VX_PG_RUN(result, ...)                                            \
  if (!ready()) return false;                                             \
  Result result(run(conn_, __VA_ARGS__), PQclear);                        \
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK &&                 \
      PQresultStatus(result.get()) != PGRES_TUPLES_OK) {                  \
    error_ = PQresultErrorMessage(result.get());                          \
    while (!error_.empty() && error_.back() == '\n') error_.pop_back();   \
    if (error_.empty()) error_ = "the database connection was lost";      \
    return false;                                                         \
  }

bool PostgresStore::submit(const Submission& s, int64_t submittedMicros, bool& stored) {
  Params p;
  p.add(s.name).add(scoreKey(s.entry)).add(int64_t{s.entry.chain}).add(int64_t{s.entry.bestFeverChain});
  p.add(s.date).add(submittedMicros);
  VX_PG_RUN(r, "submit", p);
  // The upsert touches a row only for a new name or a higher score, and a replaced row loses its
  // proof. With 500 stored, 501 gives "1" and another 500 gives "0", keeping the older row.
  stored = std::string(PQcmdTuples(r.get())) == "1";
  return true;
}

bool PostgresStore::page(const PageRequest& request, std::vector<RankingRow>& rows) {
  const bool filtered = !request.search.empty() || request.provenOnly;
  Params p;
  p.add(int64_t{request.limit}).add(request.offset);
  if (filtered) p.add(request.search).add(int64_t{request.provenOnly ? 1 : 0});
  // An unfiltered offset of 4900 uses "page" and 5000 already "deep_page". The old rows are
  // cleared only after the statement succeeds, so a failure leaves the caller's list as it was.
  VX_PG_RUN(r, filtered ? "filtered_page" : request.offset < kDeepOffset ? "page" : "deep_page", p);
  rows.clear();
  const int first = filtered ? 1 : 0;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    RankingRow row;
    // A filtered hit carries its rank in the full list as column 0, which shifts the other columns
    // by one. Unfiltered rows follow each other without gaps, so offset 200 starts at rank 201.
    row.rank = filtered ? number(r.get(), i, 0) : request.offset + i + 1;
    row.name = text(r.get(), i, first);
    row.entry = entryOf(number(r.get(), i, first + 1), number(r.get(), i, first + 2),
                        number(r.get(), i, first + 3));
    row.date = text(r.get(), i, first + 4);
    row.proven = number(r.get(), i, first + 5) != 0;
    rows.push_back(std::move(row));
  }
  return true;
}

bool PostgresStore::find(const std::string& name, RankingRow& row, bool& found) {
  Params p;
  p.add(name);
  VX_PG_RUN(r, "find", p);
  found = PQntuples(r.get()) == 1;
  if (!found) return true;
  row.name = name;
  row.entry = entryOf(number(r.get(), 0, 0), number(r.get(), 0, 1), number(r.get(), 0, 2));
  row.date = text(r.get(), 0, 3);
  row.proven = number(r.get(), 0, 4) != 0;
  Params q;
  q.add(scoreKey(row.entry)).add(number(r.get(), 0, 5)).add(name);
  // Rank is one more than the number of rows ahead: those with a higher score, then equal scores
  // submitted earlier, then equal times with a smaller name. Two rows above and none tied give 3.
  VX_PG_RUN(rank, "rank", q);
  row.rank = number(rank.get(), 0, 0);
  return true;
}

bool PostgresStore::markProven(const std::string& name, const RankingEntry& entry,
                               const std::vector<uint8_t>& replay, bool& marked) {
  Params p;
  p.addBytes(replay).add(name).add(scoreKey(entry)).add(int64_t{entry.chain});
  p.add(int64_t{entry.bestFeverChain});
  // The score and both chains must still match, so if the entry was replaced by a different result
  // in the meantime, no row is updated and marked is false.
  VX_PG_RUN(r, "mark_proven", p);
  marked = std::string(PQcmdTuples(r.get())) == "1";
  return true;
}

bool PostgresStore::replayOf(const std::string& name, std::vector<uint8_t>& replay) {
  Params p;
  p.add(name);
  // Asking for a binary result brings the replay as raw bytes; in text format a BYTEA arrives
  // escaped. A name that is unknown or unproven leaves replay empty and still returns true.
  VX_PG_RUN(r, "replay", p, true);
  replay.clear();
  if (PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, 0)) {
    auto* data = reinterpret_cast<const uint8_t*>(PQgetvalue(r.get(), 0, 0));
    replay.assign(data, data + PQgetlength(r.get(), 0, 0));
  }
  return true;
}
