// Every store test runs against both stores: an SQLite file, and a private
// PostgreSQL cluster this program starts (server/pg-cluster.sh) and stops.
#include "server/store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Both strings are filled by PostgresCluster::SetUp before the first test runs. StoreTest reads
// only pgConnection; pgDir is kept for the stop at the end.
std::string pgDir;
std::string pgConnection;

// Starts the cluster once for the whole program.
class PostgresCluster : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/vxpg.XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    pgDir = pattern;
    std::string script = std::string(std::getenv("VX_SOURCE_DIR")) + "/server/pg-cluster.sh";
    FILE* out = popen((script + " start " + pgDir).c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[512] = {};
    // The script's first output line is the connection string. With no output the line is made
    // empty, and the exit status checked next decides whether the start counts as failed.
    if (!std::fgets(line, sizeof line, out)) line[0] = 0;
    ASSERT_EQ(pclose(out), 0) << "the test's PostgreSQL cluster did not start";
    // fgets keeps the line's newline, which must not become part of the connection string.
    pgConnection = line;
    while (!pgConnection.empty() && pgConnection.back() == '\n') pgConnection.pop_back();
  }
  // The server is stopped before its directory is deleted, so it never runs on files that are
  // gone.
  void TearDown() override {
    std::string script = std::string(std::getenv("VX_SOURCE_DIR")) + "/server/pg-cluster.sh";
    std::system((script + " stop " + pgDir).c_str());
    std::filesystem::remove_all(pgDir);
  }
};
// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// object, so nothing here deletes it.
const auto* const cluster = ::testing::AddGlobalTestEnvironment(new PostgresCluster);

// The parameters put low first and high last, because few tests need a high part. The braces below
// follow RankingEntry's own order: low, high, chain, ac.
Submission entry(const std::string& name, uint32_t low, int32_t chain = 1, int32_t ac = 1,
                 const char* date = " 25/03/24", uint32_t high = 0) {
  return {name, date, {low, high, chain, ac}};
}

class StoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (kind() == "sqlite") {
      dir_ = std::filesystem::temp_directory_path() /
             ("vx-store-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      database_ = "sqlite:" + (dir_ / "ranking.db").string();
    } else {
      database_ = pgConnection;
      PGconn* c = PQconnectdb(pgConnection.c_str());
      PQclear(PQexec(c, "DROP TABLE IF EXISTS ranking, replays, rank_counts, rank_deltas, ranking_meta CASCADE"));
      PQfinish(c);
    }
    store_ = open();
    ASSERT_TRUE(store_);
  }
  void TearDown() override {
    store_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string kind() const { return GetParam(); }
  std::unique_ptr<RankingStore> open() {
    std::string error;
    auto store = openRankingStore(database_, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  bool submit(const Submission& s, RankingStore* store = nullptr) {
    SubmitResult result;
    EXPECT_TRUE((store ? store : store_.get())->submit(s, ++clock_, result)) << store_->error();
    EXPECT_EQ(result.tooLike, "") << s.name;
    return result.stored;
  }
  std::vector<RankingRow> page(PageRequest request) { return pageResult(request).rows; }
  PageResult pageResult(PageRequest request) {
    PageResult result;
    EXPECT_TRUE(store_->page(request, result)) << store_->error();
    return result;
  }
  bool markProven(const std::string& name, RankingEntry e, const std::vector<uint8_t>& replay,
                  std::string* other = nullptr) {
    ProofResult result;
    EXPECT_TRUE(store_->markProven(name, e, replay, result)) << store_->error();
    if (other) *other = result.provesOther;
    return result.marked;
  }

  std::filesystem::path dir_;
  std::string database_;
  std::unique_ptr<RankingStore> store_;
  int64_t clock_ = 1000;
};

TEST_P(StoreTest, KeepsEachNamesBestEntryAcrossReopening) {
  EXPECT_TRUE(submit(entry("ann", 5000, 1, 1, " 25/03/24")));
  // The higher chain and ac don't help: 4000 is below the stored 5000.
  EXPECT_FALSE(submit(entry("ann", 4000, 9, 9, " 25/03/25")));  // lower: kept out
  // The name holds a quote and an SQL statement. It has to come back unchanged as the third row,
  // which it can't if it is pasted into the statement text.
  EXPECT_TRUE(submit(entry("ann'); DROP TABLE ranking; --", 100)));
  // High 1 with low 0 outranks ann's low 6000, so the high part is compared first.
  EXPECT_TRUE(submit(entry("ben", 0, 2, 2, " 25/03/24", 1)));
  EXPECT_TRUE(submit(entry("ann", 6000, 3, 2, " 25/03/26")));  // higher: replaces
  // The new store is opened before the old one is destroyed. The rows read below therefore come
  // from the database and not from the first store's memory.
  store_ = open();
  auto rows = page({});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "ben");
  EXPECT_EQ(rows[0].entry, (RankingEntry{0, 1, 2, 2}));
  EXPECT_EQ(rows[1].name, "ann");
  EXPECT_EQ(rows[1].entry, (RankingEntry{6000, 0, 3, 2}));
  EXPECT_EQ(rows[1].date, " 25/03/26");
  EXPECT_EQ(rows[2].name, "ann'); DROP TABLE ranking; --");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i].rank, i + 1);
}

