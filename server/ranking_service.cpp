/*
 * Turns one request into one response for the ranking: handle picks a branch by method and query,
 * and the branch reads or writes the store and answers with a page, plain text or a file. The
 * settings, store and proof slots are members that ready fills, so it has to succeed before a
 * branch uses them. A store call that returns false ends the request through unavailable, which
 * may drop the store so that the next ready opens it again. Submissions and name lookups end in
 * pageAround, while an upload goes from cheap checks to the costly replay run and then a redirect.
 */
#include "server/ranking_service.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>

#include "game/gameplay/play_field.h"

#include "server/multipart.h"
#include "server/page.h"
#include "server/replay_proof.h"

namespace {

// A fresh HttpResponse is a 200 with HTML, so both fields are replaced; as plain text, a reason
// that quotes client input is not read as markup.
HttpResponse text(const char* status, const std::string& body) {
  HttpResponse r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.body = body + "\n";
  return r;
}

HttpResponse refused(const std::string& reason) { return text("400 Bad Request", "refused: " + reason); }

HttpResponse conflict(const std::string& reason) { return text("409 Conflict", "refused: " + reason); }

HttpResponse busy(const char* status, const std::string& reason) {
  HttpResponse r = text(status, reason);
  r.headers.push_back({"Retry-After", kRetryAfterSeconds});
  return r;
}

void logLine(const std::string& line) { std::fprintf(stderr, "vx_ranking: %s\n", line.c_str()); }

// Steps from one sequence to the next. A length of 0 marks a malformed sequence and must end the
// loop, since at would otherwise stand still. Empty text passes.
bool validUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t len = utf8SequenceLength(text, at);
    if (len == 0) return false;
    at += len;
  }
  return true;
}

// Wall-clock rather than steady time, because the value is stored with the entry and puts the
// earlier of two equal scores first, across processes and restarts.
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
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Stray separators are tolerated: "page=2&&search=a" gives the same two keys as with a single
    // "&".
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    // The key is compared undecoded, so an escaped spelling of a known key is refused as unknown.
    // A key without "=" gets an empty value.
    std::string key(pair.substr(0, eq));
    std::string raw(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    // Forms send a blank as "+".
    for (char& c : raw) if (c == '+') c = ' ';
    // Decoding has to follow the "+" replacement: "a+b%2Bc" becomes "a b+c", whereas the other
    // order would turn the escaped plus into a blank too.
    auto value = percentDecode(raw);
    if (key != "page" && key != "search" && key != "proven" && key != "replay" && key != "name") {
      error = "unknown key " + key;
      return std::nullopt;
    }
    if (!value) {
      error = "malformed escape in " + key;
      return std::nullopt;
    }
    if (!validUtf8(*value)) {
      error = key + " is not valid UTF-8";
      return std::nullopt;
    }
    // emplace keeps the first value and reports false for a second one, so a repeated key is
    // refused instead of one value being picked silently.
    if (!keys.emplace(key, *value).second) {
      error = "repeated key " + key;
      return std::nullopt;
    }
  }
  return keys;
}

}  // namespace

// Header names and values are written as they are, so whoever fills headers must keep line breaks
// out of them. Content-Length counts the body's bytes, not its characters.
std::string responseText(const HttpResponse& r) {
  std::string out = "Status: " + r.status + "\r\nContent-Type: " + r.contentType +
                    "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
  for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
  out += r.body;
  return out;
}

RankingService::RankingService(ServerSettings settings) : settings_(std::move(settings)) {}

// Writes failure only when it returns false. A step that fails leaves its member empty, which is
// what makes the next request try it again; steps that succeeded are not repeated.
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
    bool damaged = false;
    store_ = openRankingStore(settings_->database, error, &damaged);
    if (!store_) {
      logLine(std::string(damaged ? "the ranking store is damaged, not used: " : "cannot open the ranking store: ") +
              error);
      failure = busy("503 Service Unavailable", "the ranking is busy or down; try again shortly");
      return false;
    }
  }
  // Comes last because it needs the settings; the slots then stay for the life of the service,
  // even when the store is dropped and reopened.
  if (!slots_) slots_ = std::make_unique<ProofSlots>(settings_->runFolder, settings_->checks);
  return true;
}

