// Every store test runs against both stores: an SQLite file, and a private
// PostgreSQL cluster this program starts (server/pg-cluster.sh) and stops.
#include "server/store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

std::string pgDir;
std::string pgConnection;

// Starts the cluster once for the whole program.
class PostgresCluster : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/vxpg.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    pgDir = pattern;
    std::string script = std::string(std::getenv("VX_SOURCE_DIR")) + "/server/pg-cluster.sh";
    FILE* out = popen((script + " start " + pgDir).c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[512] = {};
    if (!std::fgets(line, sizeof line, out)) line[0] = 0;
    ASSERT_EQ(pclose(out), 0) << "the test's PostgreSQL cluster did not start";
    pgConnection = line;
    while (!pgConnection.empty() && pgConnection.back() == '\n') pgConnection.pop_back();
  }
  void TearDown() override {
    std::string script = std::string(std::getenv("VX_SOURCE_DIR")) + "/server/pg-cluster.sh";
    std::system((script + " stop " + pgDir).c_str());
    std::filesystem::remove_all(pgDir);
  }
};
const auto* const cluster = ::testing::AddGlobalTestEnvironment(new PostgresCluster);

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
  EXPECT_FALSE(submit(entry("ann", 4000, 9, 9, " 25/03/25")));  // lower: kept out
  EXPECT_TRUE(submit(entry("ann'); DROP TABLE ranking; --", 100)));
  EXPECT_TRUE(submit(entry("ben", 0, 2, 2, " 25/03/24", 1)));
  EXPECT_TRUE(submit(entry("ann", 6000, 3, 2, " 25/03/26")));  // higher: replaces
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

INSTANTIATE_TEST_SUITE_P(BothStores, StoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST(StoreOpening, AnUnreachableOrMissingDatabaseSaysWhy) {
  struct Case {
    std::string database;
    const char* reason;
  };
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
