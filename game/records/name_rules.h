// The rules a ranking name follows, the same for the tool (before it sends)
// and the server (before it stores): what a name may hold, how each of its
// characters is shown, and the key under which names that look alike are
// one name. Built on ICU's Unicode security checks where ICU is compiled in;
// without it (the Windows edition) the rules that need Unicode's script and
// confusable data are left to the server, which always has them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Longest name the tool sends (its name box holds 199 bytes).
constexpr size_t kMaxNameBytes = 199;
// Most combining marks allowed one after another.
constexpr int kMaxCombiningMarksInARow = 4;

// Why a name is refused, in the order the checks run.
enum class NameFault {
  None,
  Empty,
  TooLong,
  InvalidUtf8,
  ControlCharacter,
  BidiFormatting,
  ByteOrderMark,
  Invisible,         // a default-ignorable code point (zero-width space, soft hyphen, ...)
  OnlyWhiteSpace,
  EdgeWhiteSpace,    // white space at the start or the end
  TooManyMarks,      // more than kMaxCombiningMarksInARow combining marks in a row
  RepeatedMark,      // the same non-spacing mark twice on one letter
  MixedScripts,      // scripts that are not a usual mix ("Аlice" with a Cyrillic А)
  MixedDigits,       // digits of more than one numbering system
};

NameFault nameFault(std::string_view name);

// The short English reason for a fault ("" for None): what the server
// answers and the tool shows beside its own words.
const char* nameFaultText(NameFault fault);

// nameFaultText(nameFault(name)): empty when the ranking takes the name.
std::string nameProblem(std::string_view name);

// Whether one character (one valid UTF-8 sequence) is shown as itself where
// a name is shown: not a control character, a bidirectional embedding,
// override or isolate, a byte-order mark or another invisible
// (default-ignorable) character. White space is shown as itself.
bool nameCharacterShown(std::string_view character);

// The key under which names that look alike are one name: the confusable
// skeleton of the name's NFKC form. Case is kept, as the skeleton keeps it:
// "Alice" and "alice" are two names, while "AIice" (a capital i) is "Alice".
// Without ICU, the name itself.
std::string nameSkeleton(std::string_view name);

// Whether this build checks scripts, repeated marks and skeletons (ICU).
bool nameRulesHaveSecurityData();

// Length of the valid UTF-8 sequence at text[at], or 0 when none starts there.
size_t utf8SequenceLength(std::string_view text, size_t at);
