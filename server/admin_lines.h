// The lines of a ranking file, as vx-ranking-admin imports and exports them:
// NAME<TAB>SCORE<TAB>CHAIN<TAB>AC<TAB>DATE, UTF-8, one entry a line; SCORE
// the decimal score (up to 11 digits), DATE as yy/mm/dd.
#pragma once
#include <cstdio>
#include <string>

#include "server/store.h"

// The line of a row, with its line end.
std::string entryLine(const RankingRow& row);

// Why the line is not an entry (its line end taken off), or empty with
// entry filled. The name follows the ranking's name rules.
std::string parseEntryLine(const std::string& line, Submission& entry);

// Lines of a file of any length, each at most kMaxEntryLineBytes long.
constexpr size_t kMaxEntryLineBytes = 1024;

class LineReader {
 public:
  explicit LineReader(FILE* in) : in_(in) {}
  // The next line without its "\n" (or "\r\n"); false at the end of the
  // file, or with problem set for a line too long or holding a NUL byte.
  bool next(std::string& line, std::string& problem);

 private:
  FILE* in_;
};
