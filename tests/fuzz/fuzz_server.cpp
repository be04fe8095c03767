// The ranking server over any query string: the submission reader, which
// takes only what it can give back unchanged, the answer the server builds
// for it (over a store in memory), and the page text with the input as a
// name and as the search, where no byte of it may become markup.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "game/records/ranking_rules.h"
#include "server/page.h"
#include "server/ranking_service.h"
#include "support/ranking_test_settings.h"

namespace {

RankingSettings settings() { return rankingTestSettings(); }

size_t count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void checkSubmissionReader(const std::string& query) {
  ParsedSubmission parsed = parseSubmissionQuery(query, settings());
  FUZZ_CHECK(parsed.submission.has_value() == parsed.error.empty());
  if (!parsed.submission) return;
  const Submission& s = *parsed.submission;
  FUZZ_CHECK(nameProblem(s.name).empty());
  FUZZ_CHECK(s.entry.scoreHigh <= kMaxScoreHigh && s.entry.scoreLow <= 999999999);
  // What the tool would send for it reads back the same.
  ParsedSubmission again = parseSubmissionQuery(submissionQuery(s.name, s.date, s.entry, settings()), settings());
  FUZZ_CHECK(again.submission && again.submission->name == s.name && again.submission->date == s.date &&
             again.submission->entry == s.entry);
}

void checkAnswer(RankingService& service, const std::string& query) {
  HttpRequest request;
  request.query = query;
  HttpResponse r = service.handle(request);
  FUZZ_CHECK(r.status == "200 OK" || r.status == "400 Bad Request" || r.status == "404 Not Found");
  if (r.status == "400 Bad Request") FUZZ_CHECK(r.body.starts_with("refused: "));
  if (r.status == "200 OK" && r.contentType.starts_with("text/html"))
    FUZZ_CHECK(r.body.ends_with("</html>\n") && count(r.body, "<form") == 2);
}

void checkPageText(const std::string& text) {
  const std::string escaped = htmlText(text);
  FUZZ_CHECK(escaped.find_first_of("<>\"'") == std::string::npos);
  for (unsigned char c : escaped) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  FUZZ_CHECK(nameProblem(escaped).empty() || escaped.empty() || escaped.size() > kMaxNameBytes);
  for (unsigned char c : queryValue(text)) FUZZ_CHECK(c > 0x20 && c < 0x7F && c != '&' && c != '"' && c != '<');
  PageView view;
  view.rows = {{7, text, {5, 0, 1, 1}, text, true}, {8, "x", {4, 0, 1, 1}, " 25/03/24", false}};
  view.search = text;
  view.markedName = text;
  view.notice = text;
  view.pageIndex = 1;
  view.hasNext = true;
  const std::string html = rankingPage(view);
  // The same markup whatever the text: one header row and two rows, the
  // proven row's download and watch links, the list's switch, three paging
  // links, two forms; and for a text that is not empty, the way to the
  // marked row and to its page, and the search's clearing.
  FUZZ_CHECK(count(html, "<tr") == 3 && count(html, "<a ") == (text.empty() ? 6u : 9u) &&
             count(html, "<form") == 2);
  FUZZ_CHECK(count(html, "<input") == 4 && count(html, "<script") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<RankingService> service;
  static int runs = 0;
  // A fresh store now and then keeps what accepted inputs stored bounded.
  if (!service || ++runs % 5000 == 0) {
    ServerSettings s;
    s.database = "sqlite::memory:";
    s.ranking = settings();
    service = std::make_unique<RankingService>(s);
  }
  const std::string input(reinterpret_cast<const char*>(data), size);
  checkSubmissionReader(input);
  checkAnswer(*service, input);
  checkPageText(input);
  return 0;
}
