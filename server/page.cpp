/*
 * Turns a PageView into the complete HTML of one ranking page, and holds the escaping helpers that
 * every piece of text passes through on the way. rankingPage runs from top to bottom: it asks
 * small builders for the title, the submitter's line, the list line, the rows and the paging bar,
 * and joins their strings. The builders return finished HTML, with names and searches already
 * escaped, so their results are inserted as they are; escaping them again would show the entities
 * as text. Nothing is kept between calls. Page indexes count from 0 inside and from 1 in addresses
 * and on the page.
 */
#include "server/page.h"

#include <cstdio>

#include "game/records/ranking_rules.h"

std::string htmlText(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    // A length of 0 marks a byte that starts no valid character. The scan then moves on by that
    // single byte, so it always advances and picks up again at the next good character.
    size_t len = utf8SequenceLength(bytes, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // One byte is enough to choose the case: in a longer UTF-8 sequence the first byte is 0x80 or
    // above and can't equal any of these ASCII characters.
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
      // The high half of the byte, then the low half: a slash, 0x2F, becomes %2F and a space %20.
      // The loop variable must be unsigned, or bytes from 0x80 up could shift to a negative index.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

namespace {

// The score as the game and the page show it: eleven digits.
std::string scoreText(const RankingEntry& entry) {
  char score[32];
  // The low part is padded to nine digits so that the two parts read as one number: high 3 and low
  // 42 give 03000000042. The widths are minimums, so eleven digits hold only while the low part
  // stays below 1000000000.
  std::snprintf(score, sizeof score, "%02u%09u", entry.scoreHigh, entry.scoreLow);
  return score;
}

}  // namespace

// For the name "a/b" with score parts 1 and 5 the result is a_b-01000000005.rpy.
std::string replayFileName(const std::string& name, const RankingEntry& entry) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    size_t len = utf8SequenceLength(name, i);
    if (len == 0) {
      out += '_';
      ++i;
      continue;
    }
    const std::string_view character = std::string_view(name).substr(i, len);
    const char c = name[i];
    // The list of refused characters is ASCII, so it is tested only on characters of one byte;
    // longer ones are left to nameCharacterShown below.
    const bool refused = len == 1 && (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' ||
                                      c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                                      c == '>' || c == '|');
    // A leading dot would hide the file on Linux.
    if (refused || !nameCharacterShown(character) || (out.empty() && c == '.')) out += '_';
    else out += character;
    i += len;
  }
  // Each pass of the loop appends something, so this is reached only for an empty name.
  if (out.empty()) out = "_";
  return out + "-" + scoreText(entry) + ".rpy";
}

