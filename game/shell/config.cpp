#include "game/shell/config.h"
Config readConfig(const std::string&) { return Config{}; }  // stub
bool isDefaultName(const std::string& name) { return name == "!NO_NAME!"; }
