/*
 * Decides whether a ranking name is acceptable and makes the key by which look-alike names are
 * compared. nameFault walks the bytes one UTF-8 sequence at a time, has utf8SequenceLength
 * validate each before codePoint decodes it, and hands a name that passes the plain tests to
 * securityFault. The build switch picks one of two sets of helpers with the same signatures: ICU's
 * property lookups and spoof checker, or range tables with a securityFault that finds nothing. The
 * ICU checker is the one shared object, built once and then only read.
 */
#include "game/records/name_rules.h"

#include <cstdint>

#if VX_NAME_RULES_ICU
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#endif

namespace {

// Does no checking of its own: len must come from utf8SequenceLength for the same position. The
// lead byte gives its low bits and each later byte six more, so E3 81 82 becomes 0x3, then 0xC1,
// then 0x3042.
uint32_t codePoint(std::string_view s, size_t at, size_t len) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[at + k]); };
  if (len == 1) return byte(0);
  uint32_t cp = byte(0) & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (byte(k) & 0x3F);
  return cp;
}

// Tab and line feed fall in the first range, so a name holding one is refused as a control
// character before its white space is looked at.
bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Both ranges also count as default-ignorable, so nameFault must ask this first or the fault would
// come out as Invisible.
bool isBidiFormatting(uint32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

struct Range {
  uint32_t first, last;
};

// Both ends of a range belong to it, so a single character is written with first equal to last.
template <size_t N>
bool inRanges(const Range (&ranges)[N], uint32_t cp) {
  for (const Range& r : ranges)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

#if VX_NAME_RULES_ICU

bool isDefaultIgnorable(uint32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}
bool isWhiteSpace(uint32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }
// The mask covers all three mark categories: non-spacing, spacing and enclosing.
bool isCombiningMark(uint32_t cp) {
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_M_MASK) != 0;
}

// One checker for the whole program, made on first use; ICU's checks and
// skeletons may run on it from any number of threads at once.
const USpoofChecker* spoofChecker() {
  // A local static is initialised once even when threads race for it. A failed set-up leaves
  // nullptr here for the rest of the run, and the callers test for that.
  static USpoofChecker* const checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* made = uspoof_open(&status);
    // Latin with one other script is a usual mix (Japanese kana and kanji
    // among them), except the scripts whose letters copy Latin ones.
    uspoof_setChecks(made, USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE,
                     &status);
    uspoof_setRestrictionLevel(made, USPOOF_MODERATELY_RESTRICTIVE);
    return U_SUCCESS(status) ? made : nullptr;
  }();
  return checker;
}

// The checks that need Unicode's script data, over the NFC form.
NameFault securityFault(std::string_view name) {
  const USpoofChecker* checker = spoofChecker();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (checker == nullptr || U_FAILURE(status)) return NameFault::MixedScripts;  // refuse unchecked
  const icu::UnicodeString text =
      nfc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
                     status);
  // The result is a set of bits and several may be set at once; the order of the tests below
  // decides which fault is reported.
  const int32_t failed = uspoof_check2UnicodeString(checker, text, nullptr, &status);
  if (U_FAILURE(status)) return NameFault::MixedScripts;
  // ICU raises this bit for invisible characters and for a repeated non-spacing mark. nameFault
  // has already refused the invisible ones, so the mark is what is left to report.
  if (failed & USPOOF_INVISIBLE) return NameFault::RepeatedMark;
  if (failed & USPOOF_RESTRICTION_LEVEL) return NameFault::MixedScripts;
  if (failed & USPOOF_MIXED_NUMBERS) return NameFault::MixedDigits;
  return NameFault::None;
}

#else

// Without ICU: the Unicode properties the rules need, from Unicode 15's
// tables (Default_Ignorable_Code_Point, White_Space, and the blocks of
// combining marks that letters take). The server checks the rest.
constexpr Range kDefaultIgnorable[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
    {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x206F}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};
constexpr Range kWhiteSpace[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},
    {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
    {0x205F, 0x205F}, {0x3000, 0x3000},
};
constexpr Range kCombiningMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
    {0x3099, 0x309A}, {0xFE20, 0xFE2F},
};

bool isDefaultIgnorable(uint32_t cp) { return inRanges(kDefaultIgnorable, cp); }
bool isWhiteSpace(uint32_t cp) { return inRanges(kWhiteSpace, cp); }
bool isCombiningMark(uint32_t cp) { return inRanges(kCombiningMarks, cp); }

// RepeatedMark, MixedScripts and MixedDigits are therefore not reported in a build without ICU.
NameFault securityFault(std::string_view) { return NameFault::None; }

#endif

// A character that never shows as itself: the page shows a replacement.
bool isHidden(uint32_t cp) {
  // Joins the tests that nameFault makes one by one. Keep the two in step, so that an accepted
  // name holds no character that would be shown as a replacement.
  return isControl(cp) || isBidiFormatting(cp) || cp == 0xFEFF || isDefaultIgnorable(cp);
}

}  // namespace