TEST_P(StoreTest, AnEqualScoreKeepsTheStoredEntryAndItsProof) {
  ASSERT_TRUE(submit(entry("ann", 5000, 4, 2, " 25/03/24")));
  ASSERT_TRUE(markProven("ann", {5000, 0, 4, 2}, {1, 2, 3}));
  // Same score, other chain and date: the first entry stays, proven.
  EXPECT_FALSE(submit(entry("ann", 5000, 9, 9, " 25/04/01")));
  RankingRow row;
  bool found = false;
  ASSERT_TRUE(store_->find("ann", row, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(row.entry, (RankingEntry{5000, 0, 4, 2}));
  EXPECT_EQ(row.date, " 25/03/24");
  EXPECT_TRUE(row.proven);
  // A better score replaces it, and the proof belonged to the old one.
  EXPECT_TRUE(submit(entry("ann", 5001, 9, 9, " 25/04/02")));
  ASSERT_TRUE(store_->find("ann", row, found));
  EXPECT_FALSE(row.proven);
  std::vector<uint8_t> replay = {9};
  ASSERT_TRUE(store_->replayOf("ann", replay));
  EXPECT_TRUE(replay.empty());
}

TEST_P(StoreTest, PagesSearchesAndProvenListsKeepTheWholeRankingsNumbers) {
  // 250 names, score 1000 + i, so "p249" is rank 1; p0..p9 tie at 500 in
  // submission order.
  for (int i = 10; i < 250; ++i) ASSERT_TRUE(submit(entry("p" + std::to_string(i), 1000 + i)));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(submit(entry("p" + std::to_string(i), 500)));
  ASSERT_TRUE(submit(entry("100%_x", 1)));
  auto second = page({100, 100, "", false});
  ASSERT_EQ(second.size(), 100u);
  EXPECT_EQ(second[0].rank, 101);
  EXPECT_EQ(second[0].name, "p149");
  EXPECT_EQ(second[99].rank, 200);
  auto last = page({200, 100, "", false});
  ASSERT_EQ(last.size(), 51u);
  EXPECT_EQ(last[40].name, "p0");  // ties: the earlier submission first
  EXPECT_EQ(last[49].name, "p9");
  EXPECT_EQ(last[50].rank, 251);

  // Names holding "p24": p249..p240, then p24 (best first), each with its
  // rank in the whole ranking.
  auto found = pageResult({0, 100, "p24", false});
  ASSERT_EQ(found.rows.size(), 11u);
  EXPECT_EQ(found.matchCount, 11);
  EXPECT_EQ(found.rows[0].name, "p249");
  EXPECT_EQ(found.rows[0].rank, 1);
  EXPECT_EQ(found.rows[9].rank, 10);
  EXPECT_EQ(found.rows[10].name, "p24");
  EXPECT_EQ(found.rows[10].rank, 226);
  auto rest = pageResult({10, 100, "p24", false});
  ASSERT_EQ(rest.rows.size(), 1u);
  EXPECT_EQ(rest.matchCount, 11);
  EXPECT_EQ(pageResult({20, 100, "p24", false}).matchCount, 11);  // past the end: the count alone
  auto middle = page({0, 100, "224", false});
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0].rank, 26);
  // Fewer than three characters: the names that start with them.
  EXPECT_EQ(pageResult({0, 100, "24", false}).matchCount, 0);
  EXPECT_EQ(pageResult({0, 100, "p2", false}).matchCount, 61);  // p2, p20..p29, p200..p249
  // The search is literal: no wildcard of either database.
  for (const char* literal : {"0%_", "%_x", "00%", "1"}) {
    auto rows = page({0, 100, literal, false});
    ASSERT_EQ(rows.size(), 1u) << literal;
    EXPECT_EQ(rows[0].name, "100%_x");
    EXPECT_EQ(rows[0].rank, 251);
  }
  EXPECT_TRUE(page({0, 100, "%", false}).empty());
  EXPECT_TRUE(page({0, 100, "p_4", false}).empty());
  EXPECT_TRUE(page({0, 100, "p1'; --", false}).empty());

  ASSERT_TRUE(markProven("p200", {1200, 0, 1, 1}, {7}));
  ASSERT_TRUE(markProven("p5", {500, 0, 1, 1}, {8}));
  EXPECT_EQ(pageResult({0, 100, "", true}).matchCount, 2);
  EXPECT_EQ(pageResult({0, 100, "", false}).matchCount, 251);
  auto proven = page({0, 100, "", true});
  ASSERT_EQ(proven.size(), 2u);
  EXPECT_EQ(proven[0].name, "p200");
  EXPECT_EQ(proven[0].rank, 50);
  EXPECT_TRUE(proven[0].proven);
  EXPECT_EQ(proven[1].rank, 246);
  EXPECT_EQ(page({0, 100, "p5", true}).size(), 1u);

  RankingRow row;
  bool present = false;
  ASSERT_TRUE(store_->find("p3", row, present));
  ASSERT_TRUE(present);
  EXPECT_EQ(row.rank, 244);
  ASSERT_TRUE(store_->find("nobody", row, present));
  EXPECT_FALSE(present);
}

