// The HTML of the online ranking.
#pragma once
#include <string>
#include <vector>

#include "server/store.h"

// Text for HTML: markup characters escaped, bytes that are not valid UTF-8
// shown as U+FFFD.
std::string htmlText(const std::string& bytes);

// The ranking page; the row whose name equals markedName (if any) is marked.
std::string rankingPage(const std::vector<RankingRow>& rows, const std::string* markedName);
