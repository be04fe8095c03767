#include <gtest/gtest.h>

#include "server/page.h"

TEST(HtmlText, EscapesMarkupAndReplacesInvalidUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"<b>x</b>&\"'", "&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"\x93\xfa", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // Shift_JIS bytes
      {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong "/"
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"a\xe6\x97", "a\xEF\xBF\xBD\xEF\xBF\xBD"},         // cut sequence
  };
  for (const Case& c : cases) EXPECT_EQ(htmlText(c.in), c.out) << c.in;
}

TEST(RankingPage, ListsRowsBestFirstAndMarksTheSubmitter) {
  std::vector<RankingRow> rows = {{"bob", 1, 5, 10, 2, " 25/03/24"}, {"<i>eve</i>", 0, 123456, 3, 1, " 25/03/23"}};
  std::string name = "<i>eve</i>";
  std::string html = rankingPage(rows, &name);
  EXPECT_NE(html.find("01000000005"), std::string::npos);
  EXPECT_NE(html.find("00000123456"), std::string::npos);
  EXPECT_LT(html.find("bob"), html.find("&lt;i&gt;eve"));
  EXPECT_EQ(html.find("<i>eve"), std::string::npos);
  EXPECT_NE(html.find("<tr class=\"mark\" id=\"you\"><td>2</td>"), std::string::npos);
}