TEST_P(StoreTest, AProofNeedsTheExactStoredEntry) {
  ASSERT_TRUE(submit(entry("ann", 5000, 4, 2)));
  const std::vector<uint8_t> replay(151244, 0x5a);
  // Each of score, high word, chain and A.C on its own is not enough.
  for (RankingEntry wrong : {RankingEntry{5001, 0, 4, 2}, RankingEntry{5000, 1, 4, 2},
                             RankingEntry{5000, 0, 5, 2}, RankingEntry{5000, 0, 4, 3}}) {
    EXPECT_FALSE(markProven("ann", wrong, replay));
  }
  EXPECT_FALSE(markProven("bob", {5000, 0, 4, 2}, replay));
  std::vector<uint8_t> kept;
  ASSERT_TRUE(store_->replayOf("ann", kept));
  EXPECT_TRUE(kept.empty());
  ASSERT_TRUE(markProven("ann", {5000, 0, 4, 2}, replay));
  ASSERT_TRUE(store_->replayOf("ann", kept));
  EXPECT_EQ(kept, replay);
}

// Writers racing on the same names through their own connections: each
// name ends with its best score, whatever the interleaving.
TEST_P(StoreTest, ConcurrentSubmissionsKeepTheBest) {
  constexpr int kWriters = 8, kNames = 20, kRounds = 30;
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      std::string error;
      auto store = openRankingStore(database_, error);
      if (!store) {
        ++failures;
        return;
      }
      for (int r = 0; r < kRounds; ++r)
        for (int n = 0; n < kNames; ++n) {
          SubmitResult stored;
          // Scores go up and down; the best one is 10000 + w * kRounds + r at its peak.
          uint32_t score = 10000 + static_cast<uint32_t>(((r * 7 + w * 13 + n) % kRounds) * kWriters + w);
          if (!store->submit(entry("n" + std::to_string(n), score), r, stored)) ++failures;
        }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures.load(), 0);
  auto rows = page({0, 100, "", false});
  ASSERT_EQ(rows.size(), static_cast<size_t>(kNames));
  for (const RankingRow& row : rows)
    EXPECT_EQ(row.entry.scoreLow, 10000u + (kRounds - 1) * kWriters + (kWriters - 1)) << row.name;
}

