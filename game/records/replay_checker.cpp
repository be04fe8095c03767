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
#include "game/records/replay_picture.h"
#include "game/records/replay_run.h"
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
    std::snprintf(text, sizeof text, "%u%09u", high, low);
  }
  return text;
}

// Bytes from a file shown on a terminal: printable UTF-8 as it is, a
// control byte, a backslash or a byte that is not part of valid UTF-8 as
// \xNN, so a shared file cannot move the cursor, hide lines or add any.
std::string printable(const std::string& s) {
  std::string out;
  auto escape = [&](unsigned char c) {
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\x%02x", c);
    out += esc;
  };
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F || c == '\\') escape(c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length of the sequence c starts and the smallest code point it
    // may carry (shorter forms are invalid).
    const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    uint32_t code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    bool valid = length > 0 && i + length <= s.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(s[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Overlong forms, surrogates, past U+10FFFF, and the C1 controls.
    valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
            !(code >= 0x80 && code <= 0x9F);
    if (!valid) {
      escape(c);
      ++i;
      continue;
    }
    out.append(s, i, length);
    i += length;
  }
  return out;
}

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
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
  if (options.folder.empty()) {
    error = "the folder of the game data is not known";
    return false;
  }
  try {
    switch (startServices(options).failed) {
      case ServiceStep::None: return true;
      case ServiceStep::Folder:
        error = "cannot enter the folder of the game data: " + options.folder;
        return false;
      case ServiceStep::Display:
        error = "the display device could not be set up";
        return false;
      default:
        error = "input or sound could not be set up";
        return false;
    }
  } catch (const platform::ProcessExit&) {
    error = "the game data in " + options.folder + "/data could not be loaded";
    return false;
  }
}

namespace {
// A frame number of --picture: digits only, 1 up to a bound above any run.
int pictureFrameNumber(const std::string& text) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoi(text);
}

int usage() {
  std::cerr << "usage: vx-replay FILE [--json] [--trace]\n"
               "       vx-replay --picture FRAME FILE OUT.png\n";
  return 2;
}
}  // namespace

ReplayCheck checkReplay(const std::vector<uint8_t>& file, std::ostream* trace, int maxPlayFrames) {
  Replay::fromBytes(playField.replay, file.data(), file.size());
  return checkLoadedReplay(trace, maxPlayFrames);
}

ReplayCheck checkLoadedReplay(std::ostream* trace, int maxPlayFrames) {
  ReplayRun run(maxPlayFrames);
  while (run.step(trace)) {
  }
  return replayRunCheck(run);
}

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
  check.match = check.recordedScoreLow == check.scoreLow;
  return check;
}

std::optional<ReplayCheck> checkReplayInFolder(const std::vector<uint8_t>& file,
                                               const std::string& gameFolder, std::ostream* trace,
                                               std::string& error) {
  platform::useHeadless();
  // Nobody listens: the sounds are loaded and checked, their samples not kept.
  platform::HeadlessSoundDevice& sound = platform::headlessSoundDevice();
  const bool keptSamples = sound.keepSamples;
  sound.keepSamples = false;
  std::optional<ReplayCheck> check;
  if (startReplayServices(gameFolder, false, error)) check = checkReplay(file, trace);
  shutdownServices();
  sound.keepSamples = keptSamples;
  return check;
}

std::string formatReplayCheck(const ReplayCheck& c, bool json) {
  std::ostringstream out;
  std::string score = scoreText(c.scoreHigh, c.scoreLow);
  if (json) {
    out << "{\"seed\":" << c.seed << ",\"frames\":" << c.frames << ",\"end\":" << jsonString(c.end)
        << ",\"score\":" << score << ",\"chain\":" << c.chain << ",\"ac\":" << c.bestFeverChain
        << ",\"recorded_score\":" << c.recordedScoreLow
        << ",\"recorded_date\":" << jsonString(c.recordedDate)
        << ",\"match\":" << (c.match ? "true" : "false") << "}\n";
  } else {
    out << "seed: " << c.seed << "\n"
        << "frames: " << c.frames << "\n"
        << "end: " << c.end << "\n"
        << "score: " << score << "\n"
        << "chain: " << c.chain << "\n"
        << "A.C: " << c.bestFeverChain << "\n"
        << "recorded score: " << c.recordedScoreLow << "\n"
        << "recorded date: " << printable(c.recordedDate) << "\n"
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
      pictureFrame = pictureFrameNumber(argv[++i]);
      if (pictureFrame < 1) return usage();
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--trace") {
      trace = true;
    } else if (fileArg.empty() && !arg.empty() && arg[0] != '-') {
      fileArg = arg;
    } else if (pictureFrame != 0 && pictureOut.empty() && !arg.empty() && arg[0] != '-') {
      pictureOut = arg;  // --picture FRAME FILE OUT.png
    } else {
      return usage();
    }
  }
  if (fileArg.empty()) return usage();
  if (pictureFrame != 0 && (pictureOut.empty() || json || trace)) return usage();

  // One byte more than a replay is read at most, to tell a longer file.
  platform::ReadFailure why = platform::ReadFailure::None;
  auto file = platform::readFile(fileArg, kReplayFileSize, &why);
  const std::string shownName = printable(fileArg);
  if (!file && why == platform::ReadFailure::TooLarge) {
    std::cerr << "vx-replay: " << shownName << " is not a replay: more than " << kReplayFileSize
              << " bytes, a replay has " << kReplayFileSize << "\n";
    return 2;
  }
  if (!file) {
    std::cerr << "vx-replay: cannot read " << shownName << ": " << platform::readFailureText(why)
              << "\n";
    return 2;
  }
  if (file->size() != kReplayFileSize) {
    std::cerr << "vx-replay: " << shownName << " is not a replay: " << file->size()
              << " bytes, a replay has " << kReplayFileSize << "\n";
    return 2;
  }

  // The game data lies beside the program, whatever the caller's folder.
  if (pictureFrame != 0) {
    const std::string error = writeReplayPicture(*file, platform::programFolder(), pictureFrame,
                                                 pictureOut);
    if (error.empty()) return 0;
    std::cerr << "vx-replay: " << error << "\n";
    return 2;
  }
  std::string error;
  auto check = checkReplayInFolder(*file, platform::programFolder(), trace ? &std::cout : nullptr, error);
  if (!check) {
    std::cerr << "vx-replay: " << error << "\n";
    return 2;
  }
  std::cout << formatReplayCheck(*check, json);
  return check->match ? 0 : 1;
}
