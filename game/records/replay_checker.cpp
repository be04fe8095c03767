/*
 * Re-runs a recorded play through the game's own code without display or sound and reports whether
 * it reaches the score stored with it. replayCheckerMain parses the arguments and reads the file,
 * then either hands its bytes to writeReplayPicture or to checkReplayInFolder, which starts the
 * services, runs the play and shuts them down. The play itself lives in the global playField: the
 * replay block is filled there, ReplayRun steps over it, and replayRunCheck reads the outcome back
 * from it. So the services must be up before a run, and the result must be collected before
 * anything else changes playField.
 */
#include "game/records/replay_checker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "game/audio/music_player.h"
#include "game/audio/sound_system.h"
#include "game/gameplay/object_registry.h"
#include "game/gameplay/play_field.h"
#include "game/graphics/graphics.h"
#include "game/input/input.h"
#include "game/records/replay.h"
#include "game/records/replay_file.h"
#include "game/records/replay_picture.h"
#include "game/records/replay_run.h"
#include "game/records/visible_text.h"
#include "game/scenes/result_scene.h"
#include "game/shell/frame_timer.h"
#include "game/shell/game.h"
#include "game/shell/services.h"
#include "platform/files.h"
#include "platform/headless/backend.h"
#include "platform/headless/clock.h"
#include "platform/headless/sound_device.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace {
std::string scoreText(uint32_t high, uint32_t low) {
  char text[32];
  if (high == 0) {
    std::snprintf(text, sizeof text, "%u", low);
  } else {
    // The low word is padded to nine digits so that it lines up behind the high word: high 1 and
    // low 500 give "1000000500", where plain printing would give "1500".
    std::snprintf(text, sizeof text, "%u%09u", high, low);
  }
  return text;
}
}  // namespace

// The services of a start-up, silent, in the program's own folder where the
// game data lies, at the configured defaults that a replay relies on: every
// frame drawn, so the drawing's random draws happen as in the game, but
// nobody looks at the picture unless drawPixels says so, nor listens unless
// sound says so.
bool startReplayServices(const std::string& folder, bool drawPixels, std::string& error,
                         bool sound) {
  ServiceOptions options;
  options.folder = folder;
  options.display.fullScreen = 0;
  options.display.vsyncWait = 0;
  options.display.drawEveryOtherFrame = 0;
  options.display.noBackDraw = 0;
  options.discardPixels = !drawPixels;
  options.silent = !sound;
  // Refused before any service starts, so this failure leaves nothing half set up.
  if (options.folder.empty()) {
    error = "the folder of the game data is not known";
    return false;
  }
  // A ProcessExit thrown during the start becomes an ordinary failure with a message, so the
  // caller can still shut down and choose its own exit code.
  try {
    switch (startServices(options).failed) {
      case ServiceStep::None: return true;
      case ServiceStep::Folder:
        error = "cannot enter the folder of the game data: " + visibleText(options.folder);
        return false;
      case ServiceStep::Display:
        error = "the display device could not be set up";
        return false;
      default:
        error = "input or sound could not be set up";
        return false;
    }
  } catch (const platform::ProcessExit&) {
    error = "the game data in " + visibleText(options.folder) + "/data could not be loaded";
    return false;
  }
}

namespace {
// A frame number of --picture: digits only, 1 up to a bound above any run.
int pictureFrameNumber(const std::string& text) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  // Six digits at most keep the value within 999999, so stoi cannot overflow. "0" yields 0, which
  // the caller refuses just like malformed text.
  return std::stoi(text);
}

// Returns the exit code for refused input, which keeps 1 free to mean a score mismatch.
int usage() {
  std::cerr << "usage: vx-replay FILE [--json] [--trace]\n"
               "       vx-replay --picture FRAME FILE OUT.png\n";
  return 2;
}
}  // namespace

// fromBytes leaves the fields past the end of a short input unchanged, so an image shorter than a
// full file would be mixed with whatever the block held before.
ReplayCheck checkReplay(const std::vector<uint8_t>& file, std::ostream* trace, int maxPlayFrames) {
  Replay::fromBytes(playField.replay, file.data(), file.size());
  return checkLoadedReplay(trace, maxPlayFrames);
}

ReplayCheck checkLoadedReplay(std::ostream* trace, int maxPlayFrames) {
  ReplayRun run(maxPlayFrames);
  // The body is empty because step does the work and returns false once the play is over.
  while (run.step(trace)) {
  }
  return replayRunCheck(run);
}

// Only the end reason comes from run; the rest is read from playField, so a call midway gives the
// values reached so far.
ReplayCheck replayRunCheck(const ReplayRun& run) {
  ReplayCheck check;
  check.seed = playField.replay.replaySeed;
  check.end = run.end();
  check.frames = playField.frameIndex;
  check.scoreHigh = playField.scoreHigh;
  check.scoreLow = playField.scoreLow;
  check.chain = playField.chain;
  check.bestFeverChain = playField.bestFeverChain;
  check.recordedScoreLow = playField.replay.replayScoreLow;
  // The date need not hold its zero: never read past its 32 bytes.
  const char* date = playField.replay.replayDate;
  check.recordedDate.assign(date, strnlen(date, sizeof playField.replay.replayDate));
  // Only low words are compared, as the block records no high word: a run ending at high 1, low
  // 500 matches a recorded 500, although its score prints as 1000000500.
  check.match = check.recordedScoreLow == check.scoreLow;
  return check;
}

