// The ranking on PostgreSQL. A trigger notes each change of an entry's score
// or proof as a small row of rank_deltas, which concurrent submissions add
// side by side without waiting for each other; now and then one of them, the
// one that gets the fold lock, folds the notes into the range counts. Every
// count that is read adds the notes not yet folded, in the same snapshot.
#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

// Entries above a score: the ranges beside the score's own at each depth
// and the notes not folded yet, then those of the same score sent first.
// The rank statement, and the body of the function the lists call per row.
#define VX_RANK_SQL                                                                                          \
  " SELECT (SELECT coalesce(sum(c.n), 0) FROM generate_series(0, 9) AS v(d) JOIN rank_counts AS c"          \
  "   ON c.tree = 0 AND c.depth = v.d AND c.bucket > ($1::bigint >> (4 * v.d))"                            \
  "   AND c.bucket <= (($1::bigint >> (4 * v.d)) | 15))"                                                    \
  "  + (SELECT coalesce(sum(delta), 0) FROM rank_deltas WHERE tree = 0 AND score > $1::bigint)"             \
  "  + (SELECT count(*) FROM ranking WHERE score = $1::bigint AND (submitted, name) < ($2::bigint, $3::text)) + 1"

// Made or brought up to date by the first process that opens the store;
// the others wait for its lock and find everything there.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7919104729);"
    "CREATE TABLE IF NOT EXISTS ranking ("
    " name TEXT COLLATE \"C\" PRIMARY KEY,"
    " score BIGINT NOT NULL, chain INTEGER NOT NULL, best_fever_chain INTEGER NOT NULL,"
    " date TEXT NOT NULL, submitted BIGINT NOT NULL,"
    " proven INTEGER NOT NULL DEFAULT 0, proof BYTEA, skeleton TEXT COLLATE \"C\");"
    "ALTER TABLE ranking ADD COLUMN IF NOT EXISTS proof BYTEA;"
    "ALTER TABLE ranking ADD COLUMN IF NOT EXISTS skeleton TEXT COLLATE \"C\";"
    "CREATE TABLE IF NOT EXISTS replays (sha BYTEA PRIMARY KEY, bytes BYTEA NOT NULL);"
    // Replay bytes kept in the rows by an older layout move to their own
    // table; a replay that proved several entries proves only the best ranked.
    "DO $$ BEGIN"
    " IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()"
    "  AND table_name = 'ranking' AND column_name = 'replay') THEN"
    "  INSERT INTO replays (sha, bytes) SELECT DISTINCT ON (sha256(replay)) sha256(replay), replay FROM ranking"
    "   WHERE proven = 1 AND replay IS NOT NULL ON CONFLICT DO NOTHING;"
    "  UPDATE ranking AS r SET proof = k.sha FROM (SELECT DISTINCT ON (sha256(replay)) name, sha256(replay) AS sha"
    "   FROM ranking WHERE proven = 1 AND replay IS NOT NULL ORDER BY sha256(replay), score DESC, submitted, name) AS k"
    "   WHERE r.name = k.name;"
    "  UPDATE ranking SET proven = 0 WHERE proven = 1 AND proof IS NULL;"
    "  ALTER TABLE ranking DROP COLUMN replay;"
    "  DROP TABLE IF EXISTS rank_counts;"
    " END IF;"
    " END $$;"
    "CREATE INDEX IF NOT EXISTS ranking_order ON ranking (score DESC, submitted, name) INCLUDE (proven);"
    "CREATE INDEX IF NOT EXISTS ranking_proven ON ranking (score DESC, submitted, name) WHERE proven = 1;"
    "CREATE UNIQUE INDEX IF NOT EXISTS ranking_proof ON ranking (proof) WHERE proof IS NOT NULL;"
    "CREATE UNIQUE INDEX IF NOT EXISTS ranking_skeleton ON ranking (skeleton) WHERE skeleton IS NOT NULL;"
    "CREATE TABLE IF NOT EXISTS ranking_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS rank_deltas (tree SMALLINT NOT NULL, score BIGINT NOT NULL, delta INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS rank_deltas_score ON rank_deltas (tree, score);"
    // Every fold leaves the folded notes dead until a vacuum, and each read
    // of the notes passes over them: the table is vacuumed after every few
    // thousand of them rather than after a fifth of its size.
    "ALTER TABLE rank_deltas SET (autovacuum_vacuum_threshold = 2000, autovacuum_vacuum_scale_factor = 0,"
    " autovacuum_vacuum_cost_delay = 0);"
    "DO $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = 'rank_counts') THEN"
    "  CREATE TABLE rank_counts (tree SMALLINT NOT NULL, depth SMALLINT NOT NULL, bucket BIGINT NOT NULL,"
    "   n BIGINT NOT NULL, PRIMARY KEY (tree, depth, bucket));"
    "  DELETE FROM rank_deltas;"
    "  INSERT INTO rank_counts (tree, depth, bucket, n)"
    "   SELECT t, d, score >> (4 * d), count(*) FROM ranking, (VALUES (0), (1)) AS tr(t), generate_series(0, 9) AS d"
    "   WHERE t = 0 OR proven <> 0 GROUP BY 1, 2, 3;"
    " END IF;"
    " END $$;"
    "CREATE OR REPLACE FUNCTION rank_fold() RETURNS void LANGUAGE sql AS $f$"
    " WITH d AS (DELETE FROM rank_deltas RETURNING tree, score, delta),"
    " s AS (SELECT tree, score, sum(delta) AS delta FROM d GROUP BY tree, score)"
    " INSERT INTO rank_counts (tree, depth, bucket, n)"
    "  SELECT tree, depth, score >> (4 * depth), sum(delta) FROM s, generate_series(0, 9) AS depth GROUP BY 1, 2, 3"
    "  ON CONFLICT (tree, depth, bucket) DO UPDATE SET n = rank_counts.n + EXCLUDED.n"
    " $f$;"
    "CREATE OR REPLACE FUNCTION ranking_counted() RETURNS trigger LANGUAGE plpgsql AS $f$"
    " BEGIN"
    "  IF TG_OP <> 'INSERT' THEN"
    "   INSERT INTO rank_deltas VALUES (0, OLD.score, -1);"
    "   IF OLD.proven <> 0 THEN INSERT INTO rank_deltas VALUES (1, OLD.score, -1); END IF;"
    "  END IF;"
    "  IF TG_OP <> 'DELETE' THEN"
    "   INSERT INTO rank_deltas VALUES (0, NEW.score, 1);"
    "   IF NEW.proven <> 0 THEN INSERT INTO rank_deltas VALUES (1, NEW.score, 1); END IF;"
    "  END IF;"
    // A bulk load folds once at its end: folding inside one long
    // transaction would read the deltas it deleted before, again and again.
    "  IF coalesce(current_setting('vx.bulk', true), '') <> 'on' AND random() < 0.03"
    "   AND pg_try_advisory_xact_lock(7919104731) THEN PERFORM rank_fold(); END IF;"
    "  RETURN NULL;"
    " END $f$;"
    "CREATE OR REPLACE TRIGGER ranking_counted AFTER INSERT OR DELETE OR UPDATE OF score, proven ON ranking"
    " FOR EACH ROW EXECUTE FUNCTION ranking_counted();"
    "CREATE OR REPLACE FUNCTION ranking_proof_dropped() RETURNS trigger LANGUAGE plpgsql AS $f$"
    " BEGIN"
    "  IF TG_OP = 'DELETE' OR NEW.proof IS DISTINCT FROM OLD.proof THEN"
    "   DELETE FROM replays WHERE sha = OLD.proof;"
    "  END IF;"
    "  RETURN NULL;"
    " END $f$;"
    "CREATE OR REPLACE TRIGGER ranking_proof_dropped AFTER DELETE OR UPDATE OF proof ON ranking"
    " FOR EACH ROW EXECUTE FUNCTION ranking_proof_dropped();"
    "CREATE OR REPLACE FUNCTION ranking_rank(BIGINT, BIGINT, TEXT) RETURNS BIGINT LANGUAGE sql STABLE AS $f$"
    VX_RANK_SQL
    " $f$;"
    // The ranges inside one range (tree, depth, parent), with the notes not
    // folded yet; a plain SQL function, so a query that calls it is planned
    // with its body.
    "CREATE OR REPLACE FUNCTION rank_children(SMALLINT, SMALLINT, BIGINT, OUT bucket BIGINT, OUT n NUMERIC)"
    " RETURNS SETOF RECORD LANGUAGE sql STABLE AS $f$"
    " SELECT x.bucket, sum(x.n) FROM ("
    "  SELECT c.bucket, c.n FROM rank_counts AS c WHERE c.tree = $1 AND c.depth = $2"
    "   AND c.bucket BETWEEN $3 * 16 AND $3 * 16 + 15"
    "  UNION ALL SELECT e.score >> (4 * $2), e.delta FROM rank_deltas AS e"
    "   WHERE e.tree = $1 AND e.score BETWEEN ($3 * 16) << (4 * $2) AND (($3 * 16 + 16) << (4 * $2)) - 1) AS x"
    " GROUP BY x.bucket ORDER BY x.bucket DESC"
    " $f$;"
    // The walk down the ranges to the entry at index k (0 for the best): its
    // score, the entries of that score before it, and the entries in all.
    "DROP FUNCTION IF EXISTS ranking_score_at(SMALLINT, BIGINT);"
    "CREATE FUNCTION ranking_score_at(t SMALLINT, k BIGINT, OUT score BIGINT, OUT before BIGINT, OUT total BIGINT)"
    " LANGUAGE plpgsql STABLE AS $f$"
    " DECLARE b BIGINT := 0; d INTEGER; r RECORD; moved BOOLEAN;"
    " BEGIN"
    "  SELECT coalesce(sum(c.n), 0) INTO total FROM rank_children(t, 9::smallint, 0) AS c;"
    "  FOR d IN REVERSE 9..0 LOOP"
    "   moved := false;"
    "   FOR r IN SELECT * FROM rank_children(t, d::smallint, b) LOOP"
    "    IF r.n > 0 THEN"
    "     IF k < r.n THEN b := r.bucket; moved := true; EXIT; END IF;"
    "     k := k - r.n;"
    "    END IF;"
    "   END LOOP;"
    "   IF NOT moved THEN RETURN; END IF;"
    "  END LOOP;"
    "  score := b; before := k;"
    " END $f$;"
    "COMMIT;";

