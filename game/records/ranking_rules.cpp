/*
 * Reads the ranking settings, writes a score entry as a query string, and turns such a query back
 * into an entry. Both directions share highCheckValue and entryCheckValue, so sender and receiver
 * must hold the same P, Q, R, S and T. scoreHigh is not sent as a number of its own:
 * parseSubmissionQuery finds it again from v6, and only then can it test v3, which depends on it.
 * Failures come back in the result objects, not as exceptions.
 */
#include "game/records/ranking_rules.h"

#include <charconv>
#include <map>

#include "game/records/url_encoding.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

constexpr const char* kSection = "RANKING";
constexpr size_t kValueBuffer = 256;

// Signed 32-bit wrap-around, done in unsigned arithmetic where it is defined.
int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Keeps the low 32 bits: 65536 times 32768 gives -2147483648. Both sides of a submission rely on
// getting the same bits.
int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Division by 0 is undefined, and so is the lowest int32_t by -1; both give 0 here, which for -1
// is also the true remainder. Otherwise the sign follows a, so -7 and 3 give -1.
int32_t remainder(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

// A settings number: decimal, optional minus, nothing else.
std::optional<int32_t> settingsNumber(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // A missing key arrives as the empty default and is refused here. from_chars reports a value
  // beyond 32 bits as an error, and stop short of end means trailing characters.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A query number as the tool writes it: no leading zeros, no "-0", no plus.
std::optional<int32_t> queryNumber(std::string_view text) {
  // The longest 32-bit number, -2147483648, has 11 characters.
  if (text.empty() || text.size() > 11) return std::nullopt;
  if (text.size() > 1 && (text[0] == '0' || (text[0] == '-' && text[1] == '0'))) return std::nullopt;
  if (text == "-") return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The size test comes first so that the fixed positions exist. The month is at 4 and 5 and the day
// at 7 and 8, so " 05/13/01" fails on month 13. Any two digits may stand before the first slash,
// and the day is not matched to the month's length.
bool isDateText(const std::string& d) {
  if (d.size() != 9 || d[0] != ' ' || d[3] != '/' || d[6] != '/') return false;
  for (int i : {1, 2, 4, 5, 7, 8})
    if (d[i] < '0' || d[i] > '9') return false;
  int month = (d[4] - '0') * 10 + (d[5] - '0');
  int day = (d[7] - '0') * 10 + (d[8] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Stops at the first bad key, in the order HOST, P, Q, R, S, T, and names it in result.key.
RankingSettingsResult parseRankingSettings(const std::vector<uint8_t>& ini) {
  RankingSettingsResult result;
  RankingSettings settings;
  settings.host = platform::readIniStringFrom(ini, kSection, "HOST", "", kValueBuffer);
  if (settings.host.empty()) {
    result.key = "HOST";
    return result;
  }
  struct Number {
    const char* key;
    int32_t* value;
  };
  const Number numbers[] = {{"P", &settings.p}, {"Q", &settings.q}, {"R", &settings.r},
                            {"S", &settings.s}, {"T", &settings.t}};
  for (const Number& number : numbers) {
    auto value = settingsNumber(platform::readIniStringFrom(ini, kSection, number.key, "", kValueBuffer));
    // S is the divisor in entryCheckValue, so it alone must be positive. It is recognised by the
    // address of its field.
    if (!value || (number.value == &settings.s && *value <= 0)) {
      result.key = number.key;
      return result;
    }
    *number.value = *value;
  }
  // Copied only once every key has been read, so a failed parse hands out no half-filled settings.
  result.settings = settings;
  return result;
}

RankingSettingsResult readRankingSettings(const std::string& path) {
  auto bytes = platform::readRegularFile(path, kMaxRankingSettingsBytes);
  if (!bytes) {
    RankingSettingsResult result;
    result.missingFile = true;
    return result;
  }
  return parseRankingSettings(*bytes);
}

std::string rankingPageAddress(const RankingSettings& settings) {
  return "http://" + settings.host + "/ranking/vx_ranking.cgi";
}

// With P = 3 and Q = 5, a scoreHigh of 2 gives 11.
int32_t highCheckValue(uint32_t scoreHigh, const RankingSettings& settings) {
  return wrapAdd(wrapMul(static_cast<int32_t>(scoreHigh), settings.p), settings.q);
}

// The order of steps is part of the format. With scoreLow 1000, chain 300, scoreHigh 2,
// bestFeverChain 10, R = 7, S = 1000 and T = 5: 1000 % 300 + 2 = 102, times 17 is 1734, % 1000 is
// 734, plus 5 is 739. A chain of 0 makes the first remainder 0.
int32_t entryCheckValue(const RankingEntry& e, const RankingSettings& settings) {
  int32_t value = wrapAdd(remainder(static_cast<int32_t>(e.scoreLow), e.chain),
                          static_cast<int32_t>(e.scoreHigh));
  value = wrapMul(value, wrapAdd(e.bestFeverChain, settings.r));
  return wrapAdd(remainder(value, settings.s), settings.t);
}

std::string submissionQuery(const std::string& name, const std::string& date,
                            const RankingEntry& entry, const RankingSettings& settings) {
  std::string query = "v4=";
  appendUrlEncoded(name, query);
  query += "&v6=" + std::to_string(highCheckValue(entry.scoreHigh, settings));
  query += "&v5=";
  appendUrlEncoded(date, query);
  // Every number goes out as a signed 32-bit value.
  query += "&v1=" + std::to_string(static_cast<int32_t>(entry.scoreLow));
  query += "&v2=" + std::to_string(entry.chain);
  query += "&v7=" + std::to_string(entry.bestFeverChain);
  query += "&v3=" + std::to_string(entryCheckValue(entry, settings));
  return query;
}

// Undoes %XX escapes only; a plus sign stays a plus. One bad escape rejects the whole text.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" passes and gives 'A', while "%4" is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

ParsedSubmission parseSubmissionQuery(std::string_view query, const RankingSettings& settings) {
  ParsedSubmission result;
  auto refuse = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  if (query.size() > kMaxQueryLength) return refuse("query too long");
  std::map<std::string, std::string> values;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // A single '&' at the end leaves nothing to read and is accepted, but "&&" yields an empty
    // pair, which is refused for lacking '='.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return refuse("malformed query");
    std::string key(pair.substr(0, eq));
    auto value = percentDecode(pair.substr(eq + 1));
    if (!value) return refuse("malformed escape in " + key);
    // emplace does not overwrite, so a key given twice is detected here.
    if (!values.emplace(key, *value).second) return refuse("repeated key " + key);
  }
  for (const char* key : {"v1", "v2", "v3", "v4", "v5", "v6", "v7"})
    if (!values.count(key)) return refuse(std::string("missing ") + key);
  // All seven keys are present and none repeats, so a different count means a key outside the
  // list.
  if (values.size() != 7) return refuse("unknown key");
  Submission s;
  s.name = values["v4"];
  if (std::string problem = nameProblem(s.name); !problem.empty()) return refuse(problem);
  s.date = values["v5"];
  if (!isDateText(s.date)) return refuse("bad date");
  auto v1 = queryNumber(values["v1"]), v2 = queryNumber(values["v2"]), v3 = queryNumber(values["v3"]),
       v6 = queryNumber(values["v6"]), v7 = queryNumber(values["v7"]);
  if (!v1 || !v2 || !v3 || !v6 || !v7) return refuse("bad number");
  if (*v1 < 0 || *v1 > 999999999 || *v2 < 0 || *v7 < 0) return refuse("value out of range");
  std::optional<uint32_t> high;
  // Tries each possible scoreHigh until one gives v6. With P = 3 and Q = 5, a v6 of 11 stops at 2.
  // The lowest match wins when several values give the same result, as they all would with P = 0.
  for (uint32_t h = 0; h <= kMaxScoreHigh && !high; ++h)
    if (highCheckValue(h, settings) == *v6) high = h;
  if (!high) return refuse("check value v6 does not match");
  s.entry.scoreHigh = *high;
  s.entry.scoreLow = static_cast<uint32_t>(*v1);
  s.entry.chain = *v2;
  s.entry.bestFeverChain = *v7;
  // Needs the scoreHigh found above, so the entry must be filled in first.
  if (entryCheckValue(s.entry, settings) != *v3) return refuse("check value v3 does not match");
  result.submission = s;
  return result;
}
