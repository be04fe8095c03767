// vx_ranking.cgi: the online ranking. Started by the web server's FastCGI
// module or by spawn-fcgi it stays resident and answers request after
// request over one database connection; run as a plain CGI it answers one.
// Its settings come from $VX_RANKING_CONFIG or /etc/tomvela/ranking.conf
// (see server/server_settings.h), never from beside the program.
//
// vx_ranking.cgi --workers N [--socket PATH [--mode OCTAL]] keeps N FastCGI
// processes on one listening socket (the one it was given as standard
// input, as spawn-fcgi gives it, or a Unix socket it makes at PATH, with the
// permissions OCTAL, 0660 unless given) and starts a new one within a
// second when one ends, however it ended.
#include <fcgiapp.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_lock.h"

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

int runFastCgi(RankingService& service, int listenFd = 0) {
  if (FCGX_Init() != 0) return 1;
  // The library would only note a stop request and wait for the next
  // connection; every answered submission is committed, so stop at once.
  std::signal(SIGTERM, SIG_DFL);
  FCGX_Request fcgi;
  FCGX_InitRequest(&fcgi, listenFd, 0);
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

int usage() {
  std::fprintf(stderr, "usage: vx_ranking.cgi [--workers N [--socket PATH [--mode OCTAL]]]\n");
  return 2;
}

// One worker: its own settings and database connection, made after the fork.
int worker(void* listenFd) {
  RankingService service;
  return runFastCgi(service, *static_cast<int*>(listenFd));
}

int runWorkers(int count, const std::string& socketPath, std::filesystem::perms mode) {
  int listenFd = 0;
  if (!socketPath.empty()) {
    if (FCGX_Init() != 0) return 1;
    std::error_code ec;
    std::filesystem::remove(socketPath, ec);
    listenFd = FCGX_OpenSocket(socketPath.c_str(), 128);
    if (listenFd >= 0) std::filesystem::permissions(socketPath, mode, ec);
    if (listenFd < 0 || ec) {
      std::fprintf(stderr, "vx_ranking: cannot listen on %s%s\n", socketPath.c_str(),
                   ec ? (": " + ec.message()).c_str() : "");
      return 1;
    }
  }
  platform::keepWorkers(count, worker, &listenFd);
  if (!socketPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(socketPath, ec);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    int workers = 0;
    std::string socketPath;
    auto mode = static_cast<std::filesystem::perms>(0660);
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--workers" && i + 1 < argc) {
        char* end = nullptr;
        const long n = std::strtol(argv[++i], &end, 10);
        if (*end || n < 1 || n > 256) return usage();
        workers = static_cast<int>(n);
      } else if (arg == "--socket" && i + 1 < argc) {
        socketPath = argv[++i];
      } else if (arg == "--mode" && i + 1 < argc) {
        char* end = nullptr;
        const long m = std::strtol(argv[++i], &end, 8);
        if (*end || m < 0 || m > 0777) return usage();
        mode = static_cast<std::filesystem::perms>(m);
      } else {
        return usage();
      }
    }
    if (workers == 0) return usage();
    return runWorkers(workers, socketPath, mode);
  }
  RankingService service;
  return FCGX_IsCGI() ? runCgi(service) : runFastCgi(service);
}
