#include "server/page.h"

#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t validSequence(const std::string& s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

}  // namespace

std::string htmlText(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    size_t len = validSequence(bytes, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    char c = bytes[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out += "\xEF\xBF\xBD";
        else out.append(bytes, i, len);
    }
    i += len;
  }
  return out;
}

std::string rankingPage(const std::vector<RankingRow>& rows, const std::string* markedName) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<title>Tomvela online ranking</title><style>"
      "body{background:#000;color:#fff;font-family:monospace}"
      "table{border-collapse:collapse;margin:1em auto}td,th{padding:2px 12px;text-align:right}"
      "td.name{text-align:left}tr.mark{background:#204060;color:#ffff7f}"
      "</style></head><body><h1 style=\"text-align:center\">- HIGH SCORE RANKING -</h1>\n"
      "<table><tr><th>RANK</th><th>NAME</th><th>SCORE</th><th>CHAIN</th><th>A.C</th><th>DATE</th></tr>\n";
  int rank = 0;
  for (const RankingRow& row : rows) {
    ++rank;
    char score[32];
    std::snprintf(score, sizeof score, "%02u%09u", row.scoreHigh, row.scoreLow);
    bool mark = markedName && *markedName == row.name;
    html += mark ? "<tr class=\"mark\" id=\"you\">" : "<tr>";
    html += "<td>" + std::to_string(rank) + "</td><td class=\"name\">" + htmlText(row.name) +
            "</td><td>" + score + "</td><td>" + std::to_string(row.chain) + "</td><td>" +
            std::to_string(row.bestFeverChain) + "</td><td>" + htmlText(row.date) + "</td></tr>\n";
  }
  html += "</table></body></html>\n";
  return html;
}
