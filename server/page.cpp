#include "server/page.h"

#include <cstdio>

#include "game/records/ranking_rules.h"

std::string htmlText(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    size_t len = utf8SequenceLength(bytes, i);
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
        // What a name may not hold is never shown as itself either.
        if (!nameCharacterShown(std::string_view(bytes).substr(i, len))) out += "\xEF\xBF\xBD";
        else out.append(bytes, i, len);
    }
    i += len;
  }
  return out;
}

std::string queryValue(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

namespace {

// The address of another page of the same list, ready for an attribute.
std::string listLink(const PageView& view, int64_t pageIndex, bool provenOnly) {
  std::string query;
  auto add = [&](const std::string& key, const std::string& value) {
    query += (query.empty() ? "?" : "&") + key + "=" + value;
  };
  if (pageIndex > 0) add("page", std::to_string(pageIndex + 1));
  if (!view.search.empty()) add("search", queryValue(view.search));
  if (provenOnly) add("proven", "1");
  return htmlText("vx_ranking.cgi" + query);
}

}  // namespace

std::string rankingPage(const PageView& view) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<title>Tomvela online ranking</title><style>"
      "body{background:#000;color:#fff;font-family:monospace;text-align:center}"
      "a{color:#7fbfff}form{margin:.6em}"
      "table{border-collapse:collapse;margin:1em auto}td,th{padding:2px 12px;text-align:right}"
      "td.name{text-align:left}tr.mark{background:#204060;color:#ffff7f}"
      "p.notice{color:#ffff7f}"
      "</style></head><body><h1>- HIGH SCORE RANKING -</h1>\n";
  html += "<form method=\"get\" action=\"vx_ranking.cgi\">name <input name=\"search\" maxlength=\"199\" value=\"" +
          htmlText(view.search) + "\"> <label><input type=\"checkbox\" name=\"proven\" value=\"1\"" +
          (view.provenOnly ? " checked" : "") + "> proven only</label> <button>search</button></form>\n";
  html += "<p>" + std::string(view.provenOnly ? "<a href=\"" + listLink(view, 0, false) + "\">all entries</a>"
                                              : "<a href=\"" + listLink(view, 0, true) + "\">proven entries only</a>") +
          "</p>\n";
  if (!view.notice.empty()) html += "<p class=\"notice\">" + htmlText(view.notice) + "</p>\n";
  html += "<table><tr><th>RANK</th><th>NAME</th><th>SCORE</th><th>CHAIN</th><th>A.C</th><th>DATE</th>"
          "<th>PROOF</th></tr>\n";
  for (const RankingRow& row : view.rows) {
    char score[32];
    std::snprintf(score, sizeof score, "%02u%09u", row.entry.scoreHigh, row.entry.scoreLow);
    bool mark = !view.markedName.empty() && view.markedName == row.name;
    html += mark ? "<tr class=\"mark\" id=\"you\">" : "<tr>";
    html += "<td>" + std::to_string(row.rank) + "</td><td class=\"name\">" + htmlText(row.name) +
            "</td><td>" + score + "</td><td>" + std::to_string(row.entry.chain) + "</td><td>" +
            std::to_string(row.entry.bestFeverChain) + "</td><td>" + htmlText(row.date) + "</td><td>";
    if (row.proven)
      html += "<a class=\"proven\" title=\"proven by its replay\" href=\"" +
              htmlText("vx_ranking.cgi?replay=" + queryValue(row.name)) + "\">&#x2714; replay</a>";
    html += "</td></tr>\n";
  }
  html += "</table>\n<p>";
  if (view.pageIndex > 0)
    html += "<a rel=\"prev\" href=\"" + listLink(view, view.pageIndex - 1, view.provenOnly) + "\">&lt; previous</a> ";
  html += "page " + std::to_string(view.pageIndex + 1);
  if (view.hasNext)
    html += " <a rel=\"next\" href=\"" + listLink(view, view.pageIndex + 1, view.provenOnly) + "\">next &gt;</a>";
  html += "</p>\n";
  html +=
      "<form method=\"post\" action=\"vx_ranking.cgi\" enctype=\"multipart/form-data\">"
      "prove an entry: name <input name=\"name\" maxlength=\"199\"> replay "
      "<input type=\"file\" name=\"replay\" accept=\".rpy\"> (replay/vx_01.rpy) "
      "<button>upload</button></form>\n";
  html += "</body></html>\n";
  return html;
}
