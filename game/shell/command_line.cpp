/*
 * Sorts arguments into file names, refusing at the first option, then accepts at most one name.
 */
#include "game/shell/command_line.h"

#include "game/records/visible_text.h"

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      // A second "--" is then taken as a file name.
      optionsEnded = true;
    } else if (!optionsEnded && !argument.empty() && argument[0] == '-') {
      line.refusal = "unknown option " + visibleText(argument);
      return line;
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() > 1) {
    line.refusal = "one replay file at most, " + std::to_string(files.size()) + " given";
  } else if (files.size() == 1 && files[0].empty()) {
    // Refused, since an empty replayFile would read as no file given.
    line.refusal = "an empty file name";
  } else if (files.size() == 1) {
    line.replayFile = files[0];
  }
  return line;
}