// A database another client holds locked answers with a reason within the
// busy timeout, instead of waiting for it.
TEST_P(StoreTest, ALockedDatabaseFailsSoonWithAReason) {
  ASSERT_TRUE(submit(entry("ann", 5000)));
  sqlite3* lite = nullptr;
  PGconn* pg = nullptr;
  if (kind() == "sqlite") {
    ASSERT_EQ(sqlite3_open((dir_ / "ranking.db").c_str(), &lite), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lite, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  } else {
    pg = PQconnectdb(pgConnection.c_str());
    PQclear(PQexec(pg, "BEGIN"));
    PQclear(PQexec(pg, "LOCK TABLE ranking IN ACCESS EXCLUSIVE MODE"));
  }
  auto start = std::chrono::steady_clock::now();
  SubmitResult stored;
  EXPECT_FALSE(store_->submit(entry("ann", 6000), 1, stored));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 6.0);
  EXPECT_NE(store_->error().find("lock"), std::string::npos) << store_->error();
  if (lite) sqlite3_close(lite);  // ends the transaction
  if (pg) PQfinish(pg);
  EXPECT_TRUE(submit(entry("ann", 6000)));
}

// Ten names tie across the boundary of the first two pages (ranks 96-105):
// each page starts where the last ended, in submission order within the tie,
// for the whole ranking and for the proven list alike.
TEST_P(StoreTest, AScoreTieAcrossAPageBoundaryIsSplitInSubmissionOrder) {
  for (int i = 0; i < 95; ++i) ASSERT_TRUE(submit(entry("hi" + std::to_string(i), 90000 + i)));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(submit(entry("tie" + std::to_string(i), 50000)));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(submit(entry("lo" + std::to_string(i), 100 + i)));
  std::vector<RankingRow> all;
  for (int64_t offset : {0, 100}) {
    auto rows = page({offset, 100, "", false});
    all.insert(all.end(), rows.begin(), rows.end());
  }
  ASSERT_EQ(all.size(), 145u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(all[95 + i].name, "tie" + std::to_string(i));
    EXPECT_EQ(all[95 + i].rank, 96 + i);
  }
  EXPECT_EQ(page({100, 1, "", false})[0].name, "tie5");
  EXPECT_EQ(page({99, 2, "", false})[1].name, "tie5");
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].rank, static_cast<int64_t>(i) + 1);
  RankingRow row;
  bool found = false;
  ASSERT_TRUE(store_->find("tie7", row, found));
  EXPECT_EQ(row.rank, 103);
  // The proven list splits the same tie at its own boundary (here: 3 a page).
  for (int i : {2, 4, 6, 8}) ASSERT_TRUE(markProven("tie" + std::to_string(i), {50000, 0, 1, 1}, {uint8_t(i)}));
  auto first = page({0, 3, "", true}), second = page({3, 3, "", true});
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[2].name, "tie6");
  EXPECT_EQ(second[0].name, "tie8");
  EXPECT_EQ(second[0].rank, 104);
}

