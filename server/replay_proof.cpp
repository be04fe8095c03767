/*
 * Runs a replay in a child process and turns the one line of text that comes back into a verdict.
 * The line is either "error" with a message or "check" with six numbers, so the format written in
 * the child and the one scanned in the parent have to change together. Every early return leaves
 * verified false and puts the cause in reason.
 */
#include "server/replay_proof.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "game/gameplay/play_field.h"
#include "game/records/replay_checker.h"
#include "platform/isolated_call.h"

ReplayVerdict verifyReplay(const std::vector<uint8_t>& file, const std::string& gameFolder,
                           int timeLimitSeconds) {
  ReplayVerdict verdict;
  if (file.size() != kReplayFileSize) {
    verdict.reason = "a replay file has exactly " + std::to_string(kReplayFileSize) + " bytes, this one " +
                     std::to_string(file.size());
    return verdict;
  }
  // The checker runs the game's single instances; a child of its own keeps
  // them, its folder and its memory out of the resident server.
  auto outcome = platform::runIsolated(
      [&] {
        std::string error;
        auto check = checkReplayInFolder(file, gameFolder, nullptr, error);
        if (!check) return "error " + error;
        char line[160];
        std::snprintf(line, sizeof line, "check %d %u %u %d %d %u", check->match ? 1 : 0,
                      check->scoreHigh, check->scoreLow, check->chain, check->bestFeverChain,
                      check->recordedScoreLow);
        return std::string(line);
      },
      timeLimitSeconds * 1000, 4096);
  // Looked at before finished, so a run over the limit gets its own reason instead of the general
  // one.
  if (outcome.timedOut) {
    verdict.reason = "the replay check took longer than " + std::to_string(timeLimitSeconds) + " s";
    return verdict;
  }
  if (!outcome.finished) {
    verdict.reason = "the replay checker failed";
    return verdict;
  }
  if (outcome.output.starts_with("error ")) {
    verdict.reason = "the replay checker could not start: " + outcome.output.substr(6);
    return verdict;
  }
  int match = 0;
  unsigned high = 0, low = 0, recorded = 0;
  int chain = 0, ac = 0;
  // A line that yields fewer than six numbers counts as no result.
  if (std::sscanf(outcome.output.c_str(), "check %d %u %u %d %d %u", &match, &high, &low, &chain, &ac,
                  &recorded) != 6) {
    verdict.reason = "the replay checker gave no result";
    return verdict;
  }
  // The low part is the first field of RankingEntry. Filled before match is tested, so the played
  // score is there after a mismatch too.
  verdict.played = {low, high, chain, ac};
  if (!match) {
    verdict.reason = "the replay records the score " + std::to_string(recorded) + " but its play scores " +
                     std::to_string(low);
    return verdict;
  }
  verdict.verified = true;
  return verdict;
}
