// The HTML of the online ranking: one page of rows with paging, the name
// search, the proven-only list, the replay upload form, and for each proven
// row its replay to download and to watch. Plain HTML and CSS, no script;
// its pictures (vx_title.png, vx_icon.png, drawn by vx-page-art) and the
// replay viewer (watch.html) are static files beside the ranking program.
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

// The file name a proven entry's replay is saved under, NAME-SCORE.rpy with
// the score as the page shows it: a name's characters that a file name may
// not hold (path separators, controls, what Windows refuses) become "_", so
// a download never lands outside the folder chosen or overwrites the
// game's own replay/vx_01.rpy.
std::string replayFileName(const std::string& name, const RankingEntry& entry);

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