// Reads s[i] before any length test, so i must be less than s.size().
size_t utf8SequenceLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t len;
  // C0 and C1 could only start overlong forms, F5 and above would pass 0x10FFFF, and 80 to BF are
  // continuation bytes, so none of them may lead.
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) len = 3;
  else if (c >= 0xF0 && c <= 0xF4) len = 4;
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  uint32_t cp = codePoint(s, i, len);
  // The lead byte alone does not rule out every bad form. E0 80 80 decodes to 0, an overlong form;
  // ED A0 80 to the surrogate 0xD800; F4 90 80 80 to 0x110000, past the last code point.
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

// Returns the first fault met. Faults of single characters and runs of marks are found in text
// order inside the loop, so they come ahead of the white-space faults, which need the whole name.
NameFault nameFault(std::string_view name) {
  if (name.empty()) return NameFault::Empty;
  if (name.size() > kMaxNameBytes) return NameFault::TooLong;
  bool allWhite = true;
  int marksInARow = 0;
  uint32_t first = 0, last = 0;
  for (size_t i = 0; i < name.size();) {
    size_t len = utf8SequenceLength(name, i);
    if (len == 0) return NameFault::InvalidUtf8;
    const uint32_t cp = codePoint(name, i, len);
    if (isControl(cp)) return NameFault::ControlCharacter;
    if (isBidiFormatting(cp)) return NameFault::BidiFormatting;
    if (cp == 0xFEFF) return NameFault::ByteOrderMark;
    if (isDefaultIgnorable(cp)) return NameFault::Invisible;
    // Any other character resets the count. A letter with four marks passes; a fifth makes the
    // count 5 and the name is refused. Marks that open the name count too.
    marksInARow = isCombiningMark(cp) ? marksInARow + 1 : 0;
    if (marksInARow > kMaxCombiningMarksInARow) return NameFault::TooManyMarks;
    allWhite = allWhite && isWhiteSpace(cp);
    if (i == 0) first = cp;
    last = cp;
    i += len;
  }
  // Must come before the edge test, which a name of white space alone would also fail.
  if (allWhite) return NameFault::OnlyWhiteSpace;
  if (isWhiteSpace(first) || isWhiteSpace(last)) return NameFault::EdgeWhiteSpace;
  return securityFault(name);
}

// The texts are literals, so the pointer stays valid. The 199 and the 4 are written out and must
// change together with kMaxNameBytes and kMaxCombiningMarksInARow.
const char* nameFaultText(NameFault fault) {
  switch (fault) {
    case NameFault::None: return "";
    case NameFault::Empty: return "empty name";
    case NameFault::TooLong: return "name longer than 199 bytes";
    case NameFault::InvalidUtf8: return "name is not valid UTF-8";
    case NameFault::ControlCharacter: return "control character in name";
    case NameFault::BidiFormatting: return "bidirectional formatting character in name";
    case NameFault::ByteOrderMark: return "byte-order mark in name";
    case NameFault::Invisible: return "invisible character in name";
    case NameFault::OnlyWhiteSpace: return "name is only white space";
    case NameFault::EdgeWhiteSpace: return "white space at the start or end of the name";
    case NameFault::TooManyMarks: return "more than 4 combining marks in a row in name";
    case NameFault::RepeatedMark: return "the same combining mark twice on one letter in name";
    case NameFault::MixedScripts: return "name mixes scripts that are not used together";
    case NameFault::MixedDigits: return "name mixes digits of different scripts";
  }
  return "name refused";
}

std::string nameProblem(std::string_view name) { return nameFaultText(nameFault(name)); }

bool nameCharacterShown(std::string_view character) {
  size_t len = utf8SequenceLength(character, 0);
  // A valid first sequence with more bytes behind it is not one character, so it is refused too.
  if (len == 0 || len != character.size()) return false;
  return !isHidden(codePoint(character, 0, len));
}

#if VX_NAME_RULES_ICU

std::string nameSkeleton(std::string_view name) {
  const USpoofChecker* checker = spoofChecker();
  UErrorCode status = U_ZERO_ERROR;
  // NFKC folds compatibility forms first, so a full-width A and a plain A reach the skeleton step
  // as the same letter.
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (checker == nullptr || U_FAILURE(status)) return std::string(name);
  const icu::UnicodeString text = nfkc->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
      status);
  icu::UnicodeString skeleton;
  uspoof_getSkeletonUnicodeString(checker, 0, text, skeleton, &status);
  // On failure the name's own bytes serve as the key, so the name then matches only an identical
  // key.
  if (U_FAILURE(status)) return std::string(name);
  std::string out;
  skeleton.toUTF8String(out);
  return out;
}

bool nameRulesHaveSecurityData() { return true; }

#else

std::string nameSkeleton(std::string_view name) { return std::string(name); }

bool nameRulesHaveSecurityData() { return false; }

#endif
