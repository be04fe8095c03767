// The ranking rules the tool and the server share: settings, check values,
// names and the submission query.
#include "game/records/ranking_rules.h"
#include "support/ranking_test_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

RankingSettings testSettings() { return rankingTestSettings("localhost:8080"); }

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The query the tool sends for an entry (name already encoded), check values
// moved by the deltas.
std::string query(const std::string& name, RankingEntry e, int v6Delta = 0, int v3Delta = 0,
                  const std::string& date = "%2025%2f03%2f24") {
  // The check values are computed from the entry as given, even an impossible one. A query for
  // chain -12 therefore carries a v6 and v3 that agree with it, and has to be refused for the
  // chain itself.
  const RankingSettings k = testSettings();
  // The cast prints the low word as a signed number, so a word of static_cast<uint32_t>(-5) goes
  // out as v1=-5 and not as 4294967291.
  return "v4=" + name + "&v6=" + std::to_string(highCheckValue(e.scoreHigh, k) + v6Delta) +
         "&v5=" + date + "&v1=" + std::to_string(static_cast<int32_t>(e.scoreLow)) +
         "&v2=" + std::to_string(e.chain) + "&v7=" + std::to_string(e.bestFeverChain) +
         "&v3=" + std::to_string(entryCheckValue(e, k) + v3Delta);
}

}  // namespace

// Leading zeros must not switch the reader to octal: -0042 is -42, where octal would give -34. The
// lower-case section name is accepted as well, R may be 0, and T may be the lowest 32-bit value.
TEST(RankingSettingsRead, TakesDecimalNumbersWithLeadingZeros) {
  auto read = parseRankingSettings(
      bytes("[ranking]\nHOST=ranking.example:81\nP=07919\nQ=-0042\nR=0\nS=1\nT=-2147483648\n"));
  ASSERT_TRUE(read.settings) << read.key;
  EXPECT_EQ(read.settings->host, "ranking.example:81");
  EXPECT_EQ(read.settings->p, 7919);
  EXPECT_EQ(read.settings->q, -42);
  EXPECT_EQ(read.settings->s, 1);
  EXPECT_EQ(read.settings->t, INT32_MIN);
  EXPECT_EQ(rankingPageAddress(*read.settings), "http://ranking.example:81/ranking/vx_ranking.cgi");
}

// Each file breaks one thing, and read.key must name the key where reading stopped. A file without
// the [RANKING] section reports HOST, the first key that is then not found.
TEST(RankingSettingsRead, NamesTheFirstWrongKey) {
  struct Case {
    std::string file;
    const char* key;
  };
  // The number rules at their edges: no plus sign, no hexadecimal, no trailing letters and no
  // empty value. 2147483648 is one more than a signed 32-bit number holds. S must be above zero,
  // while the test before this one accepts 0 for R.
  const Case cases[] = {
      {"[OTHER]\nHOST=h\nP=1\nQ=1\nR=1\nS=1\nT=1\n", "HOST"},
      {"[RANKING]\nHOST=h\nP=+7919\nQ=1\nR=1\nS=1\nT=1\n", "P"},
      {"[RANKING]\nHOST=h\nP=0x10\nQ=1\nR=1\nS=1\nT=1\n", "P"},
      {"[RANKING]\nHOST=h\nP=1\nQ=12x\nR=1\nS=1\nT=1\n", "Q"},
      {"[RANKING]\nHOST=h\nP=1\nQ=1\nR=2147483648\nS=1\nT=1\n", "R"},
      {"[RANKING]\nHOST=h\nP=1\nQ=1\nR=1\nS=0\nT=1\n", "S"},
      {"[RANKING]\nHOST=h\nP=1\nQ=1\nR=1\nS=-5\nT=1\n", "S"},
      {"[RANKING]\nHOST=h\nP=1\nQ=1\nR=1\nS=1\nT=\n", "T"},
  };
  for (const Case& c : cases) {
    auto read = parseRankingSettings(bytes(c.file));
    EXPECT_FALSE(read.settings) << c.file;
    // The content is wrong here but the file was there, so the two kinds of failure stay apart.
    EXPECT_FALSE(read.missingFile);
    EXPECT_EQ(read.key, c.key) << c.file;
  }
}

