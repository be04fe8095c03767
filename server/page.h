// The HTML of the online ranking: one page of rows with paging, the name
// search, the proven-only list and the replay upload form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "server/store.h"

// Rows on one page.
constexpr int kRowsPerPage = 100;

// Text for HTML: markup characters escaped; bytes that are not valid UTF-8,
// and the characters a name may not hold (controls, bidirectional
// formatting, byte-order marks), shown as U+FFFD.
std::string htmlText(const std::string& bytes);

// A query value: every byte but letters, digits and "-._~" percent-encoded.
std::string queryValue(const std::string& bytes);

struct PageView {
  std::vector<RankingRow> rows;
  int64_t pageIndex = 0;  // 0 for the first page
  bool hasNext = false;
  std::string search;
  bool provenOnly = false;
  std::string markedName;  // the submitter's row, when not empty
  std::string notice;      // one line above the table, when not empty
  int64_t markedRank = 0;   // the marked row's rank in the whole ranking, 0 when none
  int64_t rankingSize = 0;  // rows of the whole ranking
  int64_t matchCount = -1;  // rows of this list (all, the search's hits, the proven ones); -1 unknown
};

std::string rankingPage(const PageView& view);
