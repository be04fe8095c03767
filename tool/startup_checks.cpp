/*
 * Sorts the ranking file into one RankingCheck value and turns a failed value into box text. The
 * first test that fails decides the answer.
 */
#include "tool/startup_checks.h"

#include "platform/files.h"
#include "tool/tool_texts.h"

RankingCheck checkRankingFile(RankingTable& table) {
  platform::ReadFailure failure = platform::ReadFailure::None;
  auto bytes = platform::readFileStart(kRankingFileName, kRankingFileSize, &failure);
  if (!bytes) return failure == platform::ReadFailure::Missing ? RankingCheck::NoRanking : RankingCheck::NoFile;
  if (bytes->empty()) return RankingCheck::NoRanking;
  // A file shorter than kRankingFileSize is not refused for its length; the checksum test decides.
  table.readBytes(bytes->data(), bytes->size());
  if (table.computeChecksum() != table.checksum) return RankingCheck::ChecksumMismatch;
  // Only the low word counts here, whatever the high word holds.
  if (table.scoreLow[0] <= 10000u) return RankingCheck::ScoreTooLow;
  // A low word of 10000 has already been refused; 10001 is the lowest that gets here.
  return RankingCheck::Passed;
}

const char* rankingCheckMessage(RankingCheck check) {
  switch (check) {
    case RankingCheck::NoFile: return kNoFileText;
    case RankingCheck::ChecksumMismatch: return kChecksumText;
    case RankingCheck::ScoreTooLow: return kScoreTooLowText;
    case RankingCheck::NoRanking:
    case RankingCheck::Passed: break;
  }
  return "";
}
