#include "server/store.h"

#include <openssl/evp.h>

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

int64_t scoreKey(const RankingEntry& entry) {
  // High 2 and low 5 give 2000000005. The cast makes the product 64 bits wide, and low must stay
  // below 1000000000 for entryOf() to recover both parts.
  return static_cast<int64_t>(entry.scoreHigh) * 1000000000 + entry.scoreLow;
}

RankingEntry entryOf(int64_t score, int64_t chain, int64_t bestFeverChain) {
  RankingEntry e;
  e.scoreHigh = static_cast<uint32_t>(score / 1000000000);
  e.scoreLow = static_cast<uint32_t>(score % 1000000000);
  e.chain = static_cast<int32_t>(chain);
  e.bestFeverChain = static_cast<int32_t>(bestFeverChain);
  return e;
}

bool searchFindsPrefixes(const std::string& search) {
  size_t characters = 0;
  for (size_t at = 0; at < search.size(); ++characters) {
    const size_t len = utf8SequenceLength(search, at);
    at += len ? len : 1;
  }
  return characters < kSearchMinCharacters;
}

std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> digest(32);
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  digest.resize(length);
  return digest;
}

std::string skeletonRuleProbe() {
  std::string probe;
  // Latin look-alikes, another script's look-alike, digits for letters and
  // a mark composed or not: any change of the rule moves one of them.
  for (const char* name : {"AIice", "rnary", "\xD0\x90lice", "B0B", "e\xCC\x81", "\xC3\xA9", "Ｗide"}) {
    probe += nameSkeleton(name);
    probe += '|';
  }
  return probe;
}

std::unique_ptr<RankingStore> openRankingStore(const std::string& database, std::string& error,
                                               bool* damaged) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (damaged) *damaged = false;
  if (database.empty()) {
    error = "no DATABASE in the settings";
    return nullptr;
  }
  auto fail = [&](const RankingStore& store) {
    error = store.error();
    if (damaged) *damaged = store.damaged();
  };
  if (database.starts_with(kSqlite)) {
    auto store = std::make_unique<SqliteStore>();
    if (!store->open(database.substr(kSqlite.size()))) {
      fail(*store);
      return nullptr;
    }
    return store;
  }
  auto store = std::make_unique<PostgresStore>();
  if (!store->open(database)) {
    fail(*store);
    return nullptr;
  }
  return store;
}

bool findScoreAt(int64_t index, const RangeChildren& children, bool& found, int64_t& score, int64_t& before) {
  found = false;
  int64_t bucket = 0;  // the one range above the deepest depth holds every score
  std::vector<std::pair<int64_t, int64_t>> counts;
  for (int depth = kRangeDepths - 1; depth >= 0; --depth) {
    counts.clear();
    if (!children(depth, bucket, counts)) return false;
    bool descended = false;
    for (const auto& [child, n] : counts) {
      if (n <= 0) continue;
      if (index < n) {
        bucket = child;
        descended = true;
        break;
      }
      index -= n;
    }
    if (!descended) return true;
  }
  found = true;
  score = bucket;
  before = index;
  return true;
}

std::string prefixEnd(const std::string& prefix) {
  std::string text = prefix;
  while (!text.empty()) {
    // The start of the last character.
    size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    const size_t len = utf8SequenceLength(text, at);
    if (len == 0) return "";  // not UTF-8: no such text
    uint32_t cp = static_cast<unsigned char>(text[at]);
    if (len > 1) {
      cp &= 0xFF >> (len + 1);
      for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    text.resize(at);
    if (cp == 0x10FFFF) continue;
    ++cp;
    if (cp == 0xD800) cp = 0xE000;  // no text holds a surrogate
    if (cp < 0x80) {
      text += static_cast<char>(cp);
    } else if (cp < 0x800) {
      text += static_cast<char>(0xC0 | (cp >> 6));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text += static_cast<char>(0xE0 | (cp >> 12));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (cp >> 18));
      text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return text;
  }
  return "";
}
