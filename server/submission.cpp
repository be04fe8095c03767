/*
 * Turns the query string of a ranking submission into a checked Submission, or into a short reason
 * for refusing it. parseSubmission splits the query into pairs, decodes the values and checks the
 * set of keys, then the name, date and numbers, and last the two check values, computed with the
 * keys loadRankingKeys read. The high score word has no field of its own: it is recovered from v6,
 * and v3 then ties it to the other numbers. The first check that fails decides the error text.
 */
#include "server/submission.h"

#include <charconv>
#include <map>

#include "platform/ini_file.h"

namespace {

// The check sums run in uint32_t because unsigned overflow wraps, while the same overflow in
// int32_t is undefined behaviour.
uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }
int32_t s32(uint32_t v) { return static_cast<int32_t>(v); }

// Truncating remainder of signed 32-bit values; a zero divisor gives 0 as the
// tool does for an entry without chain.
int32_t rem32(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return 0;  // INT_MIN % -1 would trap
  return a % b;
}

std::optional<int32_t> parseInt32(std::string_view text) {
  // The longest valid text, -2147483648, has 11 characters. Any number that short fits int64_t, so
  // the range test below sees its true value.
  if (text.empty() || text.size() > 11) return std::nullopt;
  // Gives each number a single spelling: 007, -0 and -07 are refused, a lone 0 passes.
  if (text.size() > 1 && (text[0] == '0' || (text[0] == '-' && text[1] == '0'))) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so 12x is caught by end and not by ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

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

std::optional<RankingKeys> loadRankingKeys(const std::string& iniPath) {
  RankingKeys keys;
  int32_t* fields[] = {&keys.p, &keys.q, &keys.r, &keys.s, &keys.t};
  const char* names[] = {"P", "Q", "R", "S", "T"};
  for (int i = 0; i < 5; ++i) {
    std::string text = platform::readIniString(iniPath, "RANKING", names[i], "", 64);
    auto value = parseInt32(text);
    if (!value) return std::nullopt;
    *fields[i] = *value;
  }
  // entryCheckValue takes a remainder by S, so a positive S keeps that step out of rem32's special
  // cases.
  if (keys.s <= 0) return std::nullopt;
  return keys;
}

// With P=7919 and Q=104729, a high word of 2 gives 15838 + 104729 = 120567.
int32_t highCheckValue(uint32_t scoreHigh, const RankingKeys& keys) {
  return s32(scoreHigh * u32(keys.p) + u32(keys.q));
}

// With R=31, S=1000003, T=4099, high 1, low 1000, chain 7 and fever chain 4: 1000 % 7 = 6, plus 1
// is 7; 7 * (4 + 31) = 245; 245 % S + T = 4344.
int32_t entryCheckValue(uint32_t scoreHigh, uint32_t scoreLow, int32_t chain,
                        int32_t bestFeverChain, const RankingKeys& keys) {
  int32_t first = s32(u32(rem32(s32(scoreLow), chain)) + scoreHigh);
  int32_t product = s32(u32(first) * (u32(bestFeverChain) + u32(keys.r)));
  return s32(u32(rem32(product, keys.s)) + u32(keys.t));
}

// A plus sign stays a plus sign, and a decoded byte may have any value, zero included.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must exist: a text ending in %4 is refused, one ending in %41 passes.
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

ParsedSubmission parseSubmission(std::string_view query, const RankingKeys& keys) {
  ParsedSubmission result;
  if (query.size() > kMaxQueryLength) {
    result.error = "query too long";
    return result;
  }
  std::map<std::string, std::string> values;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // A trailing & leaves an empty rest and ends the loop, but an empty pair between two & has no
    // = and is refused.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      result.error = "malformed query";
      return result;
    }
    std::string key(pair.substr(0, eq));
    auto value = percentDecode(pair.substr(eq + 1));
    if (!value) {
      result.error = "malformed escape in " + key;
      return result;
    }
    if (!values.emplace(key, *value).second) {
      result.error = "repeated key " + key;
      return result;
    }
  }
  for (const char* key : {"v1", "v2", "v3", "v4", "v5", "v6", "v7"}) {
    if (!values.count(key)) {
      result.error = std::string("missing ") + key;
      return result;
    }
  }
  // All seven keys are present by now, so any other size means an extra one.
  if (values.size() != 7) {
    result.error = "unknown key";
    return result;
  }
  Submission s;
  s.name = values["v4"];
  if (s.name.empty() || s.name.size() > 199) {
    result.error = "bad name";
    return result;
  }
  s.date = values["v5"];
  if (!isDateText(s.date)) {
    result.error = "bad date";
    return result;
  }
  auto v1 = parseInt32(values["v1"]), v2 = parseInt32(values["v2"]), v3 = parseInt32(values["v3"]),
       v6 = parseInt32(values["v6"]), v7 = parseInt32(values["v7"]);
  if (!v1 || !v2 || !v3 || !v6 || !v7) {
    result.error = "bad number";
    return result;
  }
  if (*v1 < 0 || *v1 > 999999999 || *v2 < 0 || *v7 < 0) {
    result.error = "value out of range";
    return result;
  }
  std::optional<uint32_t> high;
  // Tries each high word until one reproduces v6; the smallest match wins.
  for (uint32_t h = 0; h <= kMaxScoreHigh; ++h) {
    if (highCheckValue(h, keys) == *v6) {
      high = h;
      break;
    }
  }
  if (!high) {
    result.error = "check value v6 does not match";
    return result;
  }
  s.scoreHigh = *high;
  s.scoreLow = static_cast<uint32_t>(*v1);
  s.chain = *v2;
  s.bestFeverChain = *v7;
  if (entryCheckValue(s.scoreHigh, s.scoreLow, s.chain, s.bestFeverChain, keys) != *v3) {
    result.error = "check value v3 does not match";
    return result;
  }
  result.submission = s;
  return result;
}
