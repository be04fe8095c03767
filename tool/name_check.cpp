/*
 * Turns the fault found in a name into the text shown for it. The Japanese sentence comes from the
 * switch here; the refusal joins it with the caller's heading, nameFaultText's wording in brackets
 * and the closing kChangeNameText.
 */
#include "tool/name_check.h"

#include "tool/tool_texts.h"

const char* nameFaultJapanese(NameFault fault) {
  switch (fault) {
    case NameFault::None: return "";
    case NameFault::Empty: return "名前が空です。";
    case NameFault::TooLong: return "名前が199バイトより長いです。";
    case NameFault::InvalidUtf8: return "名前が正しいUTF-8ではありません。";
    case NameFault::ControlCharacter: return "名前に制御文字があります。";
    case NameFault::BidiFormatting: return "名前に文字の向きを変える制御文字があります。";
    case NameFault::ByteOrderMark: return "名前にバイト順マークがあります。";
    case NameFault::Invisible: return "名前に見えない文字があります。";
    case NameFault::OnlyWhiteSpace: return "名前が空白だけです。";
    case NameFault::EdgeWhiteSpace: return "名前の最初か最後に空白があります。";
    case NameFault::TooManyMarks: return "名前に結合文字が5つ以上続いています。";
    case NameFault::RepeatedMark: return "名前の1つの文字に同じ結合文字が重なっています。";
    case NameFault::MixedScripts: return "名前に、ふつう一緒に使わない種類の文字が混ざっています。";
    case NameFault::MixedDigits: return "名前に種類の違う数字が混ざっています。";
  }
  // Reached only by a value outside the cases above.
  return "";
}

// NameFault::None would leave the second line empty, so call this for a real fault.
std::string nameRefusalText(const char* heading, NameFault fault) {
  return std::string(heading) + "\n" + nameFaultJapanese(fault) + "\n(" + nameFaultText(fault) +
         ")\n" + kChangeNameText;
}