std::optional<ReplayCheck> checkReplayInFolder(const std::vector<uint8_t>& file,
                                               const std::string& gameFolder, std::ostream* trace,
                                               std::string& error) {
  platform::useHeadless();
  // Nobody listens: the sounds are loaded and checked, their samples not kept.
  platform::HeadlessSoundDevice& sound = platform::headlessSoundDevice();
  // The sound device outlives this call, so its setting is remembered here and put back after the
  // shutdown, whether or not the start succeeded.
  const bool keptSamples = sound.keepSamples;
  sound.keepSamples = false;
  std::optional<ReplayCheck> check;
  if (startReplayServices(gameFolder, false, error)) check = checkReplay(file, trace);
  // Also runs after a failed start, to release the services that did come up. The check holds its
  // own copies of the results, so it stays valid afterwards.
  shutdownServices();
  sound.keepSamples = keptSamples;
  return check;
}

// Both forms carry the same nine values in the same order; in JSON the score is a bare number, and
// only the end reason and the date are quoted.
std::string formatReplayCheck(const ReplayCheck& c, bool json) {
  std::ostringstream out;
  std::string score = scoreText(c.scoreHigh, c.scoreLow);
  if (json) {
    out << "{\"seed\":" << c.seed << ",\"frames\":" << c.frames << ",\"end\":" << jsonText(c.end)
        << ",\"score\":" << score << ",\"chain\":" << c.chain << ",\"ac\":" << c.bestFeverChain
        << ",\"recorded_score\":" << c.recordedScoreLow
        << ",\"recorded_date\":" << jsonText(c.recordedDate)
        << ",\"match\":" << (c.match ? "true" : "false") << "}\n";
  } else {
    out << "seed: " << c.seed << "\n"
        << "frames: " << c.frames << "\n"
        << "end: " << c.end << "\n"
        << "score: " << score << "\n"
        << "chain: " << c.chain << "\n"
        << "A.C: " << c.bestFeverChain << "\n"
        << "recorded score: " << c.recordedScoreLow << "\n"
        << "recorded date: " << visibleText(c.recordedDate) << "\n"
        << "match: " << (c.match ? "yes" : "no") << "\n";
  }
  return out.str();
}

int replayCheckerMain(int argc, char** argv) {
  std::string fileArg;
  bool json = false;
  bool trace = false;
  int pictureFrame = 0;
  std::string pictureOut;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--picture") {
      if (pictureFrame != 0 || i + 1 >= argc) return usage();
      // Steps past the frame number here, so the loop does not take it for the replay's name.
      pictureFrame = pictureFrameNumber(argv[++i]);
      if (pictureFrame < 1) return usage();
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--trace") {
      trace = true;
    } else if (fileArg.empty() && !arg.empty() && arg[0] != '-') {
      fileArg = arg;
    } else if (pictureFrame != 0 && pictureOut.empty() && !arg.empty() && arg[0] != '-') {
      // The first bare name is the replay; a second is accepted only once --picture has been seen.
      // "FILE --picture 10 OUT.png" works, while "FILE OUT.png --picture 10" ends in the usage
      // text.
      pictureOut = arg;  // --picture FRAME FILE OUT.png
    } else {
      return usage();
    }
  }
  if (fileArg.empty()) return usage();
  if (pictureFrame != 0 && (pictureOut.empty() || json || trace)) return usage();

  // A longer file is refused before it is read.
  const ReplayFile file = readReplayFile(fileArg);
  const std::string shownName = visibleText(fileArg);
  if (file.failure == platform::ReadFailure::TooLarge) {
    std::cerr << "vx-replay: " << shownName << " is not a replay: more than " << kReplayFileSize
              << " bytes, a replay has " << kReplayFileSize << "\n";
    return 2;
  }
  if (file.failure != platform::ReadFailure::None) {
    std::cerr << "vx-replay: cannot read " << shownName << ": "
              << platform::readFailureText(file.failure) << "\n";
    return 2;
  }
  // A file that was read without failure can still have the wrong length, and here its actual size
  // is known and can be shown.
  if (!file.readable()) {
    std::cerr << "vx-replay: " << shownName << " is not a replay: " << file.size
              << " bytes, a replay has " << kReplayFileSize << "\n";
    return 2;
  }

  // The game data lies beside the program, whatever the caller's folder.
  if (pictureFrame != 0) {
    // An empty string means the picture was written. This path compares no scores, so it never
    // returns 1.
    const std::string error = writeReplayPicture(file.bytes, platform::programFolder(), pictureFrame,
                                                 pictureOut);
    if (error.empty()) return 0;
    std::cerr << "vx-replay: " << error << "\n";
    return 2;
  }
  std::string error;
  // Trace lines reach standard output during the run, so with --json they come before the JSON
  // object.
  auto check = checkReplayInFolder(file.bytes, platform::programFolder(), trace ? &std::cout : nullptr, error);
  if (!check) {
    std::cerr << "vx-replay: " << error << "\n";
    return 2;
  }
  std::cout << formatReplayCheck(*check, json);
  return check->match ? 0 : 1;
}
