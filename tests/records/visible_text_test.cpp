// Texts from files made safe to print: the readable form hides nothing and
// lets no text steer the terminal, the JSON form keeps valid UTF-8 as it is.
#include "game/records/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* what;
  std::string text;
  std::string readable;
  std::string json;  // without its quotes
};

const Case kCases[] = {
    {"plain date", " 26/12/18", " 26/12/18", " 26/12/18"},
    {"Japanese stays", "日付\xef\xbd\xb1", "日付\xef\xbd\xb1", "日付\xef\xbd\xb1"},
    {"right-to-left override", "ab\xe2\x80\xae" "cd", "ab\\u{202e}cd", "ab\xe2\x80\xae" "cd"},
    {"embeddings and pop", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
     "\\u{202a}\\u{202b}\\u{202c}\\u{202d}", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad"},
    {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
     "\\u{2066}\\u{2067}\\u{2068}\\u{2069}", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9"},
    {"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u{200e}\\u{200f}\\u{61c}",
     "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c"},
    {"zero width, separators, byte order mark", "\xe2\x80\x8b\xe2\x80\xa8\xef\xbb\xbf",
     "\\u{200b}\\u{2028}\\u{feff}", "\xe2\x80\x8b\xe2\x80\xa8\xef\xbb\xbf"},
    {"C0 controls", std::string("a\nb\tc\x1b[2J\r\0z", 12), "a\\u{a}b\\u{9}c\\u{1b}[2J\\u{d}\\u{0}z",
     "a\\u000ab\\u0009c\\u001b[2J\\u000d\\u0000z"},
    {"DEL and C1", "\x7f\xc2\x85\xc2\x9b", "\\u{7f}\\u{85}\\u{9b}", "\x7f\xc2\x85\xc2\x9b"},
    {"quotes and backslash", "say \"\\u{41}\" 'x'", "say \"\\\\u{41}\" 'x'",
     "say \\\"\\\\u{41}\\\" 'x'"},
    {"invalid bytes", "\xff\xfe" "a\x80", "\\xff\\xfea\\x80", "\\ufffd\\ufffda\\ufffd"},
    {"cut-off sequence at the end", "ok\xe6\x97", "ok\\xe6\\x97", "ok\\ufffd\\ufffd"},
    {"cut-off sequence before text", "\xe6\x97" "a", "\\xe6\\x97a", "\\ufffd\\ufffda"},
    {"overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\\ufffd\\ufffd"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\ufffd\\ufffd\\ufffd"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80",
     "\\ufffd\\ufffd\\ufffd\\ufffd"},
    {"four-byte emoji stays", "\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},
    {"tag characters", "\xf3\xa0\x80\x81", "\\u{e0001}", "\xf3\xa0\x80\x81"},
};

TEST(VisibleText, EachCaseInBothForms) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(visibleText(c.text), c.readable);
    EXPECT_EQ(jsonText(c.text), "\"" + c.json + "\"");
  }
}

// A name in a box keeps its backslashes and escapes the rest as above.
TEST(VisibleText, ANameInABoxKeepsItsBackslashes) {
  EXPECT_EQ(visibleName("C:\\リプレイ\\a\xe2\x80\xae" "ypr.rpy\n\xff"),
            "C:\\リプレイ\\a\\u{202e}ypr.rpy\\u{a}\\xff");
  EXPECT_EQ(visibleText("C:\\x"), "C:\\\\x");
}

// Whatever the bytes, the readable form is printable ASCII or UTF-8 that
// holds no code point of the hidden kinds, and the JSON form has no raw
// control byte and no invalid UTF-8.
TEST(VisibleText, NoByteValueGetsThroughRaw) {
  for (int first = 0; first < 256; ++first) {
    for (int second : {0x00, 0x41, 0x80, 0xAE, 0xBF, 0xC3}) {
      const std::string text{static_cast<char>(first), static_cast<char>(second)};
      const std::string readable = visibleText(text);
      const std::string json = jsonText(text);
      for (unsigned char c : readable) EXPECT_FALSE(c < 0x20 || c == 0x7F) << first << " " << second;
      for (unsigned char c : json) EXPECT_FALSE(c < 0x20) << first << " " << second;
      // A raw byte of 0x80 or more survives only inside a valid sequence.
      if (first >= 0x80 && first < 0xC2) {
        EXPECT_EQ(readable.rfind("\\x", 0), 0u) << first;
        EXPECT_EQ(json.rfind("\"\\ufffd", 0), 0u) << first;
      }
    }
  }
}

}  // namespace
