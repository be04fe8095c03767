// The names a whole-file replace gives its temporary files, one rule for
// every system: ".base.XXXXXXXX.tmp" for the new file (eight lower-case hex
// digits) and the same with ".old" for the second name of the old one.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

constexpr size_t kTemporarySuffixDigits = 8;

// True when name is one of those a write of base gives its files.
inline bool isOurTemporary(std::string_view name, std::string_view base) {
  const size_t stem = base.size() + 2;  // "." base "."
  if (name.size() < stem + kTemporarySuffixDigits + 4 || name[0] != '.' ||
      name.substr(1, base.size()) != base || name[stem - 1] != '.')
    return false;
  for (size_t i = 0; i < kTemporarySuffixDigits; ++i) {
    const char c = name[stem + i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  const std::string_view rest = name.substr(stem + kTemporarySuffixDigits);
  return rest == ".tmp" || rest == ".tmp.old";
}

}  // namespace platform
