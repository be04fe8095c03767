// The ranking record: file layout, default table, checksum, load rules,
// insertion, and writes that fail without harming the old file.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#endif

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/records/ranking_table.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Every case works in a folder of its own.
class RankingTest : public ::testing::Test {
 protected:
  // The table reads and writes "ranking.dat" in the working folder, so each case moves into its
  // own folder first. The old working folder is remembered for TearDown.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / ("vx-ranking-" + std::string(info->name()) + "-" +
                                         std::to_string(std::time(nullptr)));
    fs::remove_all(folder);
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    // Leaving comes before removing: otherwise the process would stand in a deleted folder, and on
    // Windows the removal would fail.
    fs::current_path(previous);
    // With an error code remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  static void writeFile(const std::vector<uint8_t>& bytes, const char* name = "ranking.dat") {
    // Binary mode keeps Windows from turning a 0x0A byte into two bytes, which would shift the
    // fields behind it.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened gives an empty vector, so a comparison with the expected bytes
  // fails rather than crashes.
  static std::vector<uint8_t> readFile(const char* name = "ranking.dat") {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  static RankingTable defaultTable() {
    RankingTable t;
    t.resetToDefaults();
    // The checksum must be stored after the rows are set. load() leaves 0 in that field for a
    // default table, while the sum over the default rows is 60665000, so a file holding 0 would be
    // taken as damaged.
    t.checksum = t.computeChecksum();
    return t;
  }

  fs::path folder, previous;
};

