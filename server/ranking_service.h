// The ranking server's answers, whatever carries the request (CGI or
// FastCGI): the page, a submission of the tool, a replay upload that proves
// an entry, and the download of a kept replay.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/page.h"
#include "server/proof_slots.h"
#include "server/server_settings.h"
#include "server/store.h"

struct HttpRequest {
  std::string method = "GET";
  std::string query;
  std::string contentType;
  int64_t contentLength = -1;  // -1 when none was given
  std::string remoteAddress;   // the client, for the bound on its replay checks
  // Reads up to n bytes of the body into buffer; the count, 0 at its end.
  std::function<size_t(char* buffer, size_t n)> readBody;
};

struct HttpResponse {
  std::string status = "200 OK";
  std::string contentType = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The header block and body as a CGI or FastCGI answer carries them.
std::string responseText(const HttpResponse& response);

// Largest upload read: one replay and its form around it.
constexpr int64_t kMaxUploadBytes = 151244 + 16384;

class RankingService {
 public:
  // The settings are read at the first request, and again at each request
  // until they are usable; the store is opened the same way.
  RankingService() = default;
  // With settings given (tests), the file is never read.
  explicit RankingService(ServerSettings settings);

  HttpResponse handle(const HttpRequest& request);

  // What turns a page's view into its HTML: rankingPage unless replaced
  // (tests look at the view the page is given).
  void setPageRenderer(std::function<std::string(const PageView&)> render) { render_ = std::move(render); }

 private:
  bool ready(HttpResponse& failure);
  HttpResponse list(const std::string& query);
  HttpResponse submit(const Submission& submission);
  HttpResponse upload(const HttpRequest& request);
  HttpResponse download(const std::string& name);
  HttpResponse pageAround(const std::string& name, const std::string& notice);
  // 503: the reason goes to the log, the client hears only that the ranking
  // is busy or down. A damaged store is closed, so it is checked again
  // before it is used again.
  HttpResponse unavailable();
  bool fillSizes(PageView& view);

  std::optional<ServerSettings> settings_;
  std::unique_ptr<RankingStore> store_;
  std::unique_ptr<ProofSlots> slots_;
  std::function<std::string(const PageView&)> render_ = rankingPage;
};

// Content-Disposition of a download named `filename`: an ASCII fallback
// (anything else as "_") and the UTF-8 name as RFC 5987 filename*.
std::string attachmentDisposition(const std::string& filename);

// Answers a busy or unreachable ranking with: that, and when to try again.
constexpr const char* kRetryAfterSeconds = "2";
