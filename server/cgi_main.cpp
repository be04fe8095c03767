// vx_ranking.cgi: shows the online ranking, and stores a submission of the
// ranking tool when the query carries one.
//
// Configuration: the file named by $VX_RANKING_CONFIG, else vx_ranking.conf
// beside the program; section "SERVER", keys "DATABASE" (the SQLite file) and
// "SETTINGS" (the ranking.ini holding the check constants shared with the tool).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "server/page.h"
#include "server/store.h"
#include "server/submission.h"

namespace {

constexpr int kShownRows = 100;

void respond(const char* status, const std::string& type, const std::string& body) {
  std::printf("Status: %s\r\nContent-Type: %s\r\nCache-Control: no-store\r\n\r\n", status, type.c_str());
  std::fwrite(body.data(), 1, body.size(), stdout);
}

std::string configPath() {
  if (const char* env = std::getenv("VX_RANKING_CONFIG"); env && *env) return env;
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  auto dir = error ? std::filesystem::path(".") : self.parent_path();
  return (dir / "vx_ranking.conf").string();
}

}  // namespace

int main() {
  const std::string config = configPath();
  const std::string database = platform::readIniString(config, "SERVER", "DATABASE", "", 4096);
  const std::string settings = platform::readIniString(config, "SERVER", "SETTINGS", "", 4096);
  auto keys = loadRankingKeys(settings);
  RankingStore store;
  if (database.empty() || !keys || !store.open(database)) {
    respond("500 Internal Server Error", "text/plain; charset=utf-8",
            "ranking server is not configured\n");
    return 0;
  }
  const char* query = std::getenv("QUERY_STRING");
  std::string marked;
  bool haveMark = false;
  if (query && *query) {
    ParsedSubmission parsed = parseSubmission(query, *keys);
    if (!parsed.submission) {
      respond("400 Bad Request", "text/plain; charset=utf-8", "refused: " + parsed.error + "\n");
      return 0;
    }
    if (!store.submit(*parsed.submission)) {
      respond("503 Service Unavailable", "text/plain; charset=utf-8", "database busy, try again\n");
      return 0;
    }
    marked = parsed.submission->name;
    haveMark = true;
  }
  respond("200 OK", "text/html; charset=utf-8", rankingPage(store.top(kShownRows), haveMark ? &marked : nullptr));
  return 0;
}
