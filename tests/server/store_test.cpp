#include <gtest/gtest.h>

#include <filesystem>

#include "server/store.h"

TEST(RankingStore, KeepsEachNamesBestEntry) {
  auto dir = std::filesystem::temp_directory_path() / "vx-store-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string path = (dir / "ranking.db").string();
  {
    RankingStore store;
    ASSERT_TRUE(store.open(path)) << store.error();
    ASSERT_TRUE(store.submit({"ann", 0, 5000, 1, 1, " 25/03/24"}));
    ASSERT_TRUE(store.submit({"ann", 0, 4000, 9, 9, " 25/03/25"}));  // lower: kept out
    ASSERT_TRUE(store.submit({"ann'); DROP TABLE entries; --", 0, 100, 1, 1, " 25/03/24"}));
    ASSERT_TRUE(store.submit({"ben", 1, 0, 2, 2, " 25/03/24"}));
    ASSERT_TRUE(store.submit({"ann", 0, 6000, 3, 2, " 25/03/26"}));  // higher: replaces
  }
  RankingStore again;
  ASSERT_TRUE(again.open(path));
  auto rows = again.top(100);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "ben");
  EXPECT_EQ(rows[1].name, "ann");
  EXPECT_EQ(rows[1].scoreLow, 6000u);
  EXPECT_EQ(rows[1].date, " 25/03/26");
  EXPECT_EQ(rows[2].name, "ann'); DROP TABLE entries; --");
  std::filesystem::remove_all(dir);
}
