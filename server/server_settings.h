// The ranking server's own settings file, kept outside the document root:
// $VX_RANKING_CONFIG, else /etc/tomvela/ranking.conf. Section SERVER:
//   DATABASE  "sqlite:/var/lib/tomvela/ranking.db" or a PostgreSQL
//             connection string ("host=/run/postgresql dbname=ranking")
//   SETTINGS  the ranking.ini holding the [RANKING] check constants the
//             game ships (the same file as the game's data/ranking.ini)
//   GAME      a game folder (with its data/) for checking uploaded replays;
//             without it uploads are refused
//   CHECK_SECONDS  time limit of one replay check (default 20)
//   CHECKS    replay checks at once among all the server's processes
//             (default 2, 1 to 64); one more upload is answered 503 at once
//   RUN_FOLDER  where those processes keep the check locks (default
//             /run/tomvela, made when missing); the same for all of them
#pragma once
#include <optional>
#include <string>

#include "game/records/ranking_rules.h"

constexpr const char* kDefaultServerSettingsPath = "/etc/tomvela/ranking.conf";
// Largest settings file read.
constexpr size_t kMaxServerSettingsBytes = 64 * 1024;

struct ServerSettings {
  std::string database;
  RankingSettings ranking;
  std::string gameFolder;
  int checkSeconds = 20;
  int checks = 2;
  std::string runFolder = "/run/tomvela";
};

struct ServerSettingsResult {
  std::optional<ServerSettings> settings;
  std::string problem;  // why not, for the 500 answer
};

// The path the settings come from: the environment variable or the default.
std::string serverSettingsPath();
ServerSettingsResult readServerSettings(const std::string& path);