uint32_t wordAt(const std::vector<uint8_t>& b, size_t offset) {
  // The top byte is widened to unsigned before the shift, because a value of 128 or more shifted
  // by 24 does not fit a signed int. The other bytes stay within 24 bits.
  return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | static_cast<uint32_t>(b[offset + 3]) << 24;
}
void putWordAt(std::vector<uint8_t>& b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Both groups of ten slots hold the scores 10000 down to 1000, so slot 13 has 7000 like slot 3.
// The checksum and the reserved word are left out, because they differ with the way the defaults
// came about.
bool isDefault(const RankingTable& t) {
  for (int k = 0; k < kRankingSlots; ++k) {
    if (t.scoreLow[k] != 10000u - static_cast<uint32_t>(k % 10) * 1000u || t.scoreHigh[k] != 0 ||
        t.chain[k] != 0 || t.bestFeverChain[k] != 0 || t.dateText(k) != " 06/01/01")
      return false;
  }
  return true;
}

std::string today() {
  char text[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(text, sizeof text, " %y/%m/%d", std::localtime(&now));
  return text;
}

TEST_F(RankingTest, StartsZeroWithReserved85) {
  RankingTable t;
  const std::vector<uint8_t> bytes = t.toBytes();
  ASSERT_EQ(bytes.size(), kRankingFileSize);
  EXPECT_EQ(wordAt(bytes, 524), 85u);
  for (size_t i = 0; i < 524; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// Puts a different mark into each field and looks for it at a fixed offset: dates of 10 bytes from
// 0, low words from 200, the checksum at 280, high words from 284, chains from 364, fever chains
// from 444 and the reserved word at 524. Moving a field would make existing files unreadable.
TEST_F(RankingTest, FileLayoutIsLittleEndianFieldByField) {
  RankingTable t;
  t.resetToDefaults();
  std::memcpy(t.date[3], " 25/03/24", 10);
  t.scoreLow[19] = 0x01020304;
  t.checksum = -2;
  t.scoreHigh[1] = 7;
  t.chain[0] = -1;
  t.bestFeverChain[10] = 0x11223344;
  t.reserved = 0x55667788;
  const std::vector<uint8_t> b = t.toBytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[30]), 9), " 25/03/24");
  EXPECT_EQ(b[39], 0);
  EXPECT_EQ(wordAt(b, 200), 10000u);
  EXPECT_EQ(b[200 + 19 * 4], 0x04);
  EXPECT_EQ(wordAt(b, 200 + 19 * 4), 0x01020304u);
  EXPECT_EQ(wordAt(b, 280), 0xFFFFFFFEu);
  EXPECT_EQ(wordAt(b, 284 + 4), 7u);
  EXPECT_EQ(wordAt(b, 364), 0xFFFFFFFFu);
  EXPECT_EQ(wordAt(b, 444 + 40), 0x11223344u);
  EXPECT_EQ(wordAt(b, 524), 0x55667788u);
  RankingTable back;
  // The checksum of -2 was never computed from these rows, yet the bytes come back unchanged:
  // readBytes copies the fields, and judging the checksum is left to load().
  back.readBytes(b.data(), b.size());
  EXPECT_EQ(back.toBytes(), b);
}

TEST_F(RankingTest, ChecksumIsSigned32BitWithWrapAround) {
  // Known answers: the tool checks files with the same values.
  const RankingTable defaults = defaultTable();
  RankingTable large = defaults;
  for (int i = 0; i < kRankingRows; ++i) {
    large.scoreLow[i] = 999999999u - i;
    large.scoreHigh[i] = 250000000u;
    large.chain[i] = 2000000000 + i;
    large.bestFeverChain[i] = -5;
  }
  EXPECT_EQ(defaults.computeChecksum(), 60665000);
  EXPECT_EQ(large.computeChecksum(), -1841533818);  // wraps, and goes negative
  // Slots 10 to 19 are not covered.
  RankingTable extra = defaults;
  extra.scoreLow[10] = 1;
  extra.chain[15] = 99;
  EXPECT_EQ(extra.computeChecksum(), defaults.computeChecksum());
  RankingTable edited = defaults;
  edited.scoreLow[4] += 1;
  EXPECT_NE(edited.computeChecksum(), defaults.computeChecksum());
  // This zero is what lets an empty file pass in LoadRules: zero rows agree with a zero checksum.
  EXPECT_EQ(RankingTable().computeChecksum(), 0);
}

// load() reads as much as the file holds and then compares the stored checksum with the rows. A
// mismatch gives the defaults with the reserved word at 0; no file gives the defaults with it
// still at 85. Fields the sum does not cover are taken as they are.
TEST_F(RankingTest, LoadRules) {
  RankingTable good = defaultTable();
  good.scoreLow[0] = 123456;
  good.scoreHigh[0] = 3;
  good.chain[0] = 77;
  good.bestFeverChain[0] = 12;
  good.reserved = 4242;
  good.checksum = good.computeChecksum();
  const std::vector<uint8_t> goodBytes = good.toBytes();

  RankingTable large = good;
  for (int i = 0; i < kRankingRows; ++i) {
    large.scoreHigh[i] = 750000000u;
    large.chain[i] = 2147483647;
  }
  large.checksum = large.computeChecksum();
  // Makes sure that the large case really brings a negative checksum to the loader.
  ASSERT_LT(large.checksum, 0);

  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void(const RankingTable&)> check;
  } cases[] = {
      {"no file", [] {},
       [](const RankingTable& t) {
         EXPECT_TRUE(isDefault(t));
         EXPECT_EQ(t.checksum, 0);
         EXPECT_EQ(t.reserved, 85);
       }},
      {"empty file", [] { writeFile({}); },
       [](const RankingTable& t) {
         // Reads fine, changes nothing, and the zero checksum matches.
         for (int k = 0; k < kRankingSlots; ++k) {
           EXPECT_EQ(t.scoreLow[k], 0u);
           EXPECT_EQ(t.dateText(k), "");
         }
         EXPECT_EQ(t.reserved, 85);
       }},
      {"good file", [&] { writeFile(goodBytes); },
       [&](const RankingTable& t) { EXPECT_EQ(t.toBytes(), goodBytes); }},
      {"longer file", [&] {
         std::vector<uint8_t> b = goodBytes;
         // Adds 72 bytes behind the last field; load() must ignore them and not refuse the file
         // for its size.
         b.resize(600, 0xEE);
         writeFile(b);
       },
       [&](const RankingTable& t) { EXPECT_EQ(t.toBytes(), goodBytes); }},
      {"hand-edited score", [&] {
         std::vector<uint8_t> b = goodBytes;
         // Offset 204 is the low word of rank 2, so 9000 becomes 9001 while the stored checksum
         // stays, and the whole table is given up.
         putWordAt(b, 200 + 4, wordAt(b, 204) + 1);
         writeFile(b);
       },
       [](const RankingTable& t) {
         EXPECT_TRUE(isDefault(t));
         EXPECT_EQ(t.checksum, 0);
         EXPECT_EQ(t.reserved, 0);
       }},
      {"edited date", [&] {
         std::vector<uint8_t> b = goodBytes;
         // Dates are outside the checksum, so the edit stands. With no zero in the field, dateText
         // has to stop after 10 characters by itself.
         std::memcpy(&b[0], "0123456789", 10);  // no zero at all
         writeFile(b);
       },
       [](const RankingTable& t) {
         EXPECT_EQ(t.dateText(0), "0123456789");
         EXPECT_EQ(t.dateText(1), " 06/01/01");
         EXPECT_EQ(t.scoreLow[0], 123456u);
       }},
      {"edited slot 10", [&] {
         std::vector<uint8_t> b = goodBytes;
         // Offset 240 is low word 10 and offset 424 is chain 15, both beyond the ten rows that the
         // checksum covers.
         putWordAt(b, 200 + 40, 5);
         putWordAt(b, 364 + 60, 9);
         writeFile(b);
       },
       [](const RankingTable& t) {
         EXPECT_EQ(t.scoreLow[10], 5u);
         EXPECT_EQ(t.chain[15], 9);
         EXPECT_EQ(t.scoreLow[0], 123456u);
       }},
      {"edited reserved", [&] {
         std::vector<uint8_t> b = goodBytes;
         putWordAt(b, 524, 1);
         writeFile(b);
       },
       [](const RankingTable& t) {
         EXPECT_EQ(t.reserved, 1);
         EXPECT_EQ(t.scoreHigh[0], 3u);
       }},
      {"large values, negative checksum", [&] { writeFile(large.toBytes()); },
       [&](const RankingTable& t) { EXPECT_EQ(t.toBytes(), large.toBytes()); }},
      {"short file, start only", [&] {
         // 200 bytes: the dates only. The zero scores then sum to the
         // record's zero checksum, so the table stands.
         std::vector<uint8_t> b = goodBytes;
         b.resize(200);
         std::memcpy(&b[0], " 99/12/31", 10);
         writeFile(b);
       },
       [](const RankingTable& t) {
         EXPECT_EQ(t.dateText(0), " 99/12/31");
         EXPECT_EQ(t.scoreLow[0], 0u);
         EXPECT_EQ(t.reserved, 85);
       }},
      {"short file, cut in the scores", [&] {
         std::vector<uint8_t> b = goodBytes;
         // 250 bytes hold twelve whole low words but end before the checksum at 280, which
         // therefore stays 0 and cannot match the scores.
         b.resize(250);
         writeFile(b);
       },
       [](const RankingTable& t) {
         // Scores without their checksum: a mismatch, so the defaults.
         EXPECT_TRUE(isDefault(t));
         EXPECT_EQ(t.reserved, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("ranking.dat");
    c.prepare();
    RankingTable t;
    t.load();
    c.check(t);
    // Loading must not create a file where there was none, nor remove one that it rejects.
    EXPECT_EQ(fs::exists("ranking.dat"), std::string(c.name) != "no file");
  }
}

TEST_F(RankingTest, InsertionPositions) {
  struct Case {
    uint32_t high, low;
    int position;
  } cases[] = {
      {0, 9500, 1},  {0, 8000, 3},  // equal to rank 3: goes below it
      {0, 10001, 0}, {0, 1001, 9}, {0, 1000, -1},  // equal to rank 10: out
      {0, 999, -1},  {1, 0, 0},     {0, 999999999, 0},
  };
  // The file is removed for each case because the insertion before it wrote one, and load() would
  // start from that table instead of the defaults.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.high << ":" << c.low);
    fs::remove("ranking.dat");
    RankingTable t;
    t.load();
    EXPECT_EQ(t.insertResult(c.high, c.low, 31, 4), c.position);
    // A result outside the ten ranks changes nothing and writes nothing, so no file comes into
    // being.
    if (c.position < 0) {
      EXPECT_TRUE(isDefault(t));
      EXPECT_FALSE(fs::exists("ranking.dat"));
      continue;
    }
    EXPECT_EQ(t.scoreLow[c.position], c.low);
    EXPECT_EQ(t.scoreHigh[c.position], c.high);
    EXPECT_EQ(t.chain[c.position], 31);
    EXPECT_EQ(t.bestFeverChain[c.position], 4);
    EXPECT_EQ(t.dateText(c.position), today());
    // The new checksum has to be in the table before it is written, or the next load() would throw
    // the file away.
    EXPECT_EQ(t.checksum, t.computeChecksum());
    EXPECT_EQ(readFile(), t.toBytes());
  }
}

// The high word decides first, so 1:0 beats 0:999999999. Low words then compare as unsigned:
// 4000000000 read as signed would be -294967296 and would not enter the table.
TEST_F(RankingTest, AWordOfOneThousandMillionRanksAboveAnyLowerWord) {
  RankingTable t = defaultTable();
  t.scoreLow[0] = 999999999u;
  EXPECT_EQ(t.insertResult(1, 0, 0, 0), 0);
  EXPECT_EQ(t.scoreLow[1], 999999999u);
  EXPECT_EQ(t.insertResult(0, 4000000000u, 0, 0), 1);  // compared unsigned
}

TEST_F(RankingTest, InsertionShiftsRanksDownAndLeavesSlots10To19) {
  RankingTable t;
  t.load();
  // All ten bytes are used, so the shift has to move the full field; a copy that expects a closing
  // zero would run into the next date.
  std::memcpy(t.date[2], "ABCDEFGHIJ", 10);  // a date without its zero
  t.chain[2] = 5;
  t.scoreLow[12] = 42;
  // 9500 takes index 1, and the rows from there move down with their chain and date: 9000 to index
  // 2, 8000 to index 3. The 1000 at index 9 is dropped and must not slide into slot 10.
  ASSERT_EQ(t.insertResult(0, 9500, 1, 2), 1);
  EXPECT_EQ(t.scoreLow[2], 9000u);
  EXPECT_EQ(t.scoreLow[3], 8000u);
  EXPECT_EQ(t.chain[3], 5);
  EXPECT_EQ(t.dateText(3), "ABCDEFGHIJ");
  EXPECT_EQ(t.scoreLow[9], 2000u);  // 1000 dropped
  EXPECT_EQ(t.scoreLow[10], 10000u);
  EXPECT_EQ(t.scoreLow[12], 42u);
  // Without a file the first write stores the start-up reserved value.
  EXPECT_EQ(wordAt(readFile(), 524), 85u);
  RankingTable again;
  again.load();
  EXPECT_EQ(again.toBytes(), t.toBytes());
}

TEST_F(RankingTest, AfterABadFileTheNextWriteStoresReservedZero) {
  std::vector<uint8_t> bad = defaultTable().toBytes();
  // Turns the first score from 10000 into 10001 without touching the checksum, so load() falls
  // back to the defaults with a reserved word of 0, and the next write stores that 0.
  bad[200] ^= 1;
  writeFile(bad);
  RankingTable t;
  t.load();
  ASSERT_EQ(t.insertResult(0, 50000, 1, 0), 0);
  EXPECT_EQ(wordAt(readFile(), 524), 0u);
}

// Any failing step of the write: the file and the table stay as they were;
// then a write that works keeps the row with the date it was given.
TEST_F(RankingTest, AFailedWriteTakesTheEntryBackAndAGoodOneKeepsItsDate) {
  RankingTable t;
  t.load();
  ASSERT_EQ(t.insertResult(0, 50000, 1, 0), 0);
  const std::vector<uint8_t> saved = readFile();
  using platform::files_testing::Step;
  // Each failure is armed just before the insertion. The call still returns the place the row
  // would have had, so a caller learns of the failure from the flag alone.
  for (Step step : platform::files_testing::writeSteps()) {
    SCOPED_TRACE(static_cast<int>(step));
    platform::files_testing::failStep(step);
    bool unsaved = false;
    EXPECT_EQ(t.insertResult(0, 60000, 2, 0, &unsaved, " 27/01/03"), 0);
    EXPECT_TRUE(unsaved);
    // The whole table must return to its former bytes, the shifted rows and the checksum included,
    // because it has to stay equal to the file.
    EXPECT_EQ(t.toBytes(), saved);
    EXPECT_EQ(readFile(), saved);
  }
  platform::files_testing::failStep(Step::None);
  // Starts as true so that the false below must come from the call; in the loop the flag starts
  // the other way round for the same reason.
  bool unsaved = true;
  // A date of more than 9 characters keeps its first 9 and the zero.
  EXPECT_EQ(t.insertResult(0, 60000, 2, 0, &unsaved, " 27/01/03 and more"), 0);
  EXPECT_FALSE(unsaved);
  EXPECT_EQ(t.dateText(0), " 27/01/03");
  RankingTable again;
  again.load();
  EXPECT_EQ(again.toBytes(), t.toBytes());
  // The earlier 50000 stands directly below the new row. Had a failed try left its 60000 behind,
  // that row would be here.
  EXPECT_EQ(again.scoreLow[1], 50000u);
}

TEST_F(RankingTest, DateTextIsTodayAsBlankYearMonthDay) {
  char text[10];
  // Filling the buffer first proves that formatDateText writes the closing zero itself.
  std::memset(text, 'x', sizeof text);
  formatDateText(text);
  EXPECT_EQ(text[9], '\0');
  EXPECT_EQ(std::string(text), today());
}

// A full disk, made with a private tmpfs: Linux only.
#ifndef _WIN32
// Runs body in a private mount namespace with the working folder on a small
// tmpfs that already holds a ranking file. False (with why) when the system
// does not allow it.
bool onPrivateTmpfs(const fs::path& dir, const std::vector<uint8_t>& oldFile, std::string* why) {
  // Needs a privilege that ordinary users often lack, which is why a refusal leads to a skipped
  // test and not to a failed one.
  if (unshare(CLONE_NEWNS) != 0) {
    *why = std::string("no private mount namespace: ") + std::strerror(errno);
    return false;
  }
  // Has to come before the tmpfs is mounted: with shared propagation that mount would also appear
  // in the namespace the process came from.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = std::string("cannot make mounts private: ") + std::strerror(errno);
    return false;
  }
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k,nr_inodes=64") != 0) {
    *why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return false;
  }
  // The folder is entered after the mount, as a process already inside would keep seeing the
  // covered folder. The temporary stream below closes at the end of its statement, so the old file
  // is complete before the caller makes the mount read-only.
  fs::current_path(dir);
  std::ofstream(dir / "ranking.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(oldFile.data()), static_cast<std::streamsize>(oldFile.size()));
  return true;
}

TEST_F(RankingTest, AFailedWriteLeavesTheOldFileAndTheTableAsItHoldsIt) {
  enum Fault { ReadOnly, Full };
  for (Fault fault : {ReadOnly, Full}) {
    SCOPED_TRACE(fault == ReadOnly ? "read-only folder" : "full folder");
    const fs::path dir = folder / (fault == ReadOnly ? "ro" : "full");
    fs::create_directories(dir);
    RankingTable old = defaultTable();
    old.scoreLow[0] = 77777;
    old.checksum = old.computeChecksum();
    const std::vector<uint8_t> oldBytes = old.toBytes();
    std::string why;
    if (!onPrivateTmpfs(dir, oldBytes, &why)) GTEST_SKIP() << why;
    // Unmounted again however the case ends, so the folder can be removed.
    struct Unmount {
      fs::path dir, back;
      // The working folder has to leave the mount first. The detach then takes the mount out of
      // the tree even if something still holds it. This runs at the end of each round and also
      // when an ASSERT returns early.
      ~Unmount() {
        fs::current_path(back);
        umount2(dir.c_str(), MNT_DETACH);
      }
    } unmount{dir, folder};
    if (fault == ReadOnly) {
      ASSERT_EQ(mount("tmpfs", dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
          << std::strerror(errno);
    } else {
      // Fill every free block.
      std::ofstream filler(dir / "filler", std::ios::binary);
      const std::vector<char> block(512, 'f');
      // The flush sends each block to the disk at once, so the lack of space shows as a failed
      // stream and ends the loop.
      while (filler.write(block.data(), block.size()) && filler.flush()) {
      }
    }
    RankingTable t;
    t.load();
    ASSERT_EQ(t.scoreLow[0], 77777u);
    bool unsaved = false;
    // The place it would have had, and the table as the file still holds it.
    EXPECT_EQ(t.insertResult(0, 90000, 3, 1, &unsaved), 0);
    EXPECT_TRUE(unsaved);
    EXPECT_EQ(t.toBytes(), oldBytes);
    EXPECT_EQ(readFile(), oldBytes);
    // A write that fails must also clear away its own leftovers; besides the old file, only the
    // test's filler may be in the folder.
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "ranking.dat" || name == "filler") << "left behind: " << name;
    }
  }
}
#endif

}  // namespace