// A FIFO and /dev/zero: Linux only (tests/windows has the Windows cases).
#ifndef _WIN32
TEST(RankingSettingsRead, AFileThatIsNotARegularSmallFileCountsAsMissing) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("vx-rules-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder");
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end, so a reader that goes on until end of file would not
  // return.
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  {
    // The block closes the stream, so the whole text is on disk before the file is read. The
    // settings at its start are complete, and the padding alone takes the file past
    // kMaxRankingSettingsBytes.
    std::ofstream big(dir / "big");
    big << "[RANKING]\nHOST=h\nP=1\nQ=1\nR=1\nS=1\nT=1\n" << std::string(kMaxRankingSettingsBytes, ';');
  }
  for (const char* name : {"absent", "folder", "fifo", "zero", "big"}) {
    auto read = readRankingSettings((dir / name).string());
    EXPECT_TRUE(read.missingFile) << name;
    EXPECT_FALSE(read.settings) << name;
  }
  std::filesystem::remove_all(dir);
}
#endif

// Expected values worked out apart from the code, with 32-bit wrap-around.
TEST(CheckValues, KnownAnswers) {
  // The expected numbers follow v6 = high * P + Q and v3 = (low % chain + high) * (fever chain +
  // R) % S + T, with P=7919, Q=104729, R=31, S=1000003 and T=4099. For the typical entry, 123456 %
  // 42 is 18, 18 * (7 + 31) is 684, and 684 + 4099 is 4783.
  const RankingSettings k = testSettings();
  struct Case {
    const char* what;
    RankingEntry entry;
    int32_t v6, v3;
  };
  // Wrap-around examples: 300000 * 7919 + 104729 is 2375804729, which as a signed 32-bit number is
  // -1919162567. In the last case 2147483647 + 31 wraps to -2147483618; times 1998 that wraps
  // again to 59940, and adding 4099 gives 64039. The remainder keeps the sign of its left side,
  // hence the negative v3 values.
  const Case cases[] = {
      {"typical entry", {123456, 0, 42, 7}, 104729, 4783},
      // Low and high differ, so taking one for the other shows.
      {"high word counts once, the low word through the chain", {5000, 1, 7, 0}, 112648,
       (5000 % 7 + 1) * 31 % 1000003 + 4099},
      {"chain 0 takes the remainder as 0", {5000, 1, 0, 0}, 112648, 31 + 4099},
      {"high word wraps v6 negative", {123456, 300000, 42, -100}, -1919162567, -697083},
      {"product wraps before the remainder", {123456, 300000, 42, 100000}, -1919162567, -666256},
      {"fever chain plus R wraps", {999999999, 999, 1000, 2147483647}, 8015810, 64039},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(highCheckValue(c.entry.scoreHigh, k), c.v6) << c.what;
    EXPECT_EQ(entryCheckValue(c.entry, k), c.v3) << c.what;
  }
}

namespace {

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct NameCase {
  std::string name;
  NameFault fault;
  // Refused only where the rules have Unicode's script and confusable data
  // (ICU); elsewhere the server refuses it.
  bool needsSecurityData = false;
};

// Without the data nameFault finds no fault in such a name, so None is the right expectation
// there, not a reason to skip the case.
NameFault expected(const NameCase& c) {
  return c.needsSecurityData && !nameRulesHaveSecurityData() ? NameFault::None : c.fault;
}

}  // namespace

