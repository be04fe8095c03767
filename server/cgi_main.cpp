// vx_ranking.cgi: the online ranking. Started by the web server's FastCGI
// module or by spawn-fcgi it stays resident and answers request after
// request over one database connection; run as a plain CGI it answers one.
// Its settings come from $VX_RANKING_CONFIG or /etc/tomvela/ranking.conf
// (see server/server_settings.h), never from beside the program.
#include <fcgiapp.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/ranking_service.h"

namespace {

int64_t contentLength(const char* text) {
  if (!text || !*text) return -1;
  char* end = nullptr;
  long long n = std::strtoll(text, &end, 10);
  return (*end == '\0' && n >= 0) ? n : -1;
}

HttpRequest requestFrom(const char* method, const char* query, const char* type, const char* length,
                        const char* address) {
  HttpRequest request;
  request.remoteAddress = address ? address : "";
  request.method = method ? method : "GET";
  request.query = query ? query : "";
  request.contentType = type ? type : "";
  request.contentLength = contentLength(length);
  return request;
}

int runCgi(RankingService& service) {
  HttpRequest request = requestFrom(std::getenv("REQUEST_METHOD"), std::getenv("QUERY_STRING"),
                                    std::getenv("CONTENT_TYPE"), std::getenv("CONTENT_LENGTH"),
                                    std::getenv("REMOTE_ADDR"));
  request.readBody = [](char* buffer, size_t n) { return std::fread(buffer, 1, n, stdin); };
  const std::string out = responseText(service.handle(request));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int runFastCgi(RankingService& service) {
  if (FCGX_Init() != 0) return 1;
  // The library would only note a stop request and wait for the next
  // connection; every answered submission is committed, so stop at once.
  std::signal(SIGTERM, SIG_DFL);
  FCGX_Request fcgi;
  FCGX_InitRequest(&fcgi, 0, 0);
  while (FCGX_Accept_r(&fcgi) >= 0) {
    HttpRequest request = requestFrom(FCGX_GetParam("REQUEST_METHOD", fcgi.envp),
                                      FCGX_GetParam("QUERY_STRING", fcgi.envp),
                                      FCGX_GetParam("CONTENT_TYPE", fcgi.envp),
                                      FCGX_GetParam("CONTENT_LENGTH", fcgi.envp),
                                      FCGX_GetParam("REMOTE_ADDR", fcgi.envp));
    request.readBody = [&fcgi](char* buffer, size_t n) {
      int got = FCGX_GetStr(buffer, static_cast<int>(n), fcgi.in);
      return got > 0 ? static_cast<size_t>(got) : size_t{0};
    };
    const std::string out = responseText(service.handle(request));
    FCGX_PutStr(out.data(), static_cast<int>(out.size()), fcgi.out);
    FCGX_Finish_r(&fcgi);
  }
  return 0;
}

}  // namespace

int main() {
  RankingService service;
  return FCGX_IsCGI() ? runCgi(service) : runFastCgi(service);
}
