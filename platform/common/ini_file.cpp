#include "platform/ini_file.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

// One line of the file, kept exactly as read so a write can give it back.
struct Line {
  std::string text;  // without its line ending (or a leading byte-order mark)
  std::string ending;
  std::string mark;  // a UTF-8 byte-order mark before the first line, kept as found
};

std::vector<Line> splitLines(const std::vector<uint8_t>& bytes) {
  std::vector<Line> lines;
  std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t start = 0;
  while (start < all.size()) {
    size_t nl = all.find('\n', start);
    Line line;
    if (nl == std::string_view::npos) {
      line.text = all.substr(start);
      start = all.size();
    } else {
      // Only a CR before the LF ends the line; a bare one stays in the text,
      // so a line written behind it starts a line of its own.
      const bool crlf = nl > start && all[nl - 1] == '\r';
      line.text = all.substr(start, nl - start - (crlf ? 1 : 0));
      line.ending = crlf ? "\r\n" : "\n";
      start = nl + 1;
    }
    lines.push_back(std::move(line));
  }
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (!lines.empty() && lines.front().text.starts_with(bom)) {
    lines.front().text.erase(0, bom.size());
    lines.front().mark = bom;
  }
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The section name of a "[name]" line, if it is one.
std::optional<std::string_view> sectionName(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty() || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return trim(t.substr(1));
  return trim(t.substr(1, close - 1));
}

struct Entry {
  std::string_view key, value;
};

// The key and value of a "key=value" line, if it is one.
std::optional<Entry> entryOf(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Entry{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

// Where a key stands: the first section of that name, the first key in it.
struct Place {
  long sectionLine = -1;  // index of the "[section]" line
  long lastEntryLine = -1;  // last non-blank line of that section
  long keyLine = -1;
};

Place find(const std::vector<Line>& lines, const std::string& section, const std::string& key) {
  Place place;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = sectionName(lines[i].text)) {
      if (inside) break;
      if (place.sectionLine < 0 && sameName(*name, trim(section))) {
        inside = true;
        place.sectionLine = place.lastEntryLine = static_cast<long>(i);
      }
      continue;
    }
    if (!inside) continue;
    if (!trim(lines[i].text).empty()) place.lastEntryLine = static_cast<long>(i);
    if (auto entry = entryOf(lines[i].text); entry && sameName(entry->key, trim(key))) {
      place.keyLine = static_cast<long>(i);
      break;
    }
  }
  return place;
}

// The value as the bytes hold it, or nullopt when the key is missing.
std::optional<std::string> rawValueFrom(const std::vector<uint8_t>& bytes,
                                        const std::string& section, const std::string& key) {
  auto lines = splitLines(bytes);
  Place place = find(lines, section, key);
  if (place.keyLine < 0) return std::nullopt;
  std::string_view value = entryOf(lines[place.keyLine].text)->value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::optional<std::string> rawValue(const std::string& path, const std::string& section,
                                    const std::string& key) {
  auto bytes = readFile(path, kIniMaxBytes);
  if (!bytes) return std::nullopt;
  return rawValueFrom(*bytes, section, key);
}

// Cuts to at most limit bytes; a cut inside a UTF-8 character drops the
// whole character rather than leave half of it.
std::string cut(std::string s, size_t limit) {
  if (s.size() <= limit) return s;
  auto continuation = [&](size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
  size_t end = limit;
  for (int back = 0; back < 3 && end > 0 && continuation(end); ++back) --end;
  if (end != limit && static_cast<unsigned char>(s[end]) < 0xC0) end = limit;  // not UTF-8
  s.resize(end);
  return s;
}

}  // namespace

int readIniInt(const std::string& path, const std::string& section, const std::string& key,
               int defaultValue) {
  auto value = rawValue(path, section, key);
  if (!value || value->empty()) return defaultValue;
  std::string_view s = *value;
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\n')) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Too many digits wrap around: the value is kept modulo 2^32.
  uint32_t result = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    result = result * 10u + static_cast<uint32_t>(c - '0');
  }
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

std::string readIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue, size_t bufferSize) {
  if (bufferSize == 0) return "";
  return cut(rawValue(path, section, key).value_or(defaultValue), bufferSize - 1);
}

std::string readIniStringFrom(const std::vector<uint8_t>& bytes, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              size_t bufferSize) {
  if (bufferSize == 0) return "";
  return cut(rawValueFrom(bytes, section, key).value_or(defaultValue), bufferSize - 1);
}

bool writeIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  // A line break would end the entry early and start lines of its own.
  for (const std::string* s : {&section, &key, &value})
    if (s->find_first_of("\r\n") != std::string::npos) return false;
  if (trim(key).empty() || trim(section).empty()) return false;

  std::vector<Line> lines;
  ReadFailure failure = ReadFailure::None;
  if (auto bytes = readFile(path, kIniMaxBytes, &failure)) {
    lines = splitLines(*bytes);
  } else if (failure != ReadFailure::Missing || fileExists(path)) {
    return false;  // there but not read: rewriting it would lose what it holds
  }
  std::string ending = (!lines.empty() && lines.front().ending == "\r\n") ? "\r\n" : "\n";
  if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;

  std::string entry = std::string(trim(key)) + "=" + value;
  Place place = find(lines, section, key);
  if (place.keyLine >= 0) {
    std::string original(entryOf(lines[place.keyLine].text)->key);
    lines[place.keyLine].text = original + "=" + value;
  } else if (place.sectionLine >= 0) {
    lines.insert(lines.begin() + place.lastEntryLine + 1, Line{entry, ending, ""});
  } else {
    lines.push_back(Line{"[" + std::string(trim(section)) + "]", ending, ""});
    lines.push_back(Line{entry, ending, ""});
  }

  std::string out;
  for (const Line& line : lines) out += line.mark + line.text + line.ending;
  return replaceFile(path, out.data(), out.size());
}

}  // namespace platform
