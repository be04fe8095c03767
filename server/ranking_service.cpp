/*
 * Turns each HTTP request into one complete answer: a POST proves an entry with a replay, while a
 * GET or HEAD stores a score, shows a page of the ranking or sends a kept replay. handle() picks
 * the path by method and query and runs ready() first, because the other methods use settings_ and
 * store_ without testing them. Bad input is answered with a 4xx status, and a store call that
 * returns false becomes a 503. After a submission or a proof the page is read back from the store,
 * so it shows what was kept.
 */
#include "server/ranking_service.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>

#include "game/gameplay/play_field.h"

#include "server/multipart.h"
#include "server/page.h"
#include "server/replay_proof.h"

namespace {

// Plain-text answer for refusals and failures; the newline is added here, so callers pass the
// message without one.
HttpResponse text(const char* status, const std::string& body) {
  HttpResponse r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.body = body + "\n";
  return r;
}

HttpResponse refused(const std::string& reason) { return text("400 Bad Request", "refused: " + reason); }

// Wall clock in microseconds since the epoch; the store uses it to put equal scores in order.
int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The keys of a page address; nullopt with error for anything else.
std::optional<std::map<std::string, std::string>> pageKeys(std::string_view query, std::string& error) {
  std::map<std::string, std::string> keys;
  while (!query.empty()) {
    size_t amp = query.find('&');
    // Without a further '&' amp is npos and substr takes the rest: "page=2&search=a" gives
    // "page=2", then "search=a".
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    // A pair without '=' becomes a key with an empty value, as substr(0, npos) is the entire pair.
    std::string key(pair.substr(0, eq));
    std::string raw(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    // Forms send a blank as "+".
    for (char& c : raw) if (c == '+') c = ' ';
    // Decoding comes after the plus signs are replaced, so a plus that an escape stands for is not
    // turned into a blank.
    auto value = percentDecode(raw);
    if (key != "page" && key != "search" && key != "proven" && key != "replay") {
      error = "unknown key " + key;
      return std::nullopt;
    }
    if (!value) {
      error = "malformed escape in " + key;
      return std::nullopt;
    }
    // emplace leaves a key that is already there untouched and returns false, which is how a
    // repeat is noticed.
    if (!keys.emplace(key, *value).second) {
      error = "repeated key " + key;
      return std::nullopt;
    }
  }
  return keys;
}

}  // namespace

std::string responseText(const HttpResponse& r) {
  std::string out = "Status: " + r.status + "\r\nContent-Type: " + r.contentType +
                    "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
  for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
  // The length counts the bytes of the body, and the blank line ends the header block, so further
  // headers have to go in above this line.
  out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
  out += r.body;
  return out;
}

RankingService::RankingService(ServerSettings settings) : settings_(std::move(settings)) {}

// True only with both settings_ and store_ set; on false, failure holds the answer to send.
// Settings that were read stay when the database does not open, so the next request retries just
// the opening.
bool RankingService::ready(HttpResponse& failure) {
  if (!settings_) {
    ServerSettingsResult read = readServerSettings(serverSettingsPath());
    if (!read.settings) {
      failure = text("500 Internal Server Error", "ranking server is not configured: " + read.problem);
      return false;
    }
    settings_ = read.settings;
  }
  if (!store_) {
    std::string error;
    store_ = openRankingStore(settings_->database, error);
    if (!store_) {
      failure = text("503 Service Unavailable", "the ranking database is unavailable: " + error);
      return false;
    }
  }
  return true;
}

// For a store call that returned false. The text is the store's latest error, so this has to run
// before another store call can replace it, and store_ must be open.
HttpResponse RankingService::unavailable() {
  HttpResponse r = text("503 Service Unavailable", "the ranking database is unavailable: " + store_->error());
  r.headers.push_back({"Retry-After", "2"});
  return r;
}

HttpResponse RankingService::handle(const HttpRequest& request) {
  HttpResponse failure;
  if (request.method == "POST") {
    // The size is looked at before anything of the body is read.
    if (request.contentLength < 0) return text("411 Length Required", "refused: an upload needs its length");
    // upload() reserves and reads as many bytes as the request announces, so this bound of 167628
    // bytes has to be checked before it runs.
    if (request.contentLength > kMaxUploadBytes)
      return text("413 Content Too Large", "refused: an upload is one replay file of 151244 bytes");
    if (!ready(failure)) return failure;
    return upload(request);
  }
  if (request.method != "GET" && request.method != "HEAD") {
    HttpResponse r = text("405 Method Not Allowed", "refused: only GET and POST");
    r.headers.push_back({"Allow", "GET, HEAD, POST"});
    return r;
  }
  if (!ready(failure)) return failure;
  // A v4 key marks a submission. It counts only at the start or after '&', so "search=v4=" is
  // still a request for a page.
  if (request.query.starts_with("v4=") || request.query.find("&v4=") != std::string::npos) {
    ParsedSubmission parsed = parseSubmissionQuery(request.query, settings_->ranking);
    if (!parsed.submission) return refused(parsed.error);
    return submit(*parsed.submission);
  }
  return list(request.query);
}

HttpResponse RankingService::list(const std::string& query) {
  if (query.size() > kMaxQueryLength) return refused("query too long");
  std::string error;
  auto keys = pageKeys(query, error);
  if (!keys) return refused(error);
  // A replay key takes precedence: page, search and proven are then ignored.
  if (keys->count("replay")) return download((*keys)["replay"]);
  PageView view;
  if (keys->count("page")) {
    const std::string& p = (*keys)["page"];
    int64_t n = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
    // The number must use up the whole value: "2x" stops at the x and is refused, as are an empty
    // value, 0 and negative numbers.
    if (ec != std::errc() || end != p.data() + p.size() || n < 1 || n > 100000000)
      return refused("bad page number");
    // Pages count from 1 in the address and from 0 in the view, so page=3 gives index 2 and skips
    // two pages of rows.
    view.pageIndex = n - 1;
  }
  // Looking up an absent key yields an empty string, which means no filter.
  view.search = (*keys)["search"];
  if (view.search.size() > kMaxNameBytes) return refused("search longer than a name");
  view.provenOnly = (*keys)["proven"] == "1";
  // One row more than a page holds is requested. If it arrives there is a next page, and it is
  // dropped again before the page is built, so the ranking need not be counted.
  PageRequest request{view.pageIndex * kRowsPerPage, kRowsPerPage + 1, view.search, view.provenOnly};
  if (!store_->page(request, view.rows)) return unavailable();
  view.hasNext = view.rows.size() > static_cast<size_t>(kRowsPerPage);
  if (view.hasNext) view.rows.pop_back();
  HttpResponse r;
  r.body = rankingPage(view);
  return r;
}

// The page that holds the name's row, the row marked.
HttpResponse RankingService::pageAround(const std::string& name, const std::string& notice) {
  RankingRow row;
  bool found = false;
  if (!store_->find(name, row, found)) return unavailable();
  PageView view;
  view.markedName = name;
  view.notice = notice;
  // Ranks count from 1, hence the subtraction: without it the last row of a page would be looked
  // for on the next one. A name without a row gets the first page.
  view.pageIndex = found ? (row.rank - 1) / kRowsPerPage : 0;
  // No filter may be set here, because find() ranks the name among all entries and a filtered
  // offset would lead to a different page.
  PageRequest request{view.pageIndex * kRowsPerPage, kRowsPerPage + 1, "", false};
  if (!store_->page(request, view.rows)) return unavailable();
  view.hasNext = view.rows.size() > static_cast<size_t>(kRowsPerPage);
  if (view.hasNext) view.rows.pop_back();
  HttpResponse r;
  r.body = rankingPage(view);
  return r;
}

// stored is false when the kept entry is at least as good. That is no failure: the page is shown
// either way, with a notice.
HttpResponse RankingService::submit(const Submission& submission) {
  bool stored = false;
  if (!store_->submit(submission, nowMicros(), stored)) return unavailable();
  return pageAround(submission.name, stored ? "" : "your entry is not better than the one kept for this name");
}

// The quick checks of form, name, size and existing entry come first, since running the replay may
// take up to checkSeconds.
HttpResponse RankingService::upload(const HttpRequest& request) {
  std::string body;
  body.reserve(static_cast<size_t>(request.contentLength));
  char buffer[16384];
  // readBody may deliver less than asked, so the loop runs until the announced length is reached.
  // No reader or a count of 0 before that ends in a refusal.
  while (body.size() < static_cast<size_t>(request.contentLength)) {
    size_t want = std::min(sizeof buffer, static_cast<size_t>(request.contentLength) - body.size());
    size_t n = request.readBody ? request.readBody(buffer, want) : 0;
    if (n == 0) return refused("the upload ended early");
    body.append(buffer, n);
  }
  std::string error;
  auto parts = parseMultipart(body, request.contentType, error);
  if (!parts) return refused(error);
  const FormPart* name = nullptr;
  const FormPart* replay = nullptr;
  // When a part is repeated, the last one of the right kind wins. Both pointers refer into *parts,
  // which has to stay alive and unchanged while they are used.
  for (const FormPart& part : *parts) {
    if (part.name == "name" && !part.isFile) name = &part;
    if (part.name == "replay" && part.isFile) replay = &part;
  }
  if (!name || !replay) return refused("the upload needs a name and a replay file");
  if (std::string problem = nameProblem(name->data); !problem.empty()) return refused(problem);
  if (replay->data.size() != kReplayFileSize)
    return refused("a replay file (replay/vx_01.rpy) has exactly 151244 bytes, this one " +
                   std::to_string(replay->data.size()));
  RankingRow row;
  bool found = false;
  if (!store_->find(name->data, row, found)) return unavailable();
  if (!found) return refused("the ranking has no entry for that name");
  if (settings_->gameFolder.empty()) return text("503 Service Unavailable", "replay checking is not set up on this server");
  const std::vector<uint8_t> file(replay->data.begin(), replay->data.end());
  ReplayVerdict verdict = verifyReplay(file, settings_->gameFolder, settings_->checkSeconds);
  if (!verdict.verified) return refused(verdict.reason);
  if (verdict.played != row.entry) {
    char played[160], stored[160];
    // The low part fills nine digits, so both print as one number: high 1 and low 5 read
    // 01000000005.
    std::snprintf(played, sizeof played, "score %02u%09u, chain %d, A.C %d", verdict.played.scoreHigh,
                  verdict.played.scoreLow, verdict.played.chain, verdict.played.bestFeverChain);
    std::snprintf(stored, sizeof stored, "score %02u%09u, chain %d, A.C %d", row.entry.scoreHigh,
                  row.entry.scoreLow, row.entry.chain, row.entry.bestFeverChain);
    return refused(std::string("the replay plays ") + played + ", the entry of that name has " + stored);
  }
  bool marked = false;
  // Other submissions can arrive while the replay runs. The entry that was compared is therefore
  // passed along, and the store marks the row only if it still holds those values.
  if (!store_->markProven(name->data, row.entry, file, marked)) return unavailable();
  if (!marked) return refused("the entry of that name changed while its replay was checked");
  return pageAround(name->data, "proven: the replay plays the entry's score");
}

HttpResponse RankingService::download(const std::string& name) {
  std::vector<uint8_t> replay;
  if (!store_->replayOf(name, replay)) return unavailable();
  // Empty stands for an unknown name as well as for an entry without proof; replayOf() reports
  // neither as a failure.
  if (replay.empty()) return text("404 Not Found", "no proven entry of that name");
  HttpResponse r;
  r.contentType = "application/octet-stream";
  r.headers.push_back({"Content-Disposition", "attachment; filename=\"vx_01.rpy\""});
  r.body.assign(replay.begin(), replay.end());
  return r;
}
