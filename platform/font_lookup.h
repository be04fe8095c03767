// Finding an installed font's file by its family name.
#pragma once
#include <string>

namespace platform {

// The file of the installed font of exactly this family, bold or regular;
// empty when no font of the family is installed (never another family in its place).
std::string findFontFile(const std::string& family, bool bold);

}  // namespace platform