namespace {

// The game's colours, for the page's style sheet: the play field's black
// with its first stages' grid lines, the title word's gradient and outline,
// and the studio strip's blue glow and cyan ring.
constexpr const char* kStyle =
    ":root{--field:#000;--grid-v:#002040;--grid-h:#004020;--gold:#ffed40;--orange:#ff8c1a;"
    "--red:#eb1f4d;--ink:#140f38;--glow:#1a8cff;--cyan:#59e6ff}"
    "*{box-sizing:border-box}"
    "body{margin:0;color:#fff;font:15px/1.4 \"DejaVu Sans Mono\",monospace;text-align:center;"
    "overflow-wrap:anywhere;background-color:var(--field);"
    "background-image:linear-gradient(90deg,var(--grid-v) 2px,transparent 2px),"
    "linear-gradient(var(--grid-h) 2px,transparent 2px);background-size:64px 64px}"
    "header{background:#fff;border-bottom:2px solid var(--orange);box-shadow:0 1px 0 #fff,0 2px 0 var(--red)}"
    "h1{margin:0;line-height:0}h1 img{max-width:100%;height:auto}"
    "h2{margin:.7em 0 .3em;font-size:1.3em;letter-spacing:.08em;text-shadow:0 0 6px var(--glow),0 0 2px var(--glow)}"
    "main{padding:0 8px 1.5em}"
    "a{color:var(--cyan)}form{margin:.6em 0}input,button{font:inherit;max-width:100%}"
    "input[name=search]{width:16em}label{white-space:nowrap}"
    "p{margin:.5em auto;max-width:46em}"
    "p.notice{color:var(--gold)}"
    "p.you{display:inline-block;padding:.3em .8em;background:var(--ink);color:var(--gold);"
    "border:2px solid var(--orange)}p.you b{font-size:1.2em}"
    "p.list .clear{margin-left:.6em}"
    "table{border-collapse:separate;border-spacing:0;margin:.6em auto;max-width:64em;background:rgba(0,0,0,.8)}"
    "td,th{padding:3px 10px;text-align:right;border-bottom:1px solid var(--grid-v);white-space:nowrap}"
    "th{color:var(--orange);border-bottom:2px solid var(--orange)}"
    "td.name,th.name{text-align:left}td.name{min-width:6em;white-space:normal}"
    "td:last-child,th:last-child{text-align:center}td:last-child a{display:inline-block;white-space:nowrap;margin:0 .2em;text-decoration:none}"
    "a.proven{color:var(--gold)}a.watch{color:var(--cyan)}"
    "tr.empty td{text-align:center;color:#c0c0c0}"
    // The submitter's row stays on the screen: it sticks to the top or the
    // bottom edge while its place in the list is out of view.
    "tr.mark{position:sticky;top:0;bottom:0}"
    "tr.mark td{background:var(--ink);color:var(--gold);border-top:2px solid var(--red);"
    "border-bottom:2px solid var(--red)}"
    "nav.pages{margin:.8em 0}nav.pages a,nav.pages span{display:inline-block;margin:.15em;padding:.25em .6em;"
    "border:1px solid var(--grid-v);background:#000}nav.pages span.off{color:#606060}"
    "nav.pages span.at{color:var(--gold);border-color:var(--orange)}"
    "p.about{color:#c0c0c0}code{color:var(--gold)}"
    // Phones: the date goes first, then the chains, so rank, name, score and
    // the replay's links fit 360 pixels.
    "@media (max-width:640px){body{font-size:14px}td,th{padding:3px 5px}"
    "td:nth-child(6),th:nth-child(6){display:none}td:last-child{white-space:normal}}"
    "@media (max-width:480px){td:nth-child(4),th:nth-child(4),td:nth-child(5),th:nth-child(5)"
    "{display:none}td.name{min-width:4em}input[name=search]{width:11em}}";

// What tells one list page from another. The defaults stand for the first page of the whole
// ranking.
struct ListAddress {
  int64_t pageIndex = 0;
  std::string search;
  bool provenOnly = false;
};

// The address of a page of a list, ready for an attribute.
std::string listLink(const ListAddress& list) {
  // Fields at their defaults are left out, so the first page of the whole ranking is the bare
  // program name. Index 2 with the search "a b" and the proven filter gives
  // ?page=3&search=a%20b&proven=1.
  std::string query;
  auto add = [&](const std::string& key, const std::string& value) {
    query += (query.empty() ? "?" : "&") + key + "=" + value;
  };
  if (list.pageIndex > 0) add("page", std::to_string(list.pageIndex + 1));
  if (!list.search.empty()) add("search", queryValue(list.search));
  if (list.provenOnly) add("proven", "1");
  // Two layers in a fixed order: the search was percent-encoded for the address, and now the whole
  // address is escaped for the attribute, which turns each joining ampersand into an entity.
  return htmlText("vx_ranking.cgi" + query);
}

// Keeps the view's search but takes the page and the filter from the caller, so it serves both the
// paging bar and the switch between all and proven entries.
std::string listLink(const PageView& view, int64_t pageIndex, bool provenOnly) {
  return listLink({pageIndex, view.search, provenOnly});
}

std::string counted(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The page's title: what list, which page.
std::string pageTitle(const PageView& view) {
  std::string title = "Tomvela online ranking";
  if (view.provenOnly) title += ", proven entries";
  if (!view.search.empty())
    title += std::string(searchFindsPrefixes(view.search) ? ", names starting with" : ", names holding") +
             " \xE2\x80\x9C" + htmlText(view.search) + "\xE2\x80\x9D";
  if (view.pageIndex > 0) title += ", page " + std::to_string(view.pageIndex + 1);
  return title;
}

// The line under the search: how many rows the list holds, and the way back.
std::string listLine(const PageView& view) {
  std::string line;
  // A negative count means unknown; the wording below then names the list without giving a number.
  const bool known = view.matchCount >= 0;
  if (!view.search.empty()) {
    const std::string quoted = "\xE2\x80\x9C" + htmlText(view.search) + "\xE2\x80\x9D";
    // The pieces join into phrases such as "3 proven names start with", "1 name holds" or "no
    // proven name holds", each followed by the quoted search.
    const std::string kind = view.provenOnly ? "proven " : "";
    // A short search finds the names that start with it, and says so.
    const bool prefix = searchFindsPrefixes(view.search);
    const char* one = prefix ? "name starts with " : "name holds ";
    const char* many = prefix ? "names start with " : "names hold ";
    if (!known)
      line += (view.provenOnly ? "proven entries" : "names") + std::string(prefix ? " starting with " : " holding ") +
              quoted;
    else if (view.matchCount == 0) line += "no " + kind + one + quoted;
    else line += std::to_string(view.matchCount) + " " + kind + (view.matchCount == 1 ? one : many) + quoted;
    line += " <a class=\"clear\" href=\"" + listLink({0, "", view.provenOnly}) + "\">clear the search</a>";
  } else if (known) {
    // The words "in the ranking" belong to the second branch only: 5 rows read as "5 proven
    // entries" or as "5 entries in the ranking".
    line += view.provenOnly ? counted(view.matchCount, "proven entry", "proven entries")
                            : counted(view.matchCount, "entry", "entries") + " in the ranking";
  }
  // With no search and an unknown count there is nothing to separate, and the link stands alone.
  if (!line.empty()) line += " &middot; ";
  // The switch goes to the first page, since a page index in one list says nothing about the
  // other.
  line += view.provenOnly ? "<a href=\"" + listLink(view, 0, false) + "\">all entries</a>"
                          : "<a href=\"" + listLink(view, 0, true) + "\">proven entries only</a>";
  return "<p class=\"list\">" + line + "</p>\n";
}

// "rank N of M" for the submitter, with the way to their row and its page.
std::string youLine(const PageView& view) {
  if (view.markedName.empty()) return "";
  int64_t rank = view.markedRank;
  bool onThisPage = false;
  for (const RankingRow& row : view.rows)
    if (row.name == view.markedName) {
      onThisPage = true;
      // The view's own rank comes first; the row's rank fills in only when the view has none. If
      // neither is positive, no line is shown.
      if (rank <= 0) rank = row.rank;
    }
  if (rank <= 0) return "";
  const bool wholeList = view.search.empty() && !view.provenOnly;
  // The count of this list equals the size of the ranking only without a search or filter.
  // Otherwise an unset size stays -1, and the "of M" part is dropped below.
  const int64_t size = view.rankingSize > 0 ? view.rankingSize : wholeList ? view.matchCount : -1;
  // Ranks count from 1, so rank 100 falls on index 0 and rank 101 on index 1.
  const int64_t pageIndex = (rank - 1) / kRowsPerPage;
  std::string line = "<p class=\"you\">your entry: rank <b>" + std::to_string(rank) + "</b>";
  // A size smaller than the rank is left out, so the line never reads "rank 12 of 10".
  if (size >= rank) line += " of " + std::to_string(size);
  if (onThisPage) line += " &middot; <a href=\"#you\">to your row</a>";
  // Built without the search and the filter, because the rank is a place in the whole ranking.
  line += " &middot; <a class=\"yourpage\" href=\"" + listLink({pageIndex, "", false}) + "\">page " +
          std::to_string(pageIndex + 1) + " of the ranking</a></p>\n";
  return line;
}

// The id is the target of the link youLine makes, so at most one row of a page may be marked. The
// cells must keep the order of the header in rankingPage.
std::string rowHtml(const RankingRow& row, bool mark) {
  std::string html = mark ? "<tr class=\"mark\" id=\"you\">" : "<tr>";
  html += "<td>" + std::to_string(row.rank) + "</td><td class=\"name\">" + htmlText(row.name) + "</td><td>" +
          scoreText(row.entry) + "</td><td>" + std::to_string(row.entry.chain) + "</td><td>" +
          std::to_string(row.entry.bestFeverChain) + "</td><td>" + htmlText(row.date) + "</td><td>";
  if (row.proven) {
    // The viewer beside the page takes the replay's address relative to
    // itself, as one query value.
    const std::string replay = "vx_ranking.cgi?replay=" + queryValue(row.name);
    // The name is encoded once for the download and a second time inside the viewer's address: "a
    // b" is a%20b in the first and a%2520b in the second. The viewer's one decoding then yields an
    // address that still works.
    html += "<a class=\"proven\" title=\"proven: download its replay\" href=\"" + htmlText(replay) +
            "\" download=\"" + htmlText(replayFileName(row.name, row.entry)) + "\">&#x2714; .rpy</a>" +
            "<a class=\"watch\" title=\"watch the play of " + htmlText(row.name) + "\" href=\"" +
            htmlText("watch.html?replay=" + queryValue(replay)) + "\">&#x25B6; watch</a>";
  }
  return html + "</td></tr>\n";
}

// first, previous, "page N of M", next, last; a step that leads nowhere is
// shown greyed so the bar keeps its place.
std::string pagingBar(const PageView& view) {
  const bool known = view.matchCount >= 0;
  // 200 rows end at index 1 and 201 at index 2. An empty list gives 0, so the bar reads "page 1 of
  // 1".
  const int64_t lastIndex = known && view.matchCount > 0 ? (view.matchCount - 1) / kRowsPerPage : 0;
  // The rel argument is a ready attribute with its trailing space, either a class or a rel, placed
  // straight before href.
  auto step = [&](bool on, int64_t to, const char* rel, const char* label) {
    if (!on) return std::string("<span class=\"off\">") + label + "</span> ";
    return std::string("<a ") + rel + "href=\"" + listLink(view, to, view.provenOnly) + "\">" + label + "</a> ";
  };
  std::string bar = "<nav class=\"pages\">";
  bar += step(view.pageIndex > 0, 0, "class=\"first\" ", "&laquo; first");
  bar += step(view.pageIndex > 0, view.pageIndex - 1, "rel=\"prev\" ", "&lsaquo; previous");
  bar += "<span class=\"at\">page " + std::to_string(view.pageIndex + 1);
  if (known) bar += " of " + std::to_string(lastIndex + 1);
  bar += "</span> ";
  // Relies on hasNext rather than the count, so paging forward works while the count is unknown.
  bar += step(view.hasNext, view.pageIndex + 1, "rel=\"next\" ", "next &rsaquo;");
  // Compares for difference, not for less, so a page beyond the end still offers a way back to the
  // last one. With an unknown count the step is left out altogether.
  if (known) bar += step(view.pageIndex != lastIndex, lastIndex, "class=\"last\" ", "last &raquo;");
  return bar + "</nav>\n";
}

}  // namespace

std::string rankingPage(const PageView& view) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      "<title>" + pageTitle(view) + "</title><link rel=\"icon\" href=\"vx_icon.png\"><style>" + kStyle +
      "</style></head><body>\n<header><h1><img src=\"vx_title.png\" width=\"640\" height=\"128\" "
      "alt=\"Tomvela\"></h1></header>\n<main>\n<h2>- HIGH SCORE RANKING -</h2>\n";
  if (!view.notice.empty()) html += "<p class=\"notice\">" + htmlText(view.notice) + "</p>\n";
  html += youLine(view);
  // The form sends no page field, so a new search starts at the first page. An unticked box sends
  // nothing, which matches how listLink leaves out the filter.
  html += "<form method=\"get\" action=\"vx_ranking.cgi\">name <input name=\"search\" maxlength=\"199\" value=\"" +
          htmlText(view.search) + "\"> <label><input type=\"checkbox\" name=\"proven\" value=\"1\"" +
          (view.provenOnly ? " checked" : "") + "> proven only</label> <button>search</button></form>\n";
  html += listLine(view);
  // The style sheet hides columns on narrow screens by their position, and the empty row spans
  // seven. Adding or moving a column means changing kStyle, rowHtml and that colspan together.
  html += "<table><tr><th>RANK</th><th class=\"name\">NAME</th><th>SCORE</th><th>CHAIN</th><th>A.C</th>"
          "<th>DATE</th><th>PROOF</th></tr>\n";
  // An empty marked name means no submitter, so it must not match any row.
  for (const RankingRow& row : view.rows)
    html += rowHtml(row, !view.markedName.empty() && view.markedName == row.name);
  if (view.rows.empty())
    html += std::string("<tr class=\"empty\"><td colspan=\"7\">") +
            (view.pageIndex > 0 ? "no entries on this page" : "no entries") + "</td></tr>\n";
  html += "</table>\n" + pagingBar(view);
  html +=
      "<p class=\"about\">&#x2714; <b>proven</b>: the server has played the entry's replay again by the game's "
      "own rules, and it scored exactly the entry's score, chain and A.C. The game keeps the play of your best "
      "entry in <code>replay/vx_01.rpy</code> in its folder: upload that file with your name to prove it.</p>\n"
      "<form method=\"post\" action=\"vx_ranking.cgi\" enctype=\"multipart/form-data\">"
      "prove an entry: name <input name=\"name\" maxlength=\"199\"";
  // After a submission the entry to prove is most likely the submitter's.
  if (!view.markedName.empty()) html += " value=\"" + htmlText(view.markedName) + "\"";
  // Closes the name input that was left open above so that its value could be added.
  html +=
      "> replay <input type=\"file\" name=\"replay\" accept=\".rpy\"> "
      "<button>upload</button></form>\n";
  html += "</main></body></html>\n";
  return html;
}
