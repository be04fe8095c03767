// vx-ranking-admin: the ranking store's upkeep, with the server's own
// settings ($VX_RANKING_CONFIG or /etc/tomvela/ranking.conf).
//   vx-ranking-admin import FILE   loads lines NAME<TAB>SCORE<TAB>CHAIN<TAB>AC<TAB>DATE
//                                  (a name keeps its best entry) in one transaction;
//                                  the first bad line refuses the whole file
//   vx-ranking-admin export FILE   writes every entry so, best first
//   vx-ranking-admin check         the database's integrity and the store's counts
// Exit status: 0 done, 1 refused or failed (with the reason), 2 usage.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "server/admin_lines.h"
#include "server/server_settings.h"
#include "server/store.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vx-ranking-admin import FILE\n"
               "       vx-ranking-admin export FILE\n"
               "       vx-ranking-admin check\n");
  return 2;
}

// Progress on a terminal only, at most a few times a second.
class Progress {
 public:
  explicit Progress(const char* verb) : verb_(verb), shown_(platform::standardErrorIsTerminal()) {}
  void at(int64_t lines) {
    if (!shown_ || lines % 4096 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    std::fprintf(stderr, "\r%s %lld lines", verb_, static_cast<long long>(lines));
  }
  void done(int64_t lines) {
    if (shown_) std::fprintf(stderr, "\r%s %lld lines\n", verb_, static_cast<long long>(lines));
  }

 private:
  const char* verb_;
  bool shown_;
  std::chrono::steady_clock::time_point last_{};
};

int importFile(RankingStore& store, const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    std::fprintf(stderr, "vx-ranking-admin: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  if (!store.beginBulk()) {
    std::fclose(in);
    std::fprintf(stderr, "vx-ranking-admin: %s\n", store.error().c_str());
    return 1;
  }
  Progress progress("imported");
  // Entries of one file tie in its order: each line is a microsecond later.
  const int64_t start = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  LineReader reader(in);
  std::string line, problem;
  int64_t number = 0;
  while (reader.next(line, problem)) {
    ++number;
    Submission entry;
    if (problem.empty()) problem = parseEntryLine(line, entry);
    if (!problem.empty()) {
      store.rollbackBulk();
      std::fclose(in);
      std::fprintf(stderr, "\nvx-ranking-admin: %s:%lld: %s; nothing was imported\n", path.c_str(),
                   static_cast<long long>(number), problem.c_str());
      return 1;
    }
    if (!store.bulkPut(entry, start + number)) {
      store.rollbackBulk();
      std::fclose(in);
      std::fprintf(stderr, "\nvx-ranking-admin: %s:%lld: %s; nothing was imported\n", path.c_str(),
                   static_cast<long long>(number), store.error().c_str());
      return 1;
    }
    progress.at(number);
  }
  const bool readFailed = std::ferror(in);
  std::fclose(in);
  if (!problem.empty() || readFailed) {
    store.rollbackBulk();
    std::fprintf(stderr, "\nvx-ranking-admin: %s:%lld: %s; nothing was imported\n", path.c_str(),
                 static_cast<long long>(number + 1), readFailed ? "read error" : problem.c_str());
    return 1;
  }
  if (!store.commitBulk()) {
    store.rollbackBulk();
    std::fprintf(stderr, "vx-ranking-admin: %s; nothing was imported\n", store.error().c_str());
    return 1;
  }
  progress.done(number);
  std::printf("imported %lld lines from %s\n", static_cast<long long>(number), path.c_str());
  return 0;
}

// Replaces FILE as one step when every line is written, so a failed export
// never leaves half a backup under the name.
int exportFile(RankingStore& store, const std::string& path) {
  Progress progress("exported");
  std::string text;
  int64_t lines = 0;
  const bool read = store.forEach([&](const RankingRow& row) {
    text += entryLine(row);
    progress.at(++lines);
    return true;
  });
  if (!read) {
    std::fprintf(stderr, "vx-ranking-admin: export failed: %s\n", store.error().c_str());
    return 1;
  }
  if (!platform::replaceFile(path, text.data(), text.size())) {
    std::fprintf(stderr, "vx-ranking-admin: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  progress.done(lines);
  std::printf("exported %lld lines to %s\n", static_cast<long long>(lines), path.c_str());
  return 0;
}

int check(RankingStore& store) {
  std::vector<std::string> problems;
  if (!store.check(problems)) {
    std::fprintf(stderr, "vx-ranking-admin: the check could not run: %s\n", store.error().c_str());
    return 1;
  }
  for (const std::string& p : problems) std::printf("damaged: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  int64_t size = 0;
  if (!store.size(size)) {
    std::fprintf(stderr, "vx-ranking-admin: %s\n", store.error().c_str());
    return 1;
  }
  std::printf("the ranking store is sound: %lld entries\n", static_cast<long long>(size));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (!((command == "import" || command == "export") && argc == 3) && !(command == "check" && argc == 2))
    return usage();
  ServerSettingsResult settings = readServerSettings(serverSettingsPath());
  if (!settings.settings) {
    std::fprintf(stderr, "vx-ranking-admin: %s\n", settings.problem.c_str());
    return 1;
  }
  std::string error;
  bool damaged = false;
  auto store = openRankingStore(settings.settings->database, error, &damaged);
  if (!store) {
    if (damaged && command == "check") std::printf("damaged: %s\n", error.c_str());
    else std::fprintf(stderr, "vx-ranking-admin: %s\n", error.c_str());
    return 1;
  }
  if (command == "import") return importFile(*store, argv[2]);
  if (command == "export") return exportFile(*store, argv[2]);
  return check(*store);
}
