/*
 * Pins down how settings are read from and written to ini text, mostly through tables of file
 * contents and expected results. Each row gets a fresh folder, so no row sees what another wrote,
 * and a null file text means that the file does not exist. Reads fall back to the caller's
 * default; writes must change one line and keep the rest byte for byte. The later tests cover
 * writes that have to be refused or fail, and there the old file must survive.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "temp_folder.h"

namespace {

// One integer read. Section and key are given apart from the file text, so a row can ask in
// another letter case than the file uses.
struct IntCase {
  const char* file;  // nullptr: no config.ini at all
  const char* section;
  const char* key;
  int expected;      // with default 640
};

// Parsing stops at the first character that is no digit: "12px" gives 12, "0x20" gives 0. A value
// with no leading number gives 0, not the default; the default is for a missing or empty value. Of
// repeated keys or sections the first match wins, and a key above the first section belongs to
// none.
TEST(IniFile, IntegerReadsTakeTheLeadingDecimalNumber) {
  const IntCase cases[] = {
      {nullptr, "CONFIG", "Width", 640},
      {"", "CONFIG", "Width", 640},
      {"[CONFIG]\nWidth=800\n", "CONFIG", "Width", 800},
      {"[config]\nwidth=800\n", "CONFIG", "Width", 800},
      {"[CONFIG]\nWIDTH=800\n", "Config", "width", 800},
      {"  [ CONFIG ]  \n  Width  =  800  \n", "CONFIG", "Width", 800},
      {"[CONFIG]\r\nWidth=1024\r\n", "CONFIG", "Width", 1024},
      {"[CONFIG]\nWidth=-12\n", "CONFIG", "Width", -12},
      {"[CONFIG]\nWidth=+12\n", "CONFIG", "Width", 12},
      {"[CONFIG]\nWidth=12px\n", "CONFIG", "Width", 12},
      {"[CONFIG]\nWidth=3.9\n", "CONFIG", "Width", 3},
      {"[CONFIG]\nWidth=abc\n", "CONFIG", "Width", 0},
      {"[CONFIG]\nWidth=-\n", "CONFIG", "Width", 0},
      {"[CONFIG]\nWidth=0x20\n", "CONFIG", "Width", 0},
      {"[CONFIG]\nWidth=\n", "CONFIG", "Width", 640},   // empty value reads as missing
      {"[CONFIG]\nWidth=4294967297\n", "CONFIG", "Width", 1},  // wraps modulo 2^32
      {"[CONFIG]\nWidth=\"800\"\n", "CONFIG", "Width", 800},
      {"[CONFIG]\nHeight=600\n", "CONFIG", "Width", 640},
      {"[OTHER]\nWidth=800\n", "CONFIG", "Width", 640},
      {"Width=800\n[CONFIG]\n", "CONFIG", "Width", 640},
      {"[CONFIG]\n[OTHER]\nWidth=800\n", "CONFIG", "Width", 640},
      {"[CONFIG]\nWidth=800\nWidth=1024\n", "CONFIG", "Width", 800},
      {"[CONFIG]\nWidth=800\n[CONFIG]\nWidth=1024\n", "CONFIG", "Width", 800},
      {"[CONFIG]\n;Width=800\n", "CONFIG", "Width", 640},
      {"[CONFIG]\nWidth 800\n", "CONFIG", "Width", 640},
      {"[CONFIG]\nWidth=800", "CONFIG", "Width", 800},
      {"[CONFIG]\nWidth==800\n", "CONFIG", "Width", 0},
      {"[CONFIG]\nWidth=-4294967297\n", "CONFIG", "Width", -1},
      {"[CONFIG]\nWidth=42A94967297\n", "CONFIG", "Width", 42},
      {"[CONFIG]\nWidth=800 ; wide\n", "CONFIG", "Width", 800},
      {"\xEF\xBB\xBF[CONFIG]\r\nWidth=800\r\n", "CONFIG", "Width", 800},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    TempFolder dir;
    // Without a text nothing is written, and the read meets a missing file.
    if (c.file) dir.write("config.ini", c.file);
    EXPECT_EQ(platform::readIniInt(dir / "config.ini", c.section, c.key, 640), c.expected);
  }
}

// bufferSize counts the closing zero of a C string, so 20 leaves room for 19 bytes, and both 1 and
// 0 leave room for none.
struct StringCase {
  const char* file;
  size_t bufferSize;
  const char* expected;  // with default "!NO_NAME!"
};

// Blanks around the value go first, then one matching pair of quotes, so blanks inside the quotes
// stay. Unlike an integer read, an empty value gives "" and not the default. The default is cut as
// well: size 5 leaves "!NO_".
TEST(IniFile, StringReadsTrimUnquoteAndCut) {
  // A cut never splits a UTF-8 character. 16 ASCII bytes and one three-byte character make 19 and
  // fit; eight such characters make 24 bytes, so six of them, 18 bytes, remain.
  const StringCase cases[] = {
      {nullptr, 20, "!NO_NAME!"},
      {"[CONFIG]\n", 20, "!NO_NAME!"},
      {"[CONFIG]\nNAME=\n", 20, ""},
      {"[CONFIG]\nname =  Taro Yamada  \n", 20, "Taro Yamada"},
      {"[CONFIG]\nNAME=\"  quoted  \"\n", 20, "  quoted  "},
      {"[CONFIG]\nNAME='single'\n", 20, "single"},
      {"[CONFIG]\nNAME=\"unbalanced\n", 20, "\"unbalanced"},
      {"[CONFIG]\nNAME=a=b\n", 20, "a=b"},
      {"[CONFIG]\nNAME=12345678901234567890123\n", 20, "1234567890123456789"},
      {"[CONFIG]\nNAME=!NO_NAME!extra\n", 20, "!NO_NAME!extra"},
      {"[CONFIG]\nNAME=abc\n", 1, ""},
      {"[CONFIG]\nNAME=abc\n", 0, ""},
      {"[CONFIG]\n", 5, "!NO_"},
      // 18 ASCII bytes and a three-byte character: the character does not fit.
      {"[CONFIG]\nNAME=123456789012345678名\n", 20, "123456789012345678"},
      {"[CONFIG]\nNAME=1234567890123456名\n", 20, "1234567890123456名"},
      {"[CONFIG]\nNAME=名前名前名前名前\n", 20, "名前名前名前"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    SCOPED_TRACE(c.bufferSize);
    TempFolder dir;
    if (c.file) dir.write("config.ini", c.file);
    EXPECT_EQ(platform::readIniString(dir / "config.ini", "CONFIG", "NAME", "!NO_NAME!", c.bufferSize),
              c.expected);
  }
}

// A whole file before and after the same write, compared byte for byte.
struct WriteCase {
  const char* before;  // nullptr: no file yet
  const char* after;   // after writing NAME=Hanako into CONFIG
};

// An existing key keeps the file's spelling but loses its indentation and blanks: "  name = Taro
// " becomes "name=Hanako". A new key goes below the last filled line of its section, ahead of the
// blank line that parts it from the next. Line ends follow the file, a byte order mark stays, and
// of two equal keys only the first changes, which is the one reads use.
TEST(IniFile, WriteChangesOnlyItsKeyAndKeepsEveryOtherLine) {
  const WriteCase cases[] = {
      {nullptr, "[CONFIG]\nNAME=Hanako\n"},
      {"", "[CONFIG]\nNAME=Hanako\n"},
      {"[CONFIG]\nNAME=Taro\n", "[CONFIG]\nNAME=Hanako\n"},
      {"; my settings\n[config]\n  name = Taro  \nWidth=800\n",
       "; my settings\n[config]\nname=Hanako\nWidth=800\n"},
      {"[CONFIG]\nWidth=800\n\n[OTHER]\nx=1\n", "[CONFIG]\nWidth=800\nNAME=Hanako\n\n[OTHER]\nx=1\n"},
      {"[OTHER]\nNAME=kept\n", "[OTHER]\nNAME=kept\n[CONFIG]\nNAME=Hanako\n"},
      {"[OTHER]\nx=1", "[OTHER]\nx=1\n[CONFIG]\nNAME=Hanako\n"},
      {"[CONFIG]\r\nWidth=800\r\n", "[CONFIG]\r\nWidth=800\r\nNAME=Hanako\r\n"},
      {"[CONFIG]\nNAME=a\nNAME=b\n", "[CONFIG]\nNAME=Hanako\nNAME=b\n"},
      {"\xEF\xBB\xBF[CONFIG]\nNAME=Taro\n", "\xEF\xBB\xBF[CONFIG]\nNAME=Hanako\n"},
      {"garbage line\n[CONFIG]\nno equals here\n", "garbage line\n[CONFIG]\nno equals here\nNAME=Hanako\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(no file)");
    TempFolder dir;
    if (c.before) dir.write("config.ini", c.before);
    EXPECT_TRUE(platform::writeIniString(dir / "config.ini", "CONFIG", "NAME", "Hanako"));
    EXPECT_EQ(dir.read("config.ini"), c.after);
    // Reading back shows that the written line is found again by the reader's own rules, also
    // behind a byte order mark or a lowercase section name.
    EXPECT_EQ(platform::readIniString(dir / "config.ini", "CONFIG", "NAME", "", 20), "Hanako");
    EXPECT_EQ(dir.listing(), "config.ini ");
  }
}

// Written as it is, the first value would put a second line "FullScreen=0" into the section. A
// lone carriage return is refused too, and the file stays untouched.
TEST(IniFile, WriteRefusesLineBreaksThatWouldAddEntries) {
  TempFolder dir;
  dir.write("config.ini", "[CONFIG]\nNAME=Taro\n");
  EXPECT_FALSE(platform::writeIniString(dir / "config.ini", "CONFIG", "NAME", "x\nFullScreen=0"));
  EXPECT_FALSE(platform::writeIniString(dir / "config.ini", "CONFIG", "NAME", "x\r"));
  EXPECT_EQ(dir.read("config.ini"), "[CONFIG]\nNAME=Taro\n");
}

TEST(IniFile, FailedWriteKeepsTheOldFile) {
  TempFolder dir;
  dir.write("config.ini", "[CONFIG]\nNAME=Taro\n");
  // The failure is forced in the file layer, which shows that the ini write goes through it and
  // passes its failure on.
  platform::files_testing::failStep(platform::files_testing::Step::Write);
  EXPECT_FALSE(platform::writeIniString(dir / "config.ini", "CONFIG", "NAME", "Hanako"));
  platform::files_testing::failStep(platform::files_testing::Step::None);
  EXPECT_EQ(dir.read("config.ini"), "[CONFIG]\nNAME=Taro\n");
}

// A write has to read the old lines first. If an unreadable file were taken for an empty one, the
// write would replace it and Width=800 would be lost.
TEST(IniFile, UnreadableFileIsNotOverwritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempFolder dir;
  dir.write("config.ini", "[CONFIG]\nWidth=800\n");
  chmod((dir / "config.ini").c_str(), 0200);
  EXPECT_FALSE(platform::writeIniString(dir / "config.ini", "CONFIG", "NAME", "Hanako"));
  // Read permission has to come back before the test itself can look at the contents.
  chmod((dir / "config.ini").c_str(), 0600);
  EXPECT_EQ(dir.read("config.ini"), "[CONFIG]\nWidth=800\n");
}

// A settings file that is not one (too long, a folder, a FIFO) reads as
// missing, so every key gives its default, and a write leaves it as it is.
TEST(IniFile, AFileThatIsNotASettingsFileReadsAsMissingAndIsNeverRewritten) {
  TempFolder dir;
  // The text before the filler is 9 + 10 + 1 = 20 bytes, so the comment line fills the file to
  // exactly kIniMaxBytes, the largest size still read.
  const std::string justFits = "[CONFIG]\nWidth=800\n;" +
                               std::string(platform::kIniMaxBytes - 20, 'x');
  ASSERT_EQ(justFits.size(), platform::kIniMaxBytes);
  dir.write("fits.ini", justFits);
  EXPECT_EQ(platform::readIniInt(dir / "fits.ini", "CONFIG", "Width", 640), 800);
  // One byte more and the whole file counts as missing, although its Width line stands at the
  // start.
  dir.write("long.ini", justFits + "x");
  ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.ini");
  for (const char* name : {"long.ini", "fifo.ini", "folder.ini"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::readIniInt(dir / name, "CONFIG", "Width", 640), 640);
    EXPECT_EQ(platform::readIniString(dir / name, "CONFIG", "NAME", "!NO_NAME!", 20), "!NO_NAME!");
    // Reading as missing must not lead to writing as new: a write that began from nothing here
    // would wipe the long file.
    EXPECT_FALSE(platform::writeIniString(dir / name, "CONFIG", "NAME", "Hanako"));
  }
  EXPECT_EQ(dir.read("long.ini"), justFits + "x");
  EXPECT_EQ(dir.listing(), "fifo.ini fits.ini folder.ini long.ini ");
}

}  // namespace