// Together with the next test this fixes the limits from both sides: 199 ASCII letters pass and
// 200 are too long, four different marks on one letter pass and five are too many.
TEST(NameRules, TakesNamesPeopleWrite) {
  const NameCase cases[] = {
      {"alice", NameFault::None},
      {"O'Neil", NameFault::None},
      {"A B&C", NameFault::None},
      {"Player01", NameFault::None},
      {"\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x86", NameFault::None},          // たろう
      {"Taro\xe5\xb1\xb1\xe7\x94\xb0", NameFault::None},                   // Taro山田
      {"\xef\xbe\x80\xef\xbe\x9b\xef\xbd\xb3", NameFault::None},          // ﾀﾛｳ, half-width kana
      {"\xe5\x90\x8d\xe5\x89\x8d 2", NameFault::None},                    // 名前 2
      {"Zo\xc3\xab", NameFault::None},                                    // Zoë, composed
      {"Zoe\xcc\x88", NameFault::None},                                   // Zoë, decomposed
      {"\xe3\x82\xbf\xe3\x83\xad\xe3\x82\xa6 Taro", NameFault::None},     // タロウ Taro
      {"\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98", NameFault::None},          // 김철수
      {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", NameFault::None},              // Иван, one script
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", NameFault::None},              // right-to-left letters
      {"a\xcc\x80\xcc\x81\xcc\x82\xcc\x83", NameFault::None},             // four different marks
      {std::string(199, 'x'), NameFault::None},
  };
  for (const NameCase& c : cases) EXPECT_EQ(nameProblem(c.name), "") << c.name;
}

TEST(NameRules, RefusesWhatHidesOrImitatesWithItsReason) {
  // Some literals are split in two because a hex escape takes in all hex digits that follow:
  // "\xae" "cd" written as one piece would read the c and d as part of the escape. Where several
  // faults fit, the table also fixes which one is reported: two blanks are OnlyWhiteSpace and not
  // EdgeWhiteSpace, and sixty equal marks are TooManyMarks and not RepeatedMark.
  const NameCase cases[] = {
      {"", NameFault::Empty},
      {std::string(200, 'x'), NameFault::TooLong},
      {"\x93\xfa", NameFault::InvalidUtf8},      // Shift_JIS bytes
      {"\xc0\xaf", NameFault::InvalidUtf8},      // overlong "/"
      {"\xed\xa0\x80", NameFault::InvalidUtf8},  // surrogate
      {"a\xe6\x97", NameFault::InvalidUtf8},     // cut sequence
      {"a\tb", NameFault::ControlCharacter},
      {"a\x7f", NameFault::ControlCharacter},
      {"a\xc2\x85", NameFault::ControlCharacter},  // NEL, a C1 control
      {"ab\xe2\x80\xae" "cd", NameFault::BidiFormatting},  // right-to-left override
      {"ab\xe2\x81\xa6" "cd", NameFault::BidiFormatting},  // left-to-right isolate
      {"\xef\xbb\xbf" "alice", NameFault::ByteOrderMark},
      {"ali\xe2\x80\x8b" "ce", NameFault::Invisible},  // zero-width space
      {"ali\xe2\x80\x8d" "ce", NameFault::Invisible},  // zero-width joiner
      {"ali\xe2\x81\xa0" "ce", NameFault::Invisible},  // word joiner
      {"ali\xc2\xad" "ce", NameFault::Invisible},      // soft hyphen
      {"\xe3\x85\xa4", NameFault::Invisible},          // U+3164 alone
      {"alice\xef\xb8\x8f", NameFault::Invisible},     // variation selector
      {"  ", NameFault::OnlyWhiteSpace},
      {"\xe3\x80\x80", NameFault::OnlyWhiteSpace},     // ideographic space alone
      {"alice ", NameFault::EdgeWhiteSpace},
      {" alice", NameFault::EdgeWhiteSpace},
      {"\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x86\xe3\x80\x80", NameFault::EdgeWhiteSpace},
      {"alice\xc2\xa0", NameFault::EdgeWhiteSpace},    // no-break space
      {"a" + repeat("\xcc\x81", 60), NameFault::TooManyMarks},
      {"a\xcc\x80\xcc\x81\xcc\x82\xcc\x83\xcc\x84", NameFault::TooManyMarks},
      {"a\xcc\x81\xcc\x81", NameFault::RepeatedMark, true},
      {"\xd0\x90lice", NameFault::MixedScripts, true},  // Cyrillic А
      {"\xce\x91lice", NameFault::MixedScripts, true},  // Greek Α
      {"12\xd9\xa3", NameFault::MixedDigits, true},     // an Arabic-Indic three
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(nameFault(c.name), expected(c)) << c.name;
    // The text has to belong to the same fault. For an expected None it must be empty, as
    // nameProblem gives "" for a good name.
    EXPECT_EQ(nameProblem(c.name), nameFaultText(expected(c))) << c.name;
  }
}

// This judges one character by itself, not a whole name: the ideographic space is shown, although
// a name made of it alone is refused. Input that is not exactly one valid character, such as "ab"
// or a stray byte, counts as not shown.
TEST(NameRules, ShowsEveryCharacterANameMayHoldAndHidesTheRest) {
  struct Case {
    std::string character;
    bool shown;
  };
  const Case cases[] = {
      {"a", true},
      {" ", true},              // a space is shown as a space
      {"\xe3\x80\x80", true},   // so is the ideographic space
      {"\xe5\xb1\xb1", true},   // 山
      {"\xcc\x81", true},       // a combining mark
      {"\t", false},
      {"\xc2\x85", false},
      {"\xe2\x80\xae", false},  // right-to-left override
      {"\xef\xbb\xbf", false},  // byte-order mark
      {"\xe2\x80\x8b", false},  // zero-width space
      {"\xc2\xad", false},      // soft hyphen
      {"\xe3\x85\xa4", false},  // U+3164
      {"\xff", false},          // not UTF-8
      {"ab", false},            // two characters
  };
  for (const Case& c : cases) EXPECT_EQ(nameCharacterShown(c.character), c.shown) << c.character;
}

TEST(NameSkeleton, LookAlikesShareOneAndOtherNamesDoNot) {
  // The skip ends the test here, so nameSkeleton is not called in a build without the data.
  if (!nameRulesHaveSecurityData()) GTEST_SKIP() << "skeletons are the server's, built with ICU";
  struct Pair {
    const char* what;
    std::string a, b;
    bool same;
  };
  const Pair pairs[] = {
      {"Cyrillic A", "Alice", "\xd0\x90lice", true},
      {"capital i for small L", "Alice", "AIice", true},
      {"all-Cyrillic look-alike", "Scott", "\xd0\x85\xd1\x81\xd0\xbe" "tt", true},
      {"digit zero for O", "BOB", "B0B", true},
      {"rn for m", "mary", "rnary", true},
      {"half-width and full-width kana", "\xef\xbe\x80\xef\xbe\x9b\xef\xbd\xb3",
       "\xe3\x82\xbf\xe3\x83\xad\xe3\x82\xa6", true},
      {"full-width Latin", "\xef\xbc\xa1\xef\xbc\xa2\xef\xbc\xa3", "ABC", true},
      {"composed and decomposed", "Zo\xc3\xab", "Zoe\xcc\x88", true},
      {"case is kept", "Alice", "alice", false},
      {"different kana", "\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x86", "\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x8a", false},
      {"different names", "Taro", "Jiro", false},
      {"same letters, other order", "\xe5\xb1\xb1\xe7\x94\xb0", "\xe7\x94\xb0\xe5\xb1\xb1", false},
      {"an accent makes another name", "Zoe", "Zo\xc3\xab", false},
  };
  // Only equality of two skeletons is tested, not their text, so the cases do not depend on which
  // look-alike stands for the group.
  for (const Pair& p : pairs)
    EXPECT_EQ(nameSkeleton(p.a) == nameSkeleton(p.b), p.same)
        << p.what << ": " << nameSkeleton(p.a) << " / " << nameSkeleton(p.b);
}

TEST(SubmissionQuery, ReadsTheToolsQuery) {
  const RankingEntry entry{234567890, 1, 42, 7};
  const std::string q = submissionQuery("A B&C", " 25/03/24", entry, testSettings());
  // The & in the name must go out as %26, or it would end the v4 value early. The blank becomes
  // %20 and not a plus sign, because percentDecode leaves a plus as it is.
  EXPECT_EQ(q, query("A%20B%26C", entry));
  auto parsed = parseSubmissionQuery(q, testSettings());
  ASSERT_TRUE(parsed.submission) << parsed.error;
  EXPECT_EQ(parsed.submission->name, "A B&C");
  // The high word is not sent by itself, since v1 holds the low word only. It has to come back
  // from v6: (112648 - 104729) / 7919 is 1.
  EXPECT_EQ(parsed.submission->entry, entry);
  EXPECT_EQ(parsed.submission->date, " 25/03/24");
}

TEST(SubmissionQuery, RefusesBadQueriesWithAReason) {
  struct Case {
    const char* what;
    std::string query;
  };
  const RankingEntry e{50000, 0, 12, 3};
  std::string good = query("alice", e);
  // Most changes start from an entry whose check values fit, so that the named defect is what gets
  // the query refused. The date needs its leading blank, and a low word of 1000000000 is already
  // too large.
  std::vector<Case> cases = {
      {"v6 off by one", query("alice", e, 1, 0)},
      {"v3 off by one", query("alice", e, 0, 1)},
      {"v3 off by minus one", query("alice", e, 0, -1)},
      {"negative chain", query("alice", {50000, 0, -12, 3})},
      {"negative A.C", query("alice", {50000, 0, 12, -3})},
      {"negative score", query("alice", {static_cast<uint32_t>(-5), 0, 12, 3})},
      {"score low too large", query("alice", {1000000000, 0, 12, 3})},
      {"overflowing number", "v4=a&v6=104729&v5=%2025%2f03%2f24&v1=99999999999&v2=1&v7=0&v3=1"},
      {"leading zeros", "v4=a&v6=0104729&v5=%2025%2f03%2f24&v1=1&v2=1&v7=0&v3=1"},
      {"plus sign", "v4=a&v6=+104729&v5=%2025%2f03%2f24&v1=1&v2=1&v7=0&v3=1"},
      {"bad date", query("alice", e, 0, 0, "25/03/24")},
      {"month 13", query("alice", e, 0, 0, "%2025%2f13%2f24")},
      {"empty name", query("", e)},
      {"control byte in name", query("a%09b", e)},
      {"override in name", query("a%e2%80%aeb", e)},
      {"zero-width space in name", query("a%e2%80%8bb", e)},
      {"trailing space in name", query("alice%20", e)},
      {"invalid UTF-8 in name", query("a%ff", e)},
      {"broken escape", query("a%2", e)},
      {"over-long query", query(std::string(kMaxQueryLength, 'a'), e)},
      {"repeated key", good + "&v1=5"},
      {"unknown key", good + "&v8=5"},
      {"empty", ""},
  };
  // Takes out one key at a time, since a query lacking one of the seven must be refused too.
  for (const char* key : {"v1", "v2", "v3", "v4", "v5", "v6", "v7"}) {
    std::string q = good;
    size_t at = q.find(std::string(key) + "=");
    size_t end = q.find('&', at);
    // The erase includes the & after the value. v3 stands last and has none, so everything from it
    // on goes, and the & left at the end is removed below to keep an empty parameter out of the
    // test.
    q.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (!q.empty() && q.back() == '&') q.pop_back();
    cases.push_back({key, q});
  }
  // The unchanged query has to pass first; otherwise the refusals below would prove nothing about
  // the changes.
  ASSERT_TRUE(parseSubmissionQuery(good, testSettings()).submission);
  for (const Case& c : cases) {
    auto parsed = parseSubmissionQuery(c.query, testSettings());
    EXPECT_FALSE(parsed.submission) << c.what;
    EXPECT_FALSE(parsed.error.empty()) << c.what;
  }
}

// Decoding yields bytes and does not ask whether they are valid UTF-8; the name rules do that
// later. An escape with wrong digits or a missing digit gives no result at all, rather than the
// part decoded so far.
TEST(PercentDecode, KeepsRawBytes) {
  EXPECT_EQ(*percentDecode("%e6%97%a5x"), "\xe6\x97\xa5x");
  EXPECT_EQ(*percentDecode("a+b%25"), "a+b%");
  EXPECT_FALSE(percentDecode("%zz"));
  EXPECT_FALSE(percentDecode("%4"));
}