TEST_P(StoreTest, OneReplayProvesOneEntry) {
  // Two names with the same entry, and a third that never played it.
  ASSERT_TRUE(submit(entry("ann", 5000, 4, 2)));
  ASSERT_TRUE(submit(entry("bob", 5000, 4, 2)));
  const std::vector<uint8_t> replay(151244, 0x5a), other(151244, 0x5b);
  ASSERT_TRUE(markProven("ann", {5000, 0, 4, 2}, replay));
  std::string owner;
  EXPECT_FALSE(markProven("bob", {5000, 0, 4, 2}, replay, &owner));
  EXPECT_EQ(owner, "ann");
  ASSERT_TRUE(store_->proofOwner(replay, owner));
  EXPECT_EQ(owner, "ann");
  ASSERT_TRUE(store_->proofOwner(other, owner));
  EXPECT_EQ(owner, "");
  // The same replay again for its own entry changes nothing.
  EXPECT_TRUE(markProven("ann", {5000, 0, 4, 2}, replay));
  EXPECT_EQ(pageResult({0, 100, "", true}).matchCount, 1);
  // A better entry drops the proof and its bytes; the replay is free again.
  ASSERT_TRUE(submit(entry("ann", 6000, 4, 2)));
  ASSERT_TRUE(store_->proofOwner(replay, owner));
  EXPECT_EQ(owner, "");
  EXPECT_TRUE(markProven("bob", {5000, 0, 4, 2}, replay));
  std::vector<uint8_t> kept;
  ASSERT_TRUE(store_->replayOf("bob", kept));
  EXPECT_EQ(kept, replay);
  std::vector<std::string> problems;
  ASSERT_TRUE(store_->check(problems)) << store_->error();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// Turns on when the name rules give look-alikes one skeleton.
TEST_P(StoreTest, ANewNameTooLikeAStoredOneIsRefused) {
  if (nameSkeleton("AIice") != nameSkeleton("Alice"))
    GTEST_SKIP() << "nameSkeleton does not yet make \"AIice\" (capital I) and \"Alice\" one skeleton";
  ASSERT_TRUE(submit(entry("Alice", 5000)));
  SubmitResult result;
  ASSERT_TRUE(store_->submit(entry("AIice", 9000), 1, result)) << store_->error();
  EXPECT_FALSE(result.stored);
  EXPECT_EQ(result.tooLike, "Alice");
  // The stored name still improves its own entry.
  EXPECT_TRUE(submit(entry("Alice", 6000)));
  auto rows = page({});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].entry.scoreLow, 6000u);
}

// Loaded in one transaction and read back in ranking order, a name keeping
// its best line; the range counts agree with the rows.
TEST_P(StoreTest, BulkLoadKeepsEachNamesBestAndTheCounts) {
  ASSERT_TRUE(submit(entry("old", 700)));
  ASSERT_TRUE(store_->beginBulk()) << store_->error();
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(store_->bulkPut(entry("b" + std::to_string(i % 3000), 1000 + i), i));
  ASSERT_TRUE(store_->bulkPut(entry("old", 600), 1));  // lower: kept out
  ASSERT_TRUE(store_->commitBulk()) << store_->error();
  int64_t size = 0;
  ASSERT_TRUE(store_->size(size));
  EXPECT_EQ(size, 3001);
  std::vector<RankingRow> rows;
  ASSERT_TRUE(store_->forEach([&](const RankingRow& r) {
    rows.push_back(r);
    return true;
  }));
  ASSERT_EQ(rows.size(), 3001u);
  EXPECT_EQ(rows[0].name, "b1999");  // 1000 + 4999
  EXPECT_EQ(rows[0].entry.scoreLow, 5999u);
  EXPECT_EQ(rows.back().name, "old");
  EXPECT_EQ(rows.back().entry.scoreLow, 700u);
  auto deep = page({2000, 3, "", false});
  ASSERT_EQ(deep.size(), 3u);
  EXPECT_EQ(deep[0].name, rows[2000].name);
  std::vector<std::string> problems;
  ASSERT_TRUE(store_->check(problems)) << store_->error();
  EXPECT_TRUE(problems.empty()) << problems.front();
  // A load rolled back leaves nothing of itself.
  ASSERT_TRUE(store_->beginBulk());
  ASSERT_TRUE(store_->bulkPut(entry("gone", 1), 1));
  store_->rollbackBulk();
  ASSERT_TRUE(store_->size(size));
  EXPECT_EQ(size, 3001);
}

