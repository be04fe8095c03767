/*
 * Compares what htmlText, queryValue and rankingPage return with expected text, with no server or
 * store behind them. The first two tests pin each escaping on its own; the last fills a PageView
 * by hand and looks for fragments of the finished page, where both escapings meet.
 */
#include "server/page.h"

#include <gtest/gtest.h>

TEST(HtmlText, EscapesMarkupAndReplacesInvalidUtf8AndControls) {
  // Malformed bytes are replaced one by one, so the three-byte surrogate gives three U+FFFD; a
  // well-formed but refused character, such as U+202E, gives just one.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"<b>x</b>&\"'", "&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"\x93\xfa", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // Shift_JIS bytes
      {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong "/"
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"a\xe6\x97", "a\xEF\xBF\xBD\xEF\xBF\xBD"},         // cut sequence
      {"a\nb\x7f", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"a\xc2\x9b" "b", "a\xEF\xBF\xBD" "b"},                 // C1 control
      {"a\xe2\x80\xae" "b\xef\xbb\xbf", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},  // override, BOM
  };
  for (const Case& c : cases) EXPECT_EQ(htmlText(c.in), c.out) << c.in;
}

TEST(QueryValue, EncodesEverythingButTheUnreservedCharacters) {
  EXPECT_EQ(queryValue("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(queryValue("a b&c=d%+\"<"), "a%20b%26c%3Dd%25%2B%22%3C");
  EXPECT_EQ(queryValue("\xe5\xb1\xb1"), "%E5%B1%B1");
}

TEST(RankingPage, ShowsRanksMarksProofsAndPaging) {
  PageView view;
  // The second number of an entry carries the digits above the first: {5, 1} is shown as
  // 01000000005.
  view.rows = {{201, "bob", {5, 1, 10, 2}, " 25/03/24", true},
               {202, "<i>eve</i>", {123456, 0, 3, 1}, " 25/03/23", false}};
  // Counts from zero: 2 is shown as page 3 and links to pages 2 and 4.
  view.pageIndex = 2;
  view.hasNext = true;
  view.markedName = "<i>eve</i>";
  view.search = "e&";
  std::string html = rankingPage(view);
  EXPECT_NE(html.find("<tr><td>201</td><td class=\"name\">bob</td><td>01000000005</td><td>10</td><td>2</td>"
                      "<td> 25/03/24</td><td><a class=\"proven\" title=\"proven by its replay\" "
                      "href=\"vx_ranking.cgi?replay=bob\">"),
            std::string::npos);
  EXPECT_NE(html.find("<tr class=\"mark\" id=\"you\"><td>202</td><td class=\"name\">&lt;i&gt;eve&lt;/i&gt;</td>"
                      "<td>00000123456</td><td>3</td><td>1</td><td> 25/03/23</td><td></td></tr>"),
            std::string::npos);
  EXPECT_EQ(html.find("<i>eve"), std::string::npos);
  // The & inside the search becomes %26, while the & that separates parameters becomes an HTML
  // entity.
  EXPECT_NE(html.find("href=\"vx_ranking.cgi?page=2&amp;search=e%26\""), std::string::npos);
  EXPECT_NE(html.find("href=\"vx_ranking.cgi?page=4&amp;search=e%26\""), std::string::npos);
  EXPECT_NE(html.find("page 3"), std::string::npos);
  EXPECT_NE(html.find("enctype=\"multipart/form-data\""), std::string::npos);
}
