// The tool's words for the ranking's name rules (game/records/name_rules.h):
// the same refusals the server answers, in Japanese with the server's
// English reason beside them.
#pragma once
#include <string>

#include "game/records/name_rules.h"

// The Japanese sentence for one fault ("" for None).
const char* nameFaultJapanese(NameFault fault);

// The box text for a name the ranking refuses: heading, the reason in
// Japanese and in English, and what to change.
std::string nameRefusalText(const char* heading, NameFault fault);