// A store the earlier layout made (replay bytes in the rows, no counts, one
// replay proving two entries) opens with every entry and its rank, the best
// ranked of the two keeping the proof; a count set wrong is what check finds.
TEST_P(StoreTest, AnOlderStoreIsBroughtUpToDateWithoutLosingEntries) {
  store_.reset();
  const std::string replay(151244, 'r');
  const char* oldTable =
      "CREATE TABLE ranking (name TEXT PRIMARY KEY, score BIGINT NOT NULL, chain INTEGER NOT NULL,"
      " best_fever_chain INTEGER NOT NULL, date TEXT NOT NULL, submitted BIGINT NOT NULL,"
      " proven INTEGER NOT NULL DEFAULT 0, replay BYTEA)";
  const std::string rows =
      "INSERT INTO ranking VALUES ('ann', 900, 4, 2, ' 25/03/24', 1, 1, NULL), ('bob', 800, 4, 2, ' 25/03/24', 2, 1, NULL),"
      " ('cid', 800, 4, 2, ' 25/03/24', 3, 0, NULL), ('dee', 10, 1, 1, ' 25/03/24', 4, 0, NULL)";
  if (kind() == "sqlite") {
    for (const char* file : {"ranking.db", "ranking.db-wal", "ranking.db-shm"}) std::filesystem::remove(dir_ / file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "ranking.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, oldTable, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE ranking SET replay = ?1 WHERE proven = 1", -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, replay.data(), static_cast<int>(replay.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
  } else {
    PGconn* c = PQconnectdb(pgConnection.c_str());
    PQclear(PQexec(c, "DROP TABLE ranking, replays, rank_counts, rank_deltas, ranking_meta CASCADE"));
    PQclear(PQexec(c, oldTable));
    PQclear(PQexec(c, rows.c_str()));
    const char* values[] = {replay.data()};
    const int lengths[] = {static_cast<int>(replay.size())}, binary[] = {1};
    PQclear(PQexecParams(c, "UPDATE ranking SET replay = $1 WHERE proven = 1", 1, nullptr, values, lengths, binary, 0));
    PQfinish(c);
  }
  store_ = open();
  ASSERT_TRUE(store_);
  auto all = page({});
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].name, "ann");
  EXPECT_TRUE(all[0].proven);
  EXPECT_FALSE(all[1].proven);  // bob's proof was ann's replay
  EXPECT_EQ(all[3].rank, 4);
  std::vector<uint8_t> kept;
  ASSERT_TRUE(store_->replayOf("ann", kept));
  EXPECT_EQ(kept, std::vector<uint8_t>(replay.begin(), replay.end()));
  RankingRow row;
  bool found = false;
  ASSERT_TRUE(store_->find("cid", row, found));
  EXPECT_EQ(row.rank, 3);
  std::vector<std::string> problems;
  ASSERT_TRUE(store_->check(problems)) << store_->error();
  EXPECT_TRUE(problems.empty()) << problems.front();
  // Opened again, nothing moves.
  store_ = open();
  EXPECT_EQ(page({}).size(), 4u);
  EXPECT_TRUE(submit(entry("eve", 850)));
  EXPECT_EQ(page({})[1].name, "eve");
  const char* wrongCount = "UPDATE rank_counts SET n = n + 1 WHERE tree = 0 AND depth = 0 AND bucket = 10";
  if (kind() == "sqlite") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "ranking.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, wrongCount, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  } else {
    PGconn* c = PQconnectdb(pgConnection.c_str());
    PQclear(PQexec(c, "SELECT rank_fold()"));
    PQclear(PQexec(c, wrongCount));
    PQfinish(c);
  }
  problems.clear();
  ASSERT_TRUE(store_->check(problems)) << store_->error();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("score range counts"), std::string::npos) << problems[0];
}

