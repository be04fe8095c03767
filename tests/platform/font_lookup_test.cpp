#include "platform/font_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The generator's fonts (fonts-dejavu-core, installed by scripts/install-deps).
TEST(FontLookup, FindsTheFileOfAnInstalledFamily) {
  for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
    SCOPED_TRACE(family);
    const std::string file = platform::findFontFile(family, true);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_NE(file, platform::findFontFile(family, false)) << "bold and regular are one file";
  }
}

// The system would offer some other font for a family it lacks; a sheet
// drawn from that one would differ from build to build.
TEST(FontLookup, AFamilyNotInstalledGivesNoFile) {
  EXPECT_EQ(platform::findFontFile("Tomvela No Such Family", true), "");
  EXPECT_EQ(platform::findFontFile("Tomvela No Such Family", false), "");
}

}  // namespace
