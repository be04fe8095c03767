/*
 * Checks what readConfig makes of an INI file: values from the CONFIG section, and a default for
 * each key that is missing, even when the whole file is. Each case writes its text to one
 * temporary file and reads it back. The player name gets its own table, since isDefaultName tells
 * an unregistered player from a registered one.
 */
#include "game/shell/config.h"

#include <gtest/gtest.h>

#include "shell/temp_folder.h"

namespace {

// The folder is static so that the returned path stays valid after the call. Each call overwrites
// the same file, so a text must be read before the next one is written.
std::string writeConfig(const std::string& text) {
  static TempFolder folder("vx_config_test");
  folder.write("config.ini", text);
  return folder.file("config.ini");
}

TEST(ConfigTest, MissingFileGivesEveryDefault) {
  Config c = readConfig("/nonexistent/folder/config.ini");
  EXPECT_EQ(c.width, 640);
  EXPECT_EQ(c.height, 480);
  EXPECT_EQ(c.fullScreen, 1);
  EXPECT_EQ(c.vsyncWait, 1);
  EXPECT_EQ(c.d3dxSprite, 0);
  EXPECT_EQ(c.drawLevel, 0);
  EXPECT_EQ(c.noBackDraw, 0);
  EXPECT_EQ(c.hardTl, 0);
  EXPECT_EQ(c.fog, 1);
  EXPECT_EQ(c.bit, 0);
  EXPECT_EQ(c.fps, 0);
  EXPECT_EQ(c.sound, 1);
  EXPECT_EQ(c.bgm, 1);
  EXPECT_EQ(c.name, "!NO_NAME!");
  EXPECT_TRUE(isDefaultName(c.name));
}

TEST(ConfigTest, EveryKeyIsReadFromSectionConfig) {
  // Each value differs from its default, so a key that is not read shows up. The Width=1 under
  // OTHER must be ignored.
  Config c = readConfig(writeConfig(
      "[OTHER]\nWidth=1\n[CONFIG]\nWidth=800\nHeight=600\nFullScreen=0\nVSYNC_WAIT=0\n"
      "D3DX_SPRITE=1\nDRAWLEVEL=1\nNOBACKDRAW=1\nHARD_TL=1\nFOG=0\nBIT=1\nFPS=1\nSOUND=2\n"
      "BGM=0\nNAME=Tomoko\n"));
  EXPECT_EQ(c.width, 800);
  EXPECT_EQ(c.height, 600);
  EXPECT_EQ(c.fullScreen, 0);
  EXPECT_EQ(c.vsyncWait, 0);
  EXPECT_EQ(c.d3dxSprite, 1);
  EXPECT_EQ(c.drawLevel, 1);
  EXPECT_EQ(c.noBackDraw, 1);
  EXPECT_EQ(c.hardTl, 1);
  EXPECT_EQ(c.fog, 0);
  EXPECT_EQ(c.bit, 1);
  EXPECT_EQ(c.fps, 1);
  EXPECT_EQ(c.sound, 2);
  EXPECT_EQ(c.bgm, 0);
  EXPECT_EQ(c.name, "Tomoko");
}

TEST(ConfigTest, NamesAgainstTheDefault) {
  struct Case {
    const char* text;
    const char* name;
    bool isDefault;
  };
  // An empty name is kept and is not the default, and only an exact match is. The 26 letters are
  // cut to 19, ending at "s". Section and key are found in lower case too.
  const Case cases[] = {
      {"[CONFIG]\nWidth=800\n", "!NO_NAME!", true},
      {"[CONFIG]\nNAME=!NO_NAME!\n", "!NO_NAME!", true},
      {"[CONFIG]\nNAME=\n", "", false},
      {"[CONFIG]\nNAME=!NO_NAME!x\n", "!NO_NAME!x", false},
      {"[CONFIG]\nNAME=abcdefghijklmnopqrstuvwxyz\n", "abcdefghijklmnopqrs", false},
      {"[config]\nname=Kei\n", "Kei", false},
  };
  for (const Case& c : cases) {
    Config config = readConfig(writeConfig(c.text));
    EXPECT_EQ(config.name, c.name) << c.text;
    EXPECT_EQ(isDefaultName(config.name), c.isDefault) << c.text;
  }
}

TEST(ConfigTest, MissingKeysKeepTheirDefaultsBesideSetOnes) {
  Config c = readConfig(writeConfig("[CONFIG]\nHeight=720\nSOUND=0\n"));
  EXPECT_EQ(c.width, 640);
  EXPECT_EQ(c.height, 720);
  EXPECT_EQ(c.sound, 0);
  EXPECT_EQ(c.bgm, 1);
}

}  // namespace