// Whether a plan reads the whole ranking (or its counts): a full scan of
// the table or of one of its indexes, where SQLite's plan says SCAN and
// PostgreSQL's says Seq Scan, or an index scan without a condition.
std::string wholeRankingRead(const std::string& kind, const std::string& plan) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < plan.size();) {
    size_t end = plan.find('\n', at);
    lines.push_back(plan.substr(at, end - at));
    at = end == std::string::npos ? plan.size() : end + 1;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (kind == "sqlite") {
      for (const char* table : {"SCAN ranking", "SCAN r ", "SCAN r\n", "SCAN rank_counts", "SCAN c "})
        if ((line + "\n").starts_with(table) || line == std::string(table).substr(0, std::strlen(table) - 1))
          return line;
      continue;
    }
    for (const char* table : {" on ranking", " on rank_counts"}) {
      const size_t on = line.find(table);
      if (on == std::string::npos) continue;
      const char after = on + std::strlen(table) < line.size() ? line[on + std::strlen(table)] : ' ';
      if (after == '_') continue;  // another table whose name starts so
      if (line.find("Seq Scan") != std::string::npos) return line;
      if (line.find("Index") == std::string::npos || line.find("Bitmap Heap") != std::string::npos) continue;
      // An index scan needs its condition among the node's own lines.
      bool condition = false;
      for (size_t j = i + 1; j < lines.size() && lines[j].find("->") == std::string::npos; ++j)
        if (lines[j].find("Index Cond") != std::string::npos) condition = true;
      if (!condition) return line;
    }
  }
  return "";
}

// At 100,000 names (1 in 1000 proven), every statement a request runs walks
// an index to its rows; the answers at that size stay right.
TEST_P(StoreTest, NoRequestReadsTheWholeRankingAtAHundredThousandNames) {
  constexpr int kNames = 100000;
  // One statement in one transaction; the store's triggers count each row.
  const std::string fill =
      "INSERT INTO ranking (name, score, chain, best_fever_chain, date, submitted, proven)"
      " SELECT 'm' || x, (CAST(x AS BIGINT) * 7919 * 104729) % 99999999999, 3, 1, ' 25/03/24', x, CASE WHEN x % 1000 = 0 THEN 1 ELSE 0 END FROM ";
  if (kind() == "sqlite") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "ranking.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 99999) " +
                            fill + "c";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  } else {
    PGconn* c = PQconnectdb(pgConnection.c_str());
    PQclear(PQexec(c, "BEGIN; SET LOCAL vx.bulk = 'on'"));  // as a bulk load: one fold at the end
    PGresult* r = PQexec(c, (fill + "generate_series(0, 99999) AS x").c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    PQclear(PQexec(c, "SELECT rank_fold(); COMMIT; ANALYZE"));
    PQfinish(c);
  }
  store_ = open();  // plans from a fresh connection, as a starting worker makes them
  std::vector<std::pair<std::string, std::string>> plans;
  ASSERT_TRUE(store_->queryPlans(plans)) << store_->error();
  ASSERT_FALSE(plans.empty());
  for (const auto& [what, plan] : plans) {
    EXPECT_EQ(wholeRankingRead(kind(), plan), "") << what << ":\n" << plan;
    // The counts are read a depth at a time, never all of one tree.
    if (plan.find("rank_counts") != std::string::npos || plan.find(" c ") != std::string::npos) {
      const bool sqliteByDepth = plan.find("depth=") != std::string::npos || plan.find("SEARCH c") == std::string::npos;
      const bool pgByDepth = plan.find("depth = ") != std::string::npos || plan.find("rank_counts") == std::string::npos;
      EXPECT_TRUE(kind() == "sqlite" ? sqliteByDepth : pgByDepth) << what << ":\n" << plan;
    }
    // The proven list walks its own index, not the ranking's past unproven rows.
    if (what.find("proven") == 0 && what.find("mark") == std::string::npos) {
      EXPECT_NE(plan.find("ranking_proven"), std::string::npos) << what << ":\n" << plan;
    }
  }

  // A deep page and a rank agree with the order itself.
  std::vector<RankingRow> order;
  ASSERT_TRUE(store_->forEach([&](const RankingRow& r) {
    order.push_back(r);
    return true;
  }));
  ASSERT_EQ(order.size(), static_cast<size_t>(kNames));
  auto deep = page({77777, 3, "", false});
  ASSERT_EQ(deep.size(), 3u);
  EXPECT_EQ(deep[0].name, order[77777].name);
  EXPECT_EQ(deep[2].name, order[77779].name);
  RankingRow row;
  bool found = false;
  ASSERT_TRUE(store_->find(order[54321].name, row, found));
  EXPECT_EQ(row.rank, 54322);
  auto proven = pageResult({50, 100, "", true});
  EXPECT_EQ(proven.matchCount, 100);
  ASSERT_EQ(proven.rows.size(), 50u);
  const auto at = std::find_if(order.begin(), order.end(), [&](const RankingRow& r) { return r.name == proven.rows[0].name; });
  EXPECT_EQ(proven.rows[0].rank, at - order.begin() + 1);
  auto hits = pageResult({0, 100, "m1234", false});
  EXPECT_EQ(hits.matchCount, 11);  // m1234, m12340..m12349
  EXPECT_TRUE(pageResult({0, 100, "m1", false}).tooManyHits);  // 11,111 names start so
}

