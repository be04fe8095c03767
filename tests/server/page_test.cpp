/*
 * Checks the text helpers and the page builder of the online ranking by comparing strings. The
 * helper tests pin how a name is written as HTML text, as a query value and as a file name. The
 * page tests then fill a PageView, pass it to rankingPage and search the returned HTML for exact
 * fragments, so a change of spacing, attribute order or wording in the page shows up here. Some
 * expected fragments are built with the helpers themselves, so the helper tests carry the proof of
 * the encoding and the page tests prove where it is applied.
 */
#include "server/page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

// The search resumes one byte after the last hit, so overlapping matches count too: "aa" in "aaa"
// gives 2. An exact count catches a stray extra link or id that has() would let pass.
size_t count(const std::string& html, const std::string& part) {
  size_t n = 0;
  for (size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1)) ++n;
  return n;
}

// The braces after the name are the score's low part, its high part and the two numbers shown in
// the next columns. Tests that use this helper only vary rank, name, low score and proof.
RankingRow row(int64_t rank, const std::string& name, uint32_t score, bool proven = false) {
  return {rank, name, {score, 0, 3, 1}, " 25/03/24", proven};
}

// Every tag of the page is one the page writes, and every attribute is
// name="value" with nothing in the value that could end it: what a hostile
// name would need to add markup or an attribute of its own.
void expectOnlyOwnMarkup(const std::string& html) {
  // The lookup is exact and case-sensitive. A tag newly written by the page has to be added here,
  // and "script" is absent, so a script element fails the check.
  static const std::set<std::string> kTags = {
      "!DOCTYPE", "html", "head", "meta", "title", "link", "style", "body", "header", "h1", "img", "main",
      "h2", "p", "b", "a", "form", "input", "label", "button", "table", "tr", "th", "td", "nav", "span", "code"};
  // Takes the cursor by reference and leaves it on the first character not allowed, or at the end
  // of the text. The result may be empty, which the attribute check below treats as a failure.
  auto word = [&](size_t& at, auto allowed) {
    const size_t from = at;
    while (at < html.size() && allowed(html[at])) ++at;
    return html.substr(from, at - from);
  };
  // The cast is needed because isalnum is undefined for negative values, and UTF-8 bytes are
  // negative where char is signed. Accepting "!" lets "!DOCTYPE" through as one word, while a
  // comment opener "<!--" yields just "!", which is not in the set.
  auto tagChar = [](char c) { return c == '!' || std::isalnum(static_cast<unsigned char>(c)); };
  auto attributeChar = [](char c) { return c == '-' || (c >= 'a' && c <= 'z'); };
  // Text between tags is skipped by jumping to the next "<". The cursor moves past that character
  // at once, so the loop advances even when the tag name is empty.
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at)) {
    const size_t start = at++;
    if (at < html.size() && html[at] == '/') ++at;
    const std::string tag = word(at, tagChar);
    EXPECT_TRUE(kTags.count(tag)) << "tag " << html.substr(start, 60);
    while (at < html.size() && html[at] == ' ') {
      ++at;
      const std::string attribute = word(at, attributeChar);
      // Names starting with "on" are event handlers, which the page does not use. An empty name
      // means a space was followed by something other than a lower-case letter or a hyphen.
      EXPECT_FALSE(attribute.empty() || attribute.starts_with("on")) << html.substr(start, 80);
      // An attribute without a value, such as "html" in the DOCTYPE, goes on to the next one. An
      // unquoted or single-quoted value also lands here, but the cursor then rests on "=", so the
      // closing check below fails.
      if (html.compare(at, 2, "=\"") != 0) continue;
      at += 2;
      // A raw double quote inside a value ends it early. What follows is then read as markup and
      // has to pass the same checks, so text that broke out of its value is noticed.
      while (at < html.size() && html[at] != '"') {
        EXPECT_TRUE(html[at] != '<' && html[at] != '>') << html.substr(start, 80);
        ++at;
      }
      ++at;
    }
    // ASSERT_TRUE returns from this helper only, which is why it must return void; the calling
    // test carries on with its own checks.
    ASSERT_TRUE(at < html.size() && html[at] == '>') << "tag not closed: " << html.substr(start, 80);
  }
}

}  // namespace