HttpResponse RankingService::unavailable() {
  // The log line has to be made before the reset below, which destroys the store that holds the
  // error text.
  logLine(std::string(store_->damaged() ? "the ranking store is damaged, closed: " : "the ranking store failed: ") +
          store_->error());
  if (store_->damaged()) store_.reset();
  return busy("503 Service Unavailable", "the ranking is busy or down; try again shortly");
}

// A negative matchCount means the page was not counted. Returns false only when the store fails,
// which callers answer with unavailable.
bool RankingService::fillSizes(PageView& view) {
  // The whole ranking's page has counted it already.
  if (view.search.empty() && !view.provenOnly && view.matchCount >= 0) {
    view.rankingSize = view.matchCount;
    return true;
  }
  if (!store_->size(view.rankingSize)) return false;
  if (view.matchCount < 0) view.matchCount = view.rankingSize;
  return true;
}

std::string attachmentDisposition(const std::string& filename) {
  // Both forms are built from the same bytes: "é.rpy", where é is C3 A9, gives "_.rpy" in ascii,
  // one underscore for the whole character, and "%C3%A9.rpy" in encoded, one escape for each byte.
  std::string ascii, encoded;
  for (size_t at = 0; at < filename.size();) {
    size_t len = utf8SequenceLength(filename, at);
    if (len == 0) len = 1;
    // isalnum is undefined for negative values, which a plain char above 0x7F can be, hence the
    // unsigned type here and in the loop below.
    const unsigned char c = static_cast<unsigned char>(filename[at]);
    const bool plain = len == 1 && (std::isalnum(c) || c == '-' || c == '.' || c == '_');
    ascii += plain ? static_cast<char>(c) : '_';
    at += len;
  }
  static const char* kHex = "0123456789ABCDEF";
  for (unsigned char c : filename) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

HttpResponse RankingService::handle(const HttpRequest& request) {
  HttpResponse failure;
  if (request.method == "POST") {
    // The size is looked at before anything of the body is read.
    if (request.contentLength < 0) return text("411 Length Required", "refused: an upload needs its length");
    if (request.contentLength > kMaxUploadBytes)
      return text("413 Content Too Large", "refused: an upload is one replay file of 151244 bytes");
    // Only after the size checks, so an upload refused for its length does not open the store.
    if (!ready(failure)) return failure;
    return upload(request);
  }
  if (request.method != "GET" && request.method != "HEAD") {
    HttpResponse r = text("405 Method Not Allowed", "refused: only GET and POST");
    r.headers.push_back({"Allow", "GET, HEAD, POST"});
    return r;
  }
  if (!ready(failure)) return failure;
  // The key counts only at the start or right after "&", so "xv4=1" is not taken for a submission.
  // A match goes to the submission parser and never reaches the key rules of list.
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
  // A replay key wins over a name key, and either one wins over page, search and proven, which are
  // then ignored.
  if (keys->count("replay")) return download((*keys)["replay"]);
  if (keys->count("name")) return pageAround((*keys)["name"], "");
  PageView view;
  if (keys->count("page")) {
    const std::string& p = (*keys)["page"];
    int64_t n = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
    // from_chars stops at the first character that does not fit, so end must be the end of the
    // text: "12x" is refused, as are an empty value and "+3". Page 1 becomes index 0.
    if (ec != std::errc() || end != p.data() + p.size() || n < 1 || n > 100000000)
      return refused("bad page number");
    view.pageIndex = n - 1;
  }
  // Indexing the map adds an empty value for an absent key, so no search key and a blank one both
  // mean the whole ranking.
  view.search = (*keys)["search"];
  if (view.search.size() > kMaxNameBytes) return refused("search longer than a name");
  view.provenOnly = (*keys)["proven"] == "1";
  // Asks for one row more than a page shows. If it arrives there is a next page, and it is popped
  // again before rendering.
  PageRequest request{view.pageIndex * kRowsPerPage, kRowsPerPage + 1, view.search, view.provenOnly};
  PageResult page;
  if (!store_->page(request, page)) return unavailable();
  view.rows = std::move(page.rows);
  view.matchCount = page.matchCount;
  if (page.tooManyHits)
    view.notice = "more than " + std::to_string(kMaxSearchHits) + " names hold that: search for more of the name";
  if (!fillSizes(view)) return unavailable();
  view.hasNext = view.rows.size() > static_cast<size_t>(kRowsPerPage);
  if (view.hasNext) view.rows.pop_back();
  HttpResponse r;
  r.body = render_(view);
  return r;
}

// The page that holds the name's row, the row marked.
HttpResponse RankingService::pageAround(const std::string& name, const std::string& notice) {
  RankingRow row;
  bool found = false;
  if (!store_->find(name, row, found)) return unavailable();
  PageView view;
  view.markedName = found ? name : "";
  // A notice from the caller takes precedence; the text about a missing entry appears only when
  // there is none.
  view.notice = found || !notice.empty() ? notice : "the ranking has no entry for that name";
  // Ranks start at 1, hence the subtraction: with 50 rows a page, rank 50 would be on index 0 and
  // rank 51 on index 1. The request below is unfiltered because the rank counts the whole ranking.
  view.pageIndex = found ? (row.rank - 1) / kRowsPerPage : 0;
  view.markedRank = found ? row.rank : 0;
  PageRequest request{view.pageIndex * kRowsPerPage, kRowsPerPage + 1, "", false};
  PageResult page;
  if (!store_->page(request, page)) return unavailable();
  view.rows = std::move(page.rows);
  view.matchCount = page.matchCount;
  if (!fillSizes(view)) return unavailable();
  view.hasNext = view.rows.size() > static_cast<size_t>(kRowsPerPage);
  if (view.hasNext) view.rows.pop_back();
  HttpResponse r;
  r.body = render_(view);
  return r;
}

HttpResponse RankingService::submit(const Submission& submission) {
  SubmitResult result;
  if (!store_->submit(submission, nowMicros(), result)) return unavailable();
  // A filled tooLike names the entry whose name is too close to the new one, and nothing was
  // stored. A result that is merely not stored still shows the page of the kept entry, with a
  // notice.
  if (!result.tooLike.empty()) return conflict("too like " + result.tooLike);
  return pageAround(submission.name, result.stored ? "" : "your entry is not better than the one kept for this name");
}

HttpResponse RankingService::upload(const HttpRequest& request) {
  std::string body;
  // Relies on handle having refused negative and oversized lengths; the cast and the reservation
  // are bounded only by that.
  body.reserve(static_cast<size_t>(request.contentLength));
  char buffer[16384];
  while (body.size() < static_cast<size_t>(request.contentLength)) {
    // A read may return fewer bytes than asked, so the rest is worked out anew each time, and
    // nothing past the announced length is requested.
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
  // A part counts only if its kind fits too, a plain field for the name and a file for the replay.
  // Of repeated parts the last one is used. The pointers lead into parts, which must outlive them.
  for (const FormPart& part : *parts) {
    if (part.name == "name" && !part.isFile) name = &part;
    if (part.name == "replay" && part.isFile) replay = &part;
  }
  if (!name || !replay) return refused("the upload needs a name and a replay file");
  if (std::string problem = nameProblem(name->data); !problem.empty()) return refused(problem);
  if (replay->data.size() != kReplayFileSize)
    return refused("a replay file (replay/vx_01.rpy) has exactly 151244 bytes, this one " +
                   std::to_string(replay->data.size()));
  // This row is a snapshot: the replay is compared with its entry, and markProven later marks the
  // name only if it still has that entry.
  RankingRow row;
  bool found = false;
  if (!store_->find(name->data, row, found)) return unavailable();
  if (!found) return refused("the ranking has no entry for that name");
  if (settings_->gameFolder.empty()) return text("503 Service Unavailable", "replay checking is not set up on this server");
  const std::vector<uint8_t> file(replay->data.begin(), replay->data.end());
  // A replay that proves another entry is refused before it costs a check.
  std::string owner;
  if (!store_->proofOwner(file, owner)) return unavailable();
  // The name's own replay passes, so proving an entry again with the same file runs the check
  // again.
  if (!owner.empty() && owner != name->data) return conflict("this replay already proves the entry of " + owner);
  switch (slots_->take(request.remoteAddress, error)) {
    case ProofSlots::Outcome::Taken:
      break;
    case ProofSlots::Outcome::ClientBusy:
      return busy("429 Too Many Requests", "refused: one replay check at a time from one address");
    case ProofSlots::Outcome::Full:
      return busy("503 Service Unavailable", "the replay checks are all busy; try again shortly");
    case ProofSlots::Outcome::Unavailable:
      logLine(error);
      return busy("503 Service Unavailable", "the replay checks are busy or down; try again shortly");
  }
  ReplayVerdict verdict = verifyReplay(file, settings_->gameFolder, settings_->checkSeconds);
  // From Taken up to here nothing may return, or the slot would stay held. It is given back before
  // the result is looked at, so store work does not occupy it.
  slots_->release();
  if (!verdict.verified) return refused(verdict.reason);
  if (verdict.played != row.entry) {
    char played[160], stored[160];
    // The low part is padded to nine digits so that the two read as one number: high 1 and low 234
    // print as 01000000234.
    std::snprintf(played, sizeof played, "score %02u%09u, chain %d, A.C %d", verdict.played.scoreHigh,
                  verdict.played.scoreLow, verdict.played.chain, verdict.played.bestFeverChain);
    std::snprintf(stored, sizeof stored, "score %02u%09u, chain %d, A.C %d", row.entry.scoreHigh,
                  row.entry.scoreLow, row.entry.chain, row.entry.bestFeverChain);
    return refused(std::string("the replay plays ") + played + ", the entry of that name has " + stored);
  }
  ProofResult proof;
  // The check can take seconds, in which another process may change the entry or use the replay,
  // so the store tests both again as it marks. provesOther and an unset marked report those two
  // cases.
  if (!store_->markProven(name->data, row.entry, file, proof)) return unavailable();
  if (!proof.provesOther.empty()) return conflict("this replay already proves the entry of " + proof.provesOther);
  if (!proof.marked) return refused("the entry of that name changed while its replay was checked");
  // The page of the entry, by a new request, so reloading it sends nothing again.
  HttpResponse r = text("303 See Other", "proven: the replay plays the entry's score");
  r.headers.push_back({"Location", "vx_ranking.cgi?name=" + queryValue(name->data) + "#you"});
  return r;
}

HttpResponse RankingService::download(const std::string& name) {
  std::vector<uint8_t> replay;
  if (!store_->replayOf(name, replay)) return unavailable();
  // Empty bytes stand for both an unknown name and an entry that is not proven, so the two get the
  // same answer.
  if (replay.empty()) return text("404 Not Found", "no proven entry of that name");
  HttpResponse r;
  r.contentType = "application/octet-stream";
  RankingRow row;
  bool found = false;
  if (!store_->find(name, row, found)) return unavailable();
  // The page's download link names the file by the same rule.
  r.headers.push_back({"Content-Disposition", attachmentDisposition(replayFileName(name, row.entry))});
  r.body.assign(replay.begin(), replay.end());
  return r;
}