INSTANTIATE_TEST_SUITE_P(BothStores, StoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// A file cut short or with a page overwritten is found when it is opened,
// and said to be damaged, before anything is read from it or written to it.
TEST(StoreOpening, ADamagedSqliteFileIsRefusedAtOpening) {
  const auto dir = std::filesystem::temp_directory_path() / ("vx-damaged-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "ranking.db").string();
  for (const char* damage : {"cut", "overwritten"}) {
    std::filesystem::remove(path);
    {
      std::string error;
      auto store = openRankingStore("sqlite:" + path, error);
      ASSERT_TRUE(store) << error;
      ASSERT_TRUE(store->beginBulk());
      for (int i = 0; i < 3000; ++i) ASSERT_TRUE(store->bulkPut(entry("n" + std::to_string(i), 1000 + i), i));
      ASSERT_TRUE(store->commitBulk());
    }
    const auto size = std::filesystem::file_size(path);
    if (std::string(damage) == "cut") {
      std::filesystem::resize_file(path, size - 1);
    } else {
      FILE* f = std::fopen(path.c_str(), "r+b");
      std::fseek(f, static_cast<long>(size / 2 / 4096 * 4096), SEEK_SET);
      const std::string junk(4096, '\x5a');
      std::fwrite(junk.data(), 1, junk.size(), f);
      std::fclose(f);
    }
    std::string error;
    bool damaged = false;
    EXPECT_FALSE(openRankingStore("sqlite:" + path, error, &damaged)) << damage;
    EXPECT_TRUE(damaged) << damage << ": " << error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(StoreOpening, AnUnreachableOrMissingDatabaseSaysWhy) {
  struct Case {
    std::string database;
    const char* reason;
  };
  // The reason is a piece of text the error must contain. In the last case libpq takes a host that
  // starts with a slash as a socket folder, so no network is involved.
  const Case cases[] = {
      {"", "DATABASE"},
      {"sqlite:/nonexistent-folder/ranking.db", "unable to open"},
      {"host=/nonexistent-folder port=5 dbname=ranking", "nonexistent-folder"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(openRankingStore(c.database, error)) << c.database;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 6.0);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