// Malformed input gives one U+FFFD (EF BF BD) for each bad byte, so the three surrogate bytes
// become three marks. A well-formed but unwanted character gives one mark however long it is: C2
// 9B and E2 80 AE each become a single one. Some literals are split, as in "\x9b" "b", because a
// hex escape would otherwise swallow the following letter b as another digit.
TEST(HtmlText, EscapesMarkupAndReplacesInvalidUtf8AndControls) {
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

// A space becomes %20, not "+", and a real plus sign becomes %2B, so the two cannot be confused.
// Text outside ASCII is encoded byte by byte, with upper-case hex digits.
TEST(QueryValue, EncodesEverythingButTheUnreservedCharacters) {
  EXPECT_EQ(queryValue("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(queryValue("a b&c=d%+\"<"), "a%20b%26c%3Dd%25%2B%22%3C");
  EXPECT_EQ(queryValue("\xe5\xb1\xb1"), "%E5%B1%B1");
}

// Only a leading dot is replaced, while slashes are replaced wherever they stand:
// "../../etc/passwd" keeps its later dots and becomes "_._.._etc_passwd". Invalid UTF-8 costs one
// underscore per byte, the override character one in total, and an empty name still yields "_"
// before the dash.
TEST(ReplayFileName, IsNameDashScoreWithWhatAFileNameCannotHoldReplaced) {
  const RankingEntry entry{513863, 0, 104, 14};
  struct Case {
    std::string name, file;
  } cases[] = {
      {"fan", "fan-00000513863.rpy"},
      {"vx_01", "vx_01-00000513863.rpy"},  // never the game's own replay/vx_01.rpy
      {"\xe5\xb1\xb1\xe7\x94\xb0 \xe3\x81\x9f", "\xe5\xb1\xb1\xe7\x94\xb0 \xe3\x81\x9f-00000513863.rpy"},
      {"../../etc/passwd", "_._.._etc_passwd-00000513863.rpy"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i-00000513863.rpy"},
      {".hidden", "_hidden-00000513863.rpy"},
      {"a\nb\tc\x7f", "a_b_c_-00000513863.rpy"},
      {"\xff\xc0\xaf", "___-00000513863.rpy"},                       // not UTF-8
      {"a\xe2\x80\xae" "b", "a_b-00000513863.rpy"},                  // bidirectional override
      {"", "_-00000513863.rpy"},
  };
  for (const Case& c : cases) EXPECT_EQ(replayFileName(c.name, entry), c.file) << c.name;
  // The second number counts units of 1,000,000,000 above the first: 1 and 5 make 1000000005,
  // padded to eleven digits as 01000000005.
  EXPECT_EQ(replayFileName("x", {5, 1, 0, 0}), "x-01000000005.rpy");
}

TEST(RankingPage, ShowsRowsWithTheirReplayToDownloadAndToWatch) {
  PageView view;
  view.rows = {{201, "bob", {5, 1, 10, 2}, " 25/03/24", true},
               {202, "<i>eve</i>", {123456, 0, 3, 1}, " 25/03/23", false},
               {203, "\xe5\xb1\xb1 \xe7\x94\xb0", {7, 0, 1, 0}, " 25/03/22", true}};
  // The index starts at 0, so 2 is the third page; with 100 rows to a page it begins at rank 201,
  // as the rows above do.
  view.pageIndex = 2;
  view.hasNext = true;
  view.markedName = "<i>eve</i>";
  const std::string html = rankingPage(view);
  EXPECT_TRUE(has(html,
                  "<tr><td>201</td><td class=\"name\">bob</td><td>01000000005</td><td>10</td><td>2</td>"
                  "<td> 25/03/24</td><td><a class=\"proven\" title=\"proven: download its replay\" "
                  "href=\"vx_ranking.cgi?replay=bob\" download=\"bob-01000000005.rpy\">&#x2714; .rpy</a>"
                  "<a class=\"watch\" title=\"watch the play of bob\" "
                  "href=\"watch.html?replay=vx_ranking.cgi%3Freplay%3Dbob\">&#x25B6; watch</a></td></tr>"))
      << html;
  EXPECT_TRUE(has(html, "<tr class=\"mark\" id=\"you\"><td>202</td><td class=\"name\">&lt;i&gt;eve&lt;/i&gt;</td>"
                        "<td>00000123456</td><td>3</td><td>1</td><td> 25/03/23</td><td></td></tr>"));
  // A name's bytes are percent-encoded once for the download's address and
  // once more as the viewer's query value.
  EXPECT_TRUE(has(html, "href=\"vx_ranking.cgi?replay=%E5%B1%B1%20%E7%94%B0\""));
  // The second encoding turns each "%" of the first into "%25", so a space goes to %20 and then to
  // %2520. Decoding the viewer's query value once gives back the download address with its own
  // encoding intact.
  EXPECT_TRUE(has(html, "href=\"watch.html?replay=vx_ranking.cgi%3Freplay%3D%25E5%25B1%25B1%2520%25E7%2594%25B0\""));
  EXPECT_TRUE(has(html, "download=\"\xe5\xb1\xb1 \xe7\x94\xb0-00000000007.rpy\""));
  // Watch and download only where there is a proof.
  EXPECT_EQ(count(html, "class=\"watch\""), 2u);
  EXPECT_EQ(count(html, "class=\"proven\""), 2u);
  EXPECT_EQ(count(html, "id=\"you\""), 1u);
  EXPECT_TRUE(has(html, "enctype=\"multipart/form-data\""));
}

TEST(RankingPage, HostileNamesAndSearchesStayTextInEveryPlaceTheyAppear) {
  const std::string hostile[] = {
      "\"><script>alert(1)</script>",
      "' onmouseover='alert(1)",
      "</title><img src=x onerror=alert(1)>",
      "&amp;<!--",
      "a\"b'c<d>e&f\xe2\x80\xae\xff",
  };
  for (const std::string& name : hostile) {
    PageView view;
    // The second name contains the marked name without being equal to it. Both rows fit the
    // search, hence a match count of 2, but a comparison by substring would mark two rows instead
    // of one.
    view.rows = {row(1, name, 900, true), row(2, "x" + name, 800, true)};
    view.markedName = name;
    view.search = name;
    view.notice = name;
    view.matchCount = 2;
    view.markedRank = 1;
    view.rankingSize = 2;
    const std::string html = rankingPage(view);
    SCOPED_TRACE(name);
    expectOnlyOwnMarkup(html);
    // The expected text comes from htmlText itself, so this test proves that the escaping is
    // applied in each place, not that it is correct; the HtmlText test covers that.
    const std::string text = htmlText(name);
    // The row, the watch link's title, the search box, the upload's name,
    // the hit count, the page's title, the notice: each shows it as text.
    EXPECT_TRUE(has(html, "<td class=\"name\">" + text + "</td>"));
    EXPECT_TRUE(has(html, "title=\"watch the play of " + text + "\""));
    EXPECT_TRUE(has(html, "name=\"search\" maxlength=\"199\" value=\"" + text + "\""));
    EXPECT_TRUE(has(html, "name=\"name\" maxlength=\"199\" value=\"" + text + "\""));  // the upload's name
    EXPECT_TRUE(has(html, "2 names hold \xE2\x80\x9C" + text + "\xE2\x80\x9D"));
    EXPECT_TRUE(has(html, "names holding \xE2\x80\x9C" + text + "\xE2\x80\x9D</title>"));
    EXPECT_TRUE(has(html, "<p class=\"notice\">" + text + "</p>"));
    // The addresses carry it percent-encoded: as the download's query value,
    // then that address as the viewer's.
    EXPECT_TRUE(has(html, "href=\"vx_ranking.cgi?replay=" + queryValue(name) + "\""));
    EXPECT_TRUE(has(html, "href=\"watch.html?replay=" + queryValue("vx_ranking.cgi?replay=" + queryValue(name)) + "\""));
    // The order matters: the name is first turned into a file name, and that result is then
    // escaped as an attribute value.
    EXPECT_TRUE(has(html, "download=\"" + htmlText(replayFileName(name, {900, 0, 3, 1})) + "\""));
    EXPECT_TRUE(has(html, "search=" + queryValue(name)));
    // Only the row of that exact name is marked.
    EXPECT_EQ(count(html, "id=\"you\""), 1u);
    EXPECT_TRUE(has(html, "<tr class=\"mark\" id=\"you\"><td>1</td>"));
  }
}

TEST(RankingPage, HeadIsReadyForPhonesAndShowsTheGamesTitlePicture) {
  const std::string html = rankingPage(PageView{});
  EXPECT_TRUE(has(html, "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"));
  EXPECT_TRUE(has(html, "<img src=\"vx_title.png\" width=\"640\" height=\"128\" alt=\"Tomvela\">"));
  EXPECT_TRUE(has(html, "<link rel=\"icon\" href=\"vx_icon.png\">"));
  EXPECT_TRUE(has(html, "h1 img{max-width:100%;height:auto}"));  // the picture shrinks to a phone
  EXPECT_TRUE(has(html, "overflow-wrap:anywhere"));              // long names wrap in their cell
  EXPECT_TRUE(has(html, "@media (max-width:480px)"));
  EXPECT_TRUE(has(html, "tr.mark{position:sticky;top:0;bottom:0}"));
  EXPECT_TRUE(has(html, "<code>replay/vx_01.rpy</code>"));
  EXPECT_FALSE(has(html, "<script"));

  // The title counts pages from 1 and leaves the number out on the first page, so index 2 reads
  // "page 3" and index 0 has no suffix.
  struct Case {
    int64_t pageIndex;
    std::string search;
    bool provenOnly;
    std::string title;
  } cases[] = {
      {0, "", false, "<title>Tomvela online ranking</title>"},
      {2, "", false, "<title>Tomvela online ranking, page 3</title>"},
      {0, "a&b", true,
       "<title>Tomvela online ranking, proven entries, names holding \xE2\x80\x9C" "a&amp;b\xE2\x80\x9D</title>"},
  };
  for (const Case& c : cases) {
    PageView view;
    view.pageIndex = c.pageIndex;
    view.search = c.search;
    view.provenOnly = c.provenOnly;
    EXPECT_TRUE(has(rankingPage(view), c.title)) << c.title;
  }
}

// The last page is the count divided by 100, rounded up, and at least 1: 250 gives 3, 100 gives 1,
// 101 gives 2 and 0 gives 1. A count of -1 means unknown, which differs from 0. Links to the first
// page carry no page parameter, and the search "e&" must survive in the links as e%26.
TEST(RankingPage, PagingBarStepsToFirstPreviousNextAndLastWhenTheCountIsKnown) {
  struct Case {
    int64_t pageIndex;
    bool hasNext;
    int64_t matchCount;
    std::vector<std::string> shown, absent;
  } cases[] = {
      // The count unknown: no total and no last page.
      {0, true, -1,
       {"<span class=\"off\">&laquo; first</span>", "<span class=\"off\">&lsaquo; previous</span>",
        "<span class=\"at\">page 1</span>", "<a rel=\"next\" href=\"vx_ranking.cgi?page=2&amp;search=e%26\">"},
       {"last", " of "}},
      {2, true, -1,
       {"<a class=\"first\" href=\"vx_ranking.cgi?search=e%26\">&laquo; first</a>",
        "<a rel=\"prev\" href=\"vx_ranking.cgi?page=2&amp;search=e%26\">",
        "<span class=\"at\">page 3</span>", "<a rel=\"next\" href=\"vx_ranking.cgi?page=4&amp;search=e%26\">"},
       {"last"}},
      {0, true, 250,
       {"<span class=\"at\">page 1 of 3</span>",
        "<a class=\"last\" href=\"vx_ranking.cgi?page=3&amp;search=e%26\">last &raquo;</a>"},
       {}},
      {2, false, 250,
       {"<span class=\"at\">page 3 of 3</span>", "<span class=\"off\">next &rsaquo;</span>",
        "<span class=\"off\">last &raquo;</span>"},
       {"rel=\"next\""}},
      // Exactly one page full, and one row more.
      {0, false, 100, {"page 1 of 1", "<span class=\"off\">last &raquo;</span>"}, {"rel=\"next\"", "page=2"}},
      {0, true, 101, {"page 1 of 2", "<a class=\"last\" href=\"vx_ranking.cgi?page=2&amp;search=e%26\">"}, {}},
      {0, false, 0, {"page 1 of 1", "<span class=\"off\">last &raquo;</span>"}, {"rel="}},
      // An address past the end still leads back.
      {5, false, 250,
       {"page 6 of 3", "<a class=\"last\" href=\"vx_ranking.cgi?page=3&amp;search=e%26\">",
        "<a rel=\"prev\" href=\"vx_ranking.cgi?page=5&amp;search=e%26\">", "no entries on this page"},
       {"rel=\"next\""}},
  };
  for (const Case& c : cases) {
    PageView view;
    view.search = "e&";
    view.pageIndex = c.pageIndex;
    view.hasNext = c.hasNext;
    view.matchCount = c.matchCount;
    const std::string html = rankingPage(view);
    // If the page had no nav element, find would return npos and substr would throw, failing the
    // test.
    const std::string bar = html.substr(html.find("<nav"));
    for (const std::string& s : c.shown) EXPECT_TRUE(has(html, s)) << c.pageIndex << "/" << c.matchCount << ": " << s;
    // Absent strings are looked for inside the bar only, since words such as " of " may properly
    // stand elsewhere on the page. Shown strings are looked for in the whole page, because "no
    // entries on this page" belongs to the table.
    for (const std::string& s : c.absent)
      EXPECT_FALSE(has(bar.substr(0, bar.find("</nav>")), s)) << c.pageIndex << "/" << c.matchCount << ": " << s;
  }
  // The proven filter must be kept in the paging links too. Exactly 300 matches make 3 pages, not
  // 4.
  PageView proven;
  proven.provenOnly = true;
  proven.pageIndex = 1;
  proven.matchCount = 300;
  EXPECT_TRUE(has(rankingPage(proven), "<a class=\"last\" href=\"vx_ranking.cgi?page=3&amp;proven=1\">"));
}

// The wording changes between "start with" and "hold" at three characters, counted as characters
// and not bytes: the single character E7 94 B0 is three bytes long and still reads "start with".
// Clearing the search keeps the proven filter, and switching the filter keeps the search.
TEST(RankingPage, ListLineCountsTheHitsAndClearsTheSearch) {
  struct Case {
    std::string search;
    bool provenOnly;
    int64_t matchCount;
    std::vector<std::string> shown;
  } cases[] = {
      {"", false, -1, {"<p class=\"list\"><a href=\"vx_ranking.cgi?proven=1\">proven entries only</a></p>"}},
      {"", false, 1234, {"<p class=\"list\">1234 entries in the ranking &middot; <a"}},
      {"", true, 1, {"<p class=\"list\">1 proven entry &middot; <a href=\"vx_ranking.cgi\">all entries</a>"}},
      {"ne&", false, 3,
       {"3 names hold \xE2\x80\x9C" "ne&amp;\xE2\x80\x9D <a class=\"clear\" href=\"vx_ranking.cgi\">clear the search</a>",
        "<a href=\"vx_ranking.cgi?search=ne%26&amp;proven=1\">proven entries only</a>"}},
      {"ne&", true, 1,
       {"1 proven name holds \xE2\x80\x9C" "ne&amp;\xE2\x80\x9D",
        "<a class=\"clear\" href=\"vx_ranking.cgi?proven=1\">clear the search</a>"}},
      {"xyz", false, 0, {"no name holds \xE2\x80\x9Cxyz\xE2\x80\x9D", "clear the search"}},
      {"xyz", false, -1, {"names holding \xE2\x80\x9Cxyz\xE2\x80\x9D <a class=\"clear\""}},
      // Shorter searches find the names that start with them, and the line says so.
      {"\xE7\x94\xB0", false, 2, {"2 names start with \xE2\x80\x9C\xE7\x94\xB0\xE2\x80\x9D"}},
      {"e&", true, 1, {"1 proven name starts with \xE2\x80\x9C" "e&amp;\xE2\x80\x9D"}},
      {"x", false, 0, {"no name starts with \xE2\x80\x9Cx\xE2\x80\x9D", "clear the search"}},
      {"x", false, -1, {"names starting with \xE2\x80\x9Cx\xE2\x80\x9D <a class=\"clear\""}},
  };
  for (const Case& c : cases) {
    PageView view;
    view.search = c.search;
    view.provenOnly = c.provenOnly;
    view.matchCount = c.matchCount;
    const std::string html = rankingPage(view);
    for (const std::string& s : c.shown) EXPECT_TRUE(has(html, s)) << c.search << "/" << c.matchCount << ": " << s;
    // Comparing the two booleans checks both directions: the link must appear with a search and
    // must be missing without one.
    EXPECT_EQ(has(html, "clear the search"), !c.search.empty());
  }
}

// The page link follows from the rank as (rank - 1) / 100 + 1 in whole numbers: 100 gives page 1,
// 101 gives 2, 202 gives 3 and 350 gives 4. A marked rank of 0 is filled in from the row, and a
// ranking size of 0 from the match count when that is known.
TEST(RankingPage, SubmitterSeesTheirRankOfAllAndTheWayToTheirRow) {
  struct Case {
    const char* what;
    int64_t markedRank, rankingSize, matchCount;
    int64_t rowRank;  // the rank of the marked name's row on the page; 0 when not on it
    std::vector<std::string> shown, absent;
  } cases[] = {
      {"sizes unknown: the rank from the row", 0, 0, -1, 202,
       {"<p class=\"you\">your entry: rank <b>202</b> &middot; <a href=\"#you\">to your row</a> &middot; "
        "<a class=\"yourpage\" href=\"vx_ranking.cgi?page=3\">page 3 of the ranking</a></p>"},
       {" of 2"}},
      {"sizes known", 202, 5000, 5000, 202, {"rank <b>202</b> of 5000 &middot;"}, {}},
      {"the list's count stands in for the ranking's", 202, 0, 4000, 202, {"rank <b>202</b> of 4000"}, {}},
      {"last row of page 1", 100, 100, 100, 100, {"href=\"vx_ranking.cgi\">page 1 of the ranking"}, {}},
      {"first row of page 2", 101, 101, 101, 101, {"href=\"vx_ranking.cgi?page=2\">page 2 of the ranking"}, {}},
      {"row on another page", 350, 400, 400, 0,
       {"rank <b>350</b> of 400 &middot; <a class=\"yourpage\" href=\"vx_ranking.cgi?page=4\">"},
       {"href=\"#you\"", "id=\"you\""}},
  };
  for (const Case& c : cases) {
    PageView view;
    // The viewed page stays the third in all cases, even for ranks 100 and 350, which shows that
    // the link is worked out from the rank and not from the page being viewed.
    view.pageIndex = 2;
    view.markedName = "me";
    view.markedRank = c.markedRank;
    view.rankingSize = c.rankingSize;
    view.matchCount = c.matchCount;
    view.rows = {row(201, "other", 900)};
    // Without this row the marked name is not on the page, so the jump to "#you" must be missing
    // while the link to the submitter's own page remains.
    if (c.rowRank) view.rows.push_back(row(c.rowRank, "me", 800));
    const std::string html = rankingPage(view);
    for (const std::string& s : c.shown) EXPECT_TRUE(has(html, s)) << c.what << ": " << s << "\n" << html;
    for (const std::string& s : c.absent) EXPECT_FALSE(has(html, s)) << c.what << ": " << s;
  }
  // With no marked name set, neither the entry line nor a marked row may appear, even though the
  // page has a row.
  PageView nobody;
  nobody.rows = {row(1, "me", 900)};
  EXPECT_FALSE(has(rankingPage(nobody), "your entry"));
  EXPECT_FALSE(has(rankingPage(nobody), "id=\"you\""));
}

// The placeholder cell spans all seven columns of a data row, from the rank to the links. Its row
// carries a class, so a search for a plain "<tr><td>" finds data rows only.
TEST(RankingPage, AnEmptyListSaysSoWithoutARowOfData) {
  PageView first;
  EXPECT_TRUE(has(rankingPage(first), "<tr class=\"empty\"><td colspan=\"7\">no entries</td></tr>"));
  PageView past;
  past.pageIndex = 4;
  const std::string html = rankingPage(past);
  EXPECT_TRUE(has(html, "no entries on this page"));
  EXPECT_FALSE(has(html, "<tr><td>"));
}
