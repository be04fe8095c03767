#include "game/records/url_encoding.h"

#include <gtest/gtest.h>

#include <string>

TEST(UrlEncoding, EncodesTheTwoPunctuationRangesAndPassesEverythingElse) {
  struct Case {
    std::string text, encoded;
  };
  const Case cases[] = {
      {"A B&C", "A%20B%26C"},
      {"x=1?", "x%3d1%3f"},
      {"100%", "100%25"},
      {" 25/03/24", "%2025%2f03%2f24"},
      {"Player01", "Player01"},
      {"!\"#$'()*+,-./", "%21%22%23%24%27%28%29%2a%2b%2c%2d%2e%2f"},
      {":;<>", "%3a%3b%3c%3e"},
      // Just outside the ranges, and bytes the ranges do not cover.
      {"09@[\\]^_`{|}~\x7f\t", "09@[\\]^_`{|}~\x7f\t"},
      // A double-byte name goes out as its raw bytes.
      {"山田", "\xe5\xb1\xb1\xe7\x94\xb0"},
      {"\xa0\xaf\xba\xbf\xff", "\xa0\xaf\xba\xbf\xff"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out;
    appendUrlEncoded(c.text, out);
    EXPECT_EQ(out, c.encoded) << "text: " << c.text;
  }
}

TEST(UrlEncoding, AppendsBehindWhatIsThereAndStopsAtAZero) {
  std::string out = "?v4=";
  appendUrlEncoded(std::string("a b\0c d", 7), out);
  EXPECT_EQ(out, "?v4=a%20b");
}
