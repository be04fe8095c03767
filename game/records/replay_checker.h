// The replay checker: runs a recorded play through the game's own code and
// compares the score it reaches with the score the file recorded.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/gameplay/play_field.h"

struct ReplayCheck {
  int32_t seed = 0;
  int32_t frames = 0;  // Playing frames run
  std::string end;     // "ball lost", "overheat", "time up", "recording end"
  uint32_t scoreHigh = 0, scoreLow = 0;
  int32_t chain = 0;
  int32_t bestFeverChain = 0;
  uint32_t recordedScoreLow = 0;
  std::string recordedDate;
  bool match = false;
};

// Re-runs the play held by a replay file image (exactly one file long) with
// the headless services already created. One line per Playing frame goes to
// trace when it is given. maxPlayFrames ends the play early as a recording
// end, after that many frames (the whole recording at most).
ReplayCheck checkReplay(const std::vector<uint8_t>& file, std::ostream* trace,
                        int maxPlayFrames = kRecordFrames + 1);
// The same for the block already in playField.replay.
ReplayCheck checkLoadedReplay(std::ostream* trace, int maxPlayFrames = kRecordFrames + 1);
// What a run has reached so far, as the check reports it at its end.
class ReplayRun;
ReplayCheck replayRunCheck(const ReplayRun& run);

// Starts the services a replayed play runs on (silent, the display settings
// a replay relies on) in gameFolder, which holds data/, with the headless
// services installed. drawPixels keeps the picture of each frame; else
// nothing is written to the back buffer. sound plays the sound effects.
// False with error set on failure.
bool startReplayServices(const std::string& gameFolder, bool drawPixels, std::string& error,
                         bool sound = false);

// The whole check as vx-replay runs it: switches to the headless services,
// enters gameFolder (which holds data/), starts the services, re-runs the
// play and stops them again. nullopt with error set when the services or the
// game data could not be set up. The process's working folder stays changed,
// so a caller that needs it runs this in a process of its own.
std::optional<ReplayCheck> checkReplayInFolder(const std::vector<uint8_t>& file,
                                               const std::string& gameFolder, std::ostream* trace,
                                               std::string& error);

// The fields as readable lines, or as one JSON object.
std::string formatReplayCheck(const ReplayCheck& check, bool json);

// vx-replay FILE [--json] [--trace]: 0 match, 1 mismatch, 2 unreadable.
// vx-replay --picture FRAME FILE OUT.png: 0 written, 2 not.
int replayCheckerMain(int argc, char** argv);