// The substring index, where the role may make the extension; otherwise a
// search reads the whole ranking, and the log says so at every start.
constexpr const char* kTrigrams =
    "DO $$ BEGIN"
    " BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm;"
    " EXCEPTION WHEN OTHERS THEN RAISE WARNING 'pg_trgm: %', SQLERRM; END;"
    " IF EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') THEN"
    "  PERFORM pg_advisory_xact_lock(7919104729);"
    "  CREATE INDEX IF NOT EXISTS ranking_name_trigrams ON ranking USING gin (name gin_trgm_ops);"
    " END IF;"
    " END $$;";

// A locked row or table gives up after the same wait as the SQLite store.
constexpr const char* kSession =
    "SET lock_timeout = '2s'; SET statement_timeout = '30s'; SET client_min_messages = warning;";

#define VX_COLUMNS "name, score, chain, best_fever_chain, date, proven, submitted"

struct Prepared {
  const char* name;
  const char* sql;
};

const Prepared kStatements[] = {
    {"submit",
     "INSERT INTO ranking AS r (name, score, chain, best_fever_chain, date, submitted, proven, proof, skeleton)"
     " VALUES ($1, $2::bigint, $3::integer, $4::integer, $5, $6::bigint, 0, NULL, $7)"
     " ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, chain = EXCLUDED.chain,"
     " best_fever_chain = EXCLUDED.best_fever_chain, date = EXCLUDED.date,"
     " submitted = EXCLUDED.submitted, proven = 0, proof = NULL"
     " WHERE EXCLUDED.score > r.score"},
    {"skeleton_owner", "SELECT name FROM ranking WHERE skeleton = $1"},
    {"row", "SELECT " VX_COLUMNS " FROM ranking WHERE name = $1"},
    {"rank", VX_RANK_SQL},
    {"size",
     "SELECT (SELECT coalesce(sum(n), 0) FROM rank_counts WHERE tree = $1::smallint AND depth = 9)"
     " + (SELECT coalesce(sum(delta), 0) FROM rank_deltas WHERE tree = $1::smallint)"},
    {"children", "SELECT * FROM rank_children($1::smallint, $2::smallint, $3::bigint)"},
    {"page_at", "SELECT score, before, total FROM ranking_score_at($1::smallint, $2::bigint)"},
    // A page: the entry at the index's place within its score, then on.
    {"from_key",
     "WITH k AS (SELECT submitted, name FROM ranking WHERE score = $1::bigint ORDER BY submitted, name"
     "  LIMIT 1 OFFSET $2::bigint)"
     " SELECT * FROM ((SELECT " VX_COLUMNS " FROM ranking WHERE score = $1::bigint"
     "  AND (submitted, name) >= ((SELECT submitted FROM k), (SELECT name FROM k)) ORDER BY submitted, name"
     "  LIMIT $3::bigint)"
     " UNION ALL (SELECT " VX_COLUMNS " FROM ranking WHERE score < $1::bigint"
     "  ORDER BY score DESC, submitted, name LIMIT $3::bigint)) AS p"
     " ORDER BY score DESC, submitted, name LIMIT $3::bigint"},
    {"proven_from_key",
     "WITH k AS (SELECT submitted, name FROM ranking WHERE score = $1::bigint AND proven = 1"
     "  ORDER BY submitted, name LIMIT 1 OFFSET $2::bigint)"
     " SELECT *, ranking_rank(score, submitted, name) FROM ((SELECT " VX_COLUMNS " FROM ranking"
     "  WHERE score = $1::bigint AND (submitted, name) >= ((SELECT submitted FROM k), (SELECT name FROM k))"
     "  AND proven = 1 ORDER BY submitted, name LIMIT $3::bigint)"
     " UNION ALL (SELECT " VX_COLUMNS " FROM ranking WHERE score < $1::bigint AND proven = 1"
     "  ORDER BY score DESC, submitted, name LIMIT $3::bigint)) AS p"
     " ORDER BY score DESC, submitted, name LIMIT $3::bigint"},
    // Three characters or more: LIKE with every wildcard escaped, which the
    // trigram index answers.
    // (The hits are found first and counted up to the limit; a LIMIT over
    // the search itself would have the plan hope for hits early in the table.)
    {"search_count",
     "WITH h AS MATERIALIZED (SELECT 1 FROM ranking WHERE name LIKE $1)"
     " SELECT count(*) FROM (SELECT 1 FROM h LIMIT $2::bigint) AS l"},
    {"search",
     "SELECT *, ranking_rank(score, submitted, name) FROM (SELECT " VX_COLUMNS ", count(*) OVER () FROM ranking"
     " WHERE name LIKE $1 AND ($2::integer = 0 OR proven = 1)"
     " ORDER BY score DESC, submitted, name LIMIT $3::bigint OFFSET $4::bigint) AS h"},
    // Fewer: the names that start with it, from the name's own index.
    {"prefix_count",
     "WITH h AS MATERIALIZED (SELECT 1 FROM ranking WHERE name >= $1 AND name < $2)"
     " SELECT count(*) FROM (SELECT 1 FROM h LIMIT $3::bigint) AS l"},
    {"prefix",
     "SELECT *, ranking_rank(score, submitted, name) FROM (SELECT " VX_COLUMNS ", count(*) OVER () FROM ranking"
     " WHERE name >= $1 AND name < $2 AND ($3::integer = 0 OR proven = 1)"
     " ORDER BY score DESC, submitted, name LIMIT $4::bigint OFFSET $5::bigint) AS h"},
    {"proof_owner", "SELECT name FROM ranking WHERE proof = sha256($1::bytea)"},
    {"mark_proven",
     "WITH marked AS (UPDATE ranking SET proven = 1, proof = sha256($1::bytea) WHERE name = $2"
     "  AND score = $3::bigint AND chain = $4::integer AND best_fever_chain = $5::integer RETURNING name),"
     " kept AS (INSERT INTO replays (sha, bytes) SELECT sha256($1::bytea), $1::bytea FROM marked"
     "  ON CONFLICT DO NOTHING)"
     " SELECT count(*) FROM marked"},
    {"replay",
     "SELECT bytes FROM replays WHERE sha = (SELECT proof FROM ranking WHERE name = $1 AND proven = 1)"},
    {"bulk",
     "INSERT INTO ranking AS r (name, score, chain, best_fever_chain, date, submitted, proven, proof, skeleton)"
     " SELECT u.n, u.s, u.c, u.a, u.d, u.t, 0, NULL,"
     "  CASE WHEN EXISTS (SELECT 1 FROM ranking AS x WHERE x.skeleton = u.k AND x.name <> u.n) THEN NULL"
     "  ELSE nullif(u.k, '') END"
     " FROM unnest($1::text[], $2::bigint[], $3::integer[], $4::integer[], $5::text[], $6::bigint[], $7::text[])"
     "  AS u(n, s, c, a, d, t, k)"
     " ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, chain = EXCLUDED.chain,"
     " best_fever_chain = EXCLUDED.best_fever_chain, date = EXCLUDED.date,"
     " submitted = EXCLUDED.submitted, proven = 0, proof = NULL"
     " WHERE EXCLUDED.score > r.score"},
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

int64_t number(const PGresult* r, int row, int col) { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }

std::string text(const PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

RankingRow rowOf(const PGresult* r, int i) {
  RankingRow row;
  row.name = text(r, i, 0);
  row.entry = entryOf(number(r, i, 1), number(r, i, 2), number(r, i, 3));
  row.date = text(r, i, 4);
  row.proven = number(r, i, 5) != 0;
  row.submitted = number(r, i, 6);
  return row;
}

// An array literal of texts: each in double quotes, its quotes and
// backslashes escaped.
std::string textArray(const std::vector<std::string>& values) {
  std::string out = "{";
  for (const std::string& v : values) {
    if (out.size() > 1) out += ',';
    out += '"';
    for (char c : v) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

std::string numberArray(const std::vector<int64_t>& values) {
  std::string out = "{";
  for (int64_t v : values) {
    if (out.size() > 1) out += ',';
    out += std::to_string(v);
  }
  return out + "}";
}

// LIKE's pattern of a literal substring.
std::string likeSubstring(const std::string& text) {
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

constexpr int kBulkBatch = 2000;

}  // namespace

// Parameters as text, except those given as bytes (binary).
struct PostgresStore::Params {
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

PostgresStore::~PostgresStore() {
  if (conn_) PQfinish(conn_);
}

bool PostgresStore::open(const std::string& connection) {
  connection_ = connection;
  return connect();
}

// Keeps the server's reason; a damaged database (SQLSTATE class XX, an
// internal error such as a corrupted page or index, or 58, the system's
// input and output) is told apart from a busy or lost one.
bool PostgresStore::failed(PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return false;
  error_ = result ? PQresultErrorMessage(result) : (conn_ ? PQerrorMessage(conn_) : "");
  while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
  if (error_.empty()) error_ = "the database connection was lost";
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state ? state : "";
  damaged_ = code.starts_with("XX") || code.starts_with("58");
  if (damaged_) error_ = "the database reports damage (" + code + "): " + error_;
  return true;
}

bool PostgresStore::exec(const char* sql) {
  Result r(PQexec(conn_, sql), PQclear);
  return !failed(r.get());
}

bool PostgresStore::connect() {
  if (conn_) PQfinish(conn_);
  // An unreachable server answers within two seconds unless the setting says otherwise.
  const char* keys[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
  const char* values[] = {"2", "UTF8", connection_.c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    error_ = conn_ ? PQerrorMessage(conn_) : "cannot reach the database";
    while (!error_.empty() && error_.back() == '\n') error_.pop_back();
    return false;
  }
  // Notices (such as the trigram warning) go to the server's log.
  PQsetNoticeProcessor(
      conn_, [](void*, const char* message) { std::fprintf(stderr, "vx_ranking: PostgreSQL: %s", message); },
      nullptr);
  for (const char* sql : {kSession, kSchema}) {
    if (!exec(sql)) {
      exec("ROLLBACK");
      PQfinish(conn_);
      conn_ = nullptr;
      return false;
    }
  }
  exec(kTrigrams);
  if (!prepareAll()) return false;
  if (!makeSkeletons()) {
    exec("ROLLBACK");
    PQfinish(conn_);
    conn_ = nullptr;
    return false;
  }
  return true;
}

bool PostgresStore::prepareAll() {
  for (const Prepared& p : kStatements) {
    Result r(PQprepare(conn_, p.name, p.sql, 0, nullptr), PQclear);
    if (failed(r.get())) {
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

PGresult* PostgresStore::run(const char* statement, const Params& p, bool binaryResult) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (const std::string& v : p.values) {
    values.push_back(v.data());
    lengths.push_back(static_cast<int>(v.size()));
  }
  return PQexecPrepared(conn_, statement, static_cast<int>(values.size()), values.data(), lengths.data(),
                        p.binary.data(), binaryResult ? 1 : 0);
}

PGresult* PostgresStore::runText(const char* sql, const Params& p) {
  std::vector<const char*> values;
  for (const std::string& v : p.values) values.push_back(v.c_str());
  return PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
}

// Every name's skeleton by the rule of today, when the store's came from
// another; of names that share one, the best ranked keeps it (the others
// stay, but no new name may take it).
bool PostgresStore::makeSkeletons() {
  const std::string probe = skeletonRuleProbe();
  if (!exec("BEGIN") || !exec("SELECT pg_advisory_xact_lock(7919104729)")) return false;
  Params p;
  p.add(probe);
  {
    Result known(runText("SELECT 1 FROM ranking_meta WHERE key = 'skeleton_probe' AND value = $1", p), PQclear);
    if (failed(known.get())) return false;
    if (PQntuples(known.get()) == 1) return exec("COMMIT");
  }
  if (!exec("UPDATE ranking SET skeleton = NULL WHERE skeleton IS NOT NULL")) return false;
  std::vector<std::string> names;
  {
    Result all(PQexec(conn_, "SELECT name FROM ranking ORDER BY score DESC, submitted, name"), PQclear);
    if (failed(all.get())) return false;
    for (int i = 0; i < PQntuples(all.get()); ++i) names.push_back(text(all.get(), i, 0));
  }
  std::set<std::string> taken;
  std::vector<std::string> batchNames, batchSkeletons;
  auto flush = [&] {
    if (batchNames.empty()) return true;
    Params q;
    q.add(textArray(batchNames)).add(textArray(batchSkeletons));
    Result r(runText("UPDATE ranking AS r SET skeleton = u.k FROM unnest($1::text[], $2::text[]) AS u(n, k)"
                     " WHERE r.name = u.n",
                     q),
             PQclear);
    batchNames.clear();
    batchSkeletons.clear();
    return !failed(r.get());
  };
  for (const std::string& name : names) {
    std::string skeleton = nameSkeleton(name);
    if (!taken.insert(skeleton).second) continue;
    batchNames.push_back(name);
    batchSkeletons.push_back(std::move(skeleton));
    if (batchNames.size() >= 5000 && !flush()) return false;
  }
  if (!flush()) return false;
  Result set(runText("INSERT INTO ranking_meta (key, value) VALUES ('skeleton_probe', $1)"
                     " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
                     p),
             PQclear);
  if (failed(set.get())) return false;
  return exec("COMMIT");
}

#define VX_PG_RUN(result, ...)                     \
  if (!ready()) return false;                      \
  Result result(run(__VA_ARGS__), PQclear);        \
  if (failed(result.get())) return false;

bool PostgresStore::submit(const Submission& s, int64_t submittedMicros, SubmitResult& result) {
  result = {};
  if (!ready()) return false;
  const std::string skeleton = nameSkeleton(s.name);
  Params p;
  p.add(s.name).add(scoreKey(s.entry)).add(int64_t{s.entry.chain}).add(int64_t{s.entry.bestFeverChain});
  p.add(s.date).add(submittedMicros).add(skeleton);
  Result r(run("submit", p), PQclear);
  if (!failed(r.get())) {
    result.stored = std::string(PQcmdTuples(r.get())) == "1";
    return true;
  }
  // A new name whose skeleton another name holds: the unique index says so.
  const char* constraint = PQresultErrorField(r.get(), PG_DIAG_CONSTRAINT_NAME);
  if (!constraint || std::string(constraint) != "ranking_skeleton") return false;
  const std::string why = error_;
  Params q;
  q.add(skeleton);
  VX_PG_RUN(owner, "skeleton_owner", q);
  if (PQntuples(owner.get()) != 1) {
    error_ = why;
    return false;
  }
  result.tooLike = text(owner.get(), 0, 0);
  return true;
}

bool PostgresStore::size(int64_t& count) {
  Params p;
  p.add(int64_t{0});
  VX_PG_RUN(r, "size", p);
  count = number(r.get(), 0, 0);
  return true;
}

bool PostgresStore::find(const std::string& name, RankingRow& row, bool& found) {
  Params p;
  p.add(name);
  VX_PG_RUN(r, "row", p);
  found = PQntuples(r.get()) == 1;
  if (!found) return true;
  row = rowOf(r.get(), 0);
  Params q;
  q.add(scoreKey(row.entry)).add(row.submitted).add(name);
  VX_PG_RUN(rank, "rank", q);
  row.rank = number(rank.get(), 0, 0);
  return true;
}

bool PostgresStore::page(const PageRequest& request, PageResult& result) {
  result = {};
  return request.search.empty() ? orderedPage(request, result) : searchPage(request, result);
}

// Two statements: the walk down the ranges, then the page from its entry.
bool PostgresStore::orderedPage(const PageRequest& request, PageResult& result) {
  const int64_t tree = request.provenOnly ? 1 : 0;
  Params at;
  at.add(tree).add(request.offset);
  VX_PG_RUN(found, "page_at", at);
  if (PQntuples(found.get()) != 1) return true;
  result.matchCount = number(found.get(), 0, 2);
  if (PQgetisnull(found.get(), 0, 0)) return true;
  Params rows;
  rows.add(number(found.get(), 0, 0)).add(number(found.get(), 0, 1)).add(int64_t{request.limit});
  VX_PG_RUN(r, tree ? "proven_from_key" : "from_key", rows);
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    RankingRow row = rowOf(r.get(), i);
    row.rank = tree ? number(r.get(), i, 7) : request.offset + i + 1;
    result.rows.push_back(std::move(row));
  }
  return true;
}

bool PostgresStore::searchPage(const PageRequest& request, PageResult& result) {
  const bool shortSearch = searchFindsPrefixes(request.search);
  std::string end = prefixEnd(request.search);
  // Above every name: the highest character, as many times as a name has bytes.
  if (end.empty())
    for (size_t i = 0; i < kMaxNameBytes; ++i) end += "\xF4\x8F\xBF\xBF";
  Params c;
  if (shortSearch) c.add(request.search).add(end);
  else c.add(likeSubstring(request.search));
  c.add(kMaxSearchHits + 1);
  VX_PG_RUN(counted, shortSearch ? "prefix_count" : "search_count", c);
  result.matchCount = number(counted.get(), 0, 0);
  if (result.matchCount > kMaxSearchHits) {
    result.tooManyHits = true;
    return true;
  }
  Params p;
  if (shortSearch) p.add(request.search).add(end);
  else p.add(likeSubstring(request.search));
  p.add(int64_t{request.provenOnly ? 1 : 0}).add(int64_t{request.limit}).add(request.offset);
  VX_PG_RUN(r, shortSearch ? "prefix" : "search", p);
  if (request.provenOnly) result.matchCount = 0;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    RankingRow row = rowOf(r.get(), i);
    result.matchCount = number(r.get(), i, 7);
    row.rank = number(r.get(), i, 8);
    result.rows.push_back(std::move(row));
  }
  if (request.provenOnly && result.rows.empty() && request.offset > 0) {
    PageRequest first = request;
    first.offset = 0;
    first.limit = 1;
    PageResult counted;
    if (!searchPage(first, counted)) return false;
    result.matchCount = counted.matchCount;
  }
  return true;
}

bool PostgresStore::markProven(const std::string& name, const RankingEntry& entry, const std::vector<uint8_t>& replay,
                               ProofResult& result) {
  result = {};
  Params p;
  p.addBytes(replay).add(name).add(scoreKey(entry)).add(int64_t{entry.chain}).add(int64_t{entry.bestFeverChain});
  if (!ready()) return false;
  Result r(run("mark_proven", p), PQclear);
  if (!failed(r.get())) {
    result.marked = number(r.get(), 0, 0) == 1;
    return true;
  }
  // The replay proves another entry: its unique index says so.
  const char* constraint = PQresultErrorField(r.get(), PG_DIAG_CONSTRAINT_NAME);
  if (!constraint || std::string(constraint) != "ranking_proof") return false;
  const std::string why = error_;
  Params q;
  q.addBytes(replay);
  VX_PG_RUN(owner, "proof_owner", q);
  if (PQntuples(owner.get()) != 1) {
    error_ = why;
    return false;
  }
  result.provesOther = text(owner.get(), 0, 0);
  return true;
}

bool PostgresStore::proofOwner(const std::vector<uint8_t>& replay, std::string& name) {
  Params p;
  p.addBytes(replay);
  VX_PG_RUN(r, "proof_owner", p);
  name = PQntuples(r.get()) == 1 ? text(r.get(), 0, 0) : "";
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

bool PostgresStore::beginBulk() {
  bulk_.clear();
  return ready() && exec("BEGIN") && exec("SET LOCAL vx.bulk = 'on'");
}

bool PostgresStore::bulkPut(const Submission& s, int64_t submittedMicros) {
  bulk_.push_back({s, submittedMicros});
  return bulk_.size() < kBulkBatch || flushBulk();
}

// One statement for a batch; a name or a skeleton twice in it would make
// the statement touch a row twice, so the batch keeps each name's best
// entry (the first of equal ones) and the first name of each skeleton.
bool PostgresStore::flushBulk() {
  std::map<std::string, size_t> best;
  for (size_t i = 0; i < bulk_.size(); ++i) {
    auto [at, added] = best.emplace(bulk_[i].submission.name, i);
    if (!added && scoreKey(bulk_[i].submission.entry) > scoreKey(bulk_[at->second].submission.entry))
      at->second = i;
  }
  std::vector<size_t> order;
  for (const auto& [name, i] : best) order.push_back(i);
  std::sort(order.begin(), order.end());
  std::vector<std::string> names, dates, skeletons;
  std::vector<int64_t> scores, chains, acs, times;
  std::set<std::string> taken;
  for (size_t i : order) {
    const BulkRow& row = bulk_[i];
    names.push_back(row.submission.name);
    scores.push_back(scoreKey(row.submission.entry));
    chains.push_back(row.submission.entry.chain);
    acs.push_back(row.submission.entry.bestFeverChain);
    dates.push_back(row.submission.date);
    times.push_back(row.submitted);
    std::string skeleton = nameSkeleton(row.submission.name);
    // A repeated skeleton goes as an empty text, which no name has.
    skeletons.push_back(taken.insert(skeleton).second ? skeleton : std::string());
  }
  bulk_.clear();
  if (names.empty()) return true;
  Params p;
  p.add(textArray(names)).add(numberArray(scores)).add(numberArray(chains)).add(numberArray(acs));
  p.add(textArray(dates)).add(numberArray(times)).add(textArray(skeletons));
  VX_PG_RUN(r, "bulk", p);
  return true;
}

// The planner's statistics are made again for what was loaded.
bool PostgresStore::commitBulk() {
  if (!flushBulk()) return false;
  return exec("SELECT pg_advisory_xact_lock(7919104731)") && exec("SELECT rank_fold()") && exec("COMMIT") &&
         exec("VACUUM rank_deltas") && exec("ANALYZE ranking") && exec("ANALYZE rank_counts");
}

void PostgresStore::rollbackBulk() {
  bulk_.clear();
  if (conn_) exec("ROLLBACK");
}

bool PostgresStore::forEach(const std::function<bool(const RankingRow&)>& visit) {
  if (!ready()) return false;
  // A cursor, so a million rows never sit in memory at once.
  if (!exec("BEGIN") ||
      !exec("DECLARE every_entry NO SCROLL CURSOR FOR SELECT " VX_COLUMNS
            " FROM ranking ORDER BY score DESC, submitted, name")) {
    exec("ROLLBACK");
    return false;
  }
  for (;;) {
    Result r(PQexec(conn_, "FETCH 5000 FROM every_entry"), PQclear);
    if (failed(r.get())) {
      exec("ROLLBACK");
      return false;
    }
    if (PQntuples(r.get()) == 0) break;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      if (!visit(rowOf(r.get(), i))) {
        exec("ROLLBACK");
        return true;
      }
  }
  return exec("COMMIT");
}

bool PostgresStore::check(std::vector<std::string>& problems) {
  if (!ready()) return false;
  struct Probe {
    const char* sql;
    const char* label;
  };
  const Probe probes[] = {
      {"WITH stored AS (SELECT tree::integer, depth::integer, bucket, n FROM (SELECT tree, depth, bucket, sum(n) AS n FROM ("
       "  SELECT tree, depth, bucket, n FROM rank_counts"
       "  UNION ALL SELECT tree, d, score >> (4 * d), delta FROM rank_deltas, generate_series(0, 9) AS d) AS a"
       "  GROUP BY 1, 2, 3) AS c WHERE n <> 0),"
       " counted AS (SELECT t, d, score >> (4 * d), count(*)::numeric FROM ranking, (VALUES (0), (1)) AS tr(t),"
       "  generate_series(0, 9) AS d WHERE t = 0 OR proven <> 0 GROUP BY 1, 2, 3)"
       " SELECT (SELECT count(*) FROM (SELECT * FROM stored EXCEPT SELECT * FROM counted) AS x)"
       " + (SELECT count(*) FROM (SELECT * FROM counted EXCEPT SELECT * FROM stored) AS y)",
       "score range counts that differ from the entries: "},
      {"SELECT count(*) FROM ranking WHERE proven = 1 AND"
       " (proof IS NULL OR NOT EXISTS (SELECT 1 FROM replays WHERE sha = proof))",
       "proven entries without their replay: "},
      // Reads every row and every index entry of the ranking, so damage the
      // server would meet is met here first.
      {"SELECT count(*) - count(*) FROM (SELECT name, score, date, proof FROM ranking) AS every_row", ""},
  };
  for (const Probe& probe : probes) {
    Result r(PQexec(conn_, probe.sql), PQclear);
    if (failed(r.get())) {
      if (!damaged_) return false;
      problems.push_back(error_);
      continue;
    }
    if (number(r.get(), 0, 0) != 0) problems.push_back(probe.label + text(r.get(), 0, 0));
  }
  return true;
}

bool PostgresStore::queryPlans(std::vector<std::pair<std::string, std::string>>& plans) {
  if (!ready()) return false;
  struct Sample {
    const char* statement;
    std::vector<std::string> values;
  };
  const Sample samples[] = {
      {"submit", {"plan", "5000", "1", "1", " 25/03/24", "1", "plan"}},
      {"skeleton_owner", {"plan"}},
      {"row", {"plan"}},
      {"rank", {"5000", "1", "plan"}},
      {"size", {"0"}},
      {"children", {"0", "3", "1"}},
      {"from_key", {"5000", "0", "101"}},
      {"proven_from_key", {"5000", "0", "101"}},
      {"search_count", {"%m12345%", "10001"}},
      {"search", {"%m12345%", "0", "101", "0"}},
      {"prefix_count", {"m1", "m2", "10001"}},
      {"prefix", {"m1", "m2", "0", "101", "0"}},
      {"replay", {"plan"}},
  };
  // The plan of the first executions (made for their values) and the one
  // kept after them (made for any values).
  for (const char* mode : {"force_custom_plan", "force_generic_plan"}) {
    if (!exec((std::string("SET plan_cache_mode = ") + mode).c_str())) return false;
    for (const Sample& sample : samples) {
      std::string sql = std::string("EXPLAIN EXECUTE ") + sample.statement + "(";
      for (size_t i = 0; i < sample.values.size(); ++i) {
        char* quoted = PQescapeLiteral(conn_, sample.values[i].data(), sample.values[i].size());
        sql += (i ? ", " : "") + std::string(quoted ? quoted : "NULL");
        PQfreemem(quoted);
      }
      sql += ")";
      Result r(PQexec(conn_, sql.c_str()), PQclear);
      if (failed(r.get())) return false;
      std::string plan;
      for (int i = 0; i < PQntuples(r.get()); ++i) plan += text(r.get(), i, 0) + "\n";
      plans.emplace_back(std::string(sample.statement) + " (" + mode + ")", plan);
    }
  }
  return exec("SET plan_cache_mode = auto");
}
