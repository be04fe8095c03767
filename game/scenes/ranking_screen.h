// The dimmed ten-row high-score table shared by title and result.
#pragma once

void drawRankingTable(int highlightRow);
