#include "game/records/visible_text.h"

#include <cstdint>
#include <cstdio>

namespace {

struct CodePoint {
  uint32_t value = 0;
  size_t length = 0;  // 0: the byte at the position starts no valid sequence
};

// The code point starting at text[i]. Overlong forms, surrogates and values
// past U+10FFFF are invalid.
CodePoint decodeAt(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return {c, 1};
  const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return {};
  uint32_t code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {};
    code = code << 6 | (next & 0x3F);
  }
  const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

// Code points a reader cannot see, or that change how the rest of a line
// is laid out.
bool hidden(uint32_t code) {
  struct Range {
    uint32_t first, last;
  };
  static constexpr Range kHidden[] = {
      {0x0000, 0x001F}, {0x007F, 0x009F},  // C0, DEL, C1
      {0x00AD, 0x00AD},                    // soft hyphen
      {0x0600, 0x0605}, {0x061C, 0x061C},  // Arabic number signs, Arabic letter mark
      {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x180E, 0x180E},
      {0x200B, 0x200F},                    // zero widths, LRM, RLM
      {0x2028, 0x202E},                    // line and paragraph separators, LRE..RLO
      {0x2060, 0x206F},                    // word joiner, invisible operators, LRI..PDI
      {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},  // byte order mark, annotation marks
      {0xE0000, 0xE007F},                  // tags
  };
  for (const Range& r : kHidden)
    if (code >= r.first && code <= r.last) return true;
  return false;
}

void appendFormat(std::string& out, const char* format, uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  out += text;
}

std::string escapeHidden(const std::string& text, bool escapeBackslash) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const CodePoint p = decodeAt(text, i);
    if (p.length == 0) {
      appendFormat(out, "\\x%02x", static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (p.value == '\\' && escapeBackslash) {
      out += "\\\\";
    } else if (hidden(p.value)) {
      appendFormat(out, "\\u{%x}", p.value);
    } else {
      out.append(text, i, p.length);
    }
    i += p.length;
  }
  return out;
}

}  // namespace

std::string visibleText(const std::string& text) { return escapeHidden(text, true); }

std::string visibleName(const std::string& text) { return escapeHidden(text, false); }

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size();) {
    const CodePoint p = decodeAt(text, i);
    if (p.length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (p.value == '"' || p.value == '\\') {
      out += '\\';
      out += static_cast<char>(p.value);
    } else if (p.value < 0x20) {
      appendFormat(out, "\\u%04x", p.value);
    } else {
      out.append(text, i, p.length);
    }
    i += p.length;
  }
  return out + "\"";
}
