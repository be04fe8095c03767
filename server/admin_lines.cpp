/*
 * Writes ranking rows as tab-separated lines and reads them back. LineReader cuts a file into
 * lines, and parseEntryLine checks each field in turn, returning the first problem as text.
 */
#include "server/admin_lines.h"

#include <charconv>
#include <cinttypes>

std::string entryLine(const RankingRow& row) {
  char numbers[80];
  // At most 20 characters for the score, 11 for each int and four tabs: 46 and the null fit.
  std::snprintf(numbers, sizeof numbers, "\t%" PRId64 "\t%d\t%d\t", scoreKey(row.entry), row.entry.chain,
                row.entry.bestFeverChain);
  // The store keeps the tool's date, " yy/mm/dd".
  const std::string date = row.date.starts_with(' ') ? row.date.substr(1) : row.date;
  return row.name + numbers + date + "\n";
}

namespace {

bool decimal(const std::string& text, size_t maxDigits, int64_t& value) {
  if (text.empty() || text.size() > maxDigits) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool dateText(const std::string& d) {
  if (d.size() != 8 || d[2] != '/' || d[5] != '/') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (d[i] < '0' || d[i] > '9') return false;
  const int month = (d[3] - '0') * 10 + (d[4] - '0');
  const int day = (d[6] - '0') * 10 + (d[7] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

std::string parseEntryLine(const std::string& line, Submission& entry) {
  std::string fields[5];
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    const size_t tab = line.find('\t', at);
    // A tab must follow each of the first four fields and none the fifth, so both missing and
    // extra fields are refused.
    if ((tab == std::string::npos) != (i == 4)) return "a line has five fields separated by tabs";
    fields[i] = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
    at = tab + 1;
  }
  if (std::string problem = nameProblem(fields[0]); !problem.empty()) return problem;
  int64_t score = 0, chain = 0, ac = 0;
  if (!decimal(fields[1], 11, score)) return "the score is not a number of up to 11 digits";
  // Dividing drops the low nine digits: 12345678901 gives 12 to compare with the limit.
  if (score / 1000000000 > kMaxScoreHigh) return "the score is too high";
  if (!decimal(fields[2], 10, chain) || chain > INT32_MAX) return "the chain is not a number of 0 or more";
  if (!decimal(fields[3], 10, ac) || ac > INT32_MAX) return "the A.C is not a number of 0 or more";
  if (!dateText(fields[4])) return "the date is not yy/mm/dd";
  // Entry is touched only once every field has passed.
  entry.name = fields[0];
  entry.entry = entryOf(score, chain, ac);
  // Puts back the leading space that entryLine takes off.
  entry.date = " " + fields[4];
  return "";
}

bool LineReader::next(std::string& line, std::string& problem) {
  line.clear();
  problem.clear();
  int c;
  bool any = false;
  while ((c = std::getc(in_)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\0') problem = "a NUL byte in the line";
    // Tested before the byte is added, so exactly 1024 bytes pass, a "\r" included. The rest of a
    // longer line stays unread.
    if (line.size() >= kMaxEntryLineBytes) {
      problem = "a line longer than " + std::to_string(kMaxEntryLineBytes) + " bytes";
      return true;
    }
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // True for a blank line and for a last line without a line end; false only when no byte was
  // read.
  return any;
}
