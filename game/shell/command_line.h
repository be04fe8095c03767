// The game's command line: nothing, or the one replay file to watch.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
  std::string replayFile;  // as given; empty when none
  std::string refusal;     // why the arguments are refused; empty when they are not
};

// "--" ends the options, so a file whose name starts with "-" can be given
// after it. Every option is unknown: the game has none.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

constexpr const char* kCommandLineUsage = "usage: vx [FILE.rpy]";
