/*
 * Checks the file functions on a real temporary folder: the atomic replace, the bounded reads, the
 * copy, folder making and the working directory. Most tests lay out files, links or leftovers,
 * make one call and then compare both the contents and the sorted folder listing, so that a stray
 * temporary file shows up as well as a wrong byte. Failures inside a replace are brought about
 * through the failStep switch, which the tests set back to None afterwards. Tests that change
 * permissions skip for root, and those that change the working directory restore it before
 * checking results.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "temp_folder.h"

namespace {

using platform::ReadFailure;
using platform::files_testing::Step;

// Takes the length from the string, so zero bytes survive, but a plain literal ends at its first
// zero; data with one inside is passed as std::string with an explicit length.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Names in a folder, sorted, as TempFolder::listing gives them.
std::string listing(const std::string& folder) {
  // Directory order is unspecified, hence the sort. Each name is followed by a space, the last one
  // too, so an empty folder gives "" and a single file "ranking.dat ".
  std::vector<std::string> all;
  for (auto& e : std::filesystem::directory_iterator(folder)) all.push_back(e.path().filename());
  std::sort(all.begin(), all.end());
  std::string names;
  for (auto& n : all) names += n + " ";
  return names;
}

// The three writes cover a file that is not there yet, a longer replacement and an empty one;
// empty contents are a valid write and leave a file of length zero.
TEST(Files, ReplaceWritesWholeFileAndLeavesNothingBeside) {
  TempFolder dir;
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("first")));
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("second, longer")));
  EXPECT_EQ(dir.read("ranking.dat"), "second, longer");
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("")));
  EXPECT_EQ(dir.read("ranking.dat"), "");
  EXPECT_EQ(dir.listing(), "ranking.dat ");
}

// The bytes go into a new file that takes the old one's place, so the mode has to be carried over.
// 0640 is set with chmod, which the umask does not touch.
TEST(Files, ReplaceKeepsThePermissionsOfTheOldFile) {
  TempFolder dir;
  dir.write("config.ini", "old");
  chmod((dir / "config.ini").c_str(), 0640);
  ASSERT_TRUE(platform::replaceFile(dir / "config.ini", bytes("new")));
  struct stat st {};
  stat((dir / "config.ini").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Files, EveryFailingStepKeepsTheOldFileAndRemovesTheNewOne) {
  for (Step step : platform::files_testing::writeSteps()) {
    SCOPED_TRACE(static_cast<int>(step));
    TempFolder dir;
    dir.write("ranking.dat", "old contents");
    // Set after the old file is in place and cleared before the checks. The expectation between is
    // not an ASSERT, so the switch is cleared even when the replace wrongly succeeds.
    platform::files_testing::failStep(step);
    EXPECT_FALSE(platform::replaceFile(dir / "ranking.dat", bytes("new contents")));
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(dir.read("ranking.dat"), "old contents");
    EXPECT_EQ(dir.listing(), "ranking.dat ");
  }
}

// With no old file to fall back on, a failed replace must not leave an empty or partial one under
// the final name either.
TEST(Files, EveryFailingStepLeavesNoFileWhereNoneWas) {
  for (Step step : platform::files_testing::writeSteps()) {
    SCOPED_TRACE(static_cast<int>(step));
    TempFolder dir;
    platform::files_testing::failStep(step);
    EXPECT_FALSE(platform::replaceFile(dir / "vx_00.rpy", bytes("new")));
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(dir.listing(), "");
  }
}

TEST(Files, ReplaceInReadOnlyFolderFailsAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempFolder dir;
  dir.write("ranking.dat", "old");
  chmod(dir.path.c_str(), 0555);
  EXPECT_FALSE(platform::replaceFile(dir / "ranking.dat", bytes("new")));
  // Write permission comes back before the checks, because entries of a folder cannot be removed
  // without it.
  chmod(dir.path.c_str(), 0755);
  EXPECT_EQ(dir.read("ranking.dat"), "old");
  EXPECT_EQ(dir.listing(), "ranking.dat ");
}

// A replace does not make the folder it writes into; callers use makeFolder first.
TEST(Files, ReplaceInMissingFolderFails) {
  TempFolder dir;
  EXPECT_FALSE(platform::replaceFile(dir / "replay/vx_00.rpy", bytes("x")));
}

// The limit is inclusive and never shortens the result: five bytes pass with a limit of 5, while a
// limit of 4 gives nothing and TooLarge. An empty file within a limit of 0 is an empty vector, not
// nullopt.
TEST(Files, AWholeReadGivesTheFileUpToItsLimitAndRefusesALongerOne) {
  TempFolder dir;
  dir.write("data.bin", std::string("ab\0cd", 5));
  ReadFailure why = ReadFailure::None;
  EXPECT_EQ(platform::readFile(dir / "data.bin", 5, &why), bytes(std::string("ab\0cd", 5)));
  EXPECT_EQ(why, ReadFailure::None);
  EXPECT_EQ(platform::readFile(dir / "data.bin", 4, &why), std::nullopt);
  EXPECT_EQ(why, ReadFailure::TooLarge);
  dir.write("empty", "");
  EXPECT_EQ(platform::readFile(dir / "empty", 0), bytes(""));
}

// Here the limit cuts instead of refusing: 3 of the 5 bytes come back, and a limit of 9 simply
// gives all 5.
TEST(Files, AStartReadGivesTheFirstBytesOfALongerFileAndAllOfAShorterOne) {
  TempFolder dir;
  dir.write("data.bin", std::string("ab\0cd", 5));
  EXPECT_EQ(platform::readFileStart(dir / "data.bin", 3), bytes(std::string("ab\0", 3)));
  EXPECT_EQ(platform::readFileStart(dir / "data.bin", 9), bytes(std::string("ab\0cd", 5)));
}

// Everything that is not a regular file is refused before a byte is read,
// so nothing blocks and nothing fills memory; a link to a regular file reads.
TEST(Files, OnlyRegularFilesAreReadAndNothingElseBlocksOrFillsMemory) {
  TempFolder dir;
  dir.write("good", "good");
  // Nobody ever opens the other end, so a plain blocking open for reading would hang the test
  // here.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Reading this device never reaches an end; the link also shows that the check applies to what a
  // link leads to, not to the link.
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(symlink((dir / "good").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    const char* name;
    ReadFailure expected;
  };
  // "good/below" treats a regular file as a folder. The system reports that differently from an
  // absent name, yet callers get Missing for both.
  for (const Case& c : {Case{"folder", ReadFailure::NotAFile}, Case{"fifo", ReadFailure::NotAFile},
                        Case{"zero", ReadFailure::NotAFile}, Case{"missing", ReadFailure::Missing},
                        Case{"dangling", ReadFailure::Missing},
                        Case{"missing/below", ReadFailure::Missing},
                        Case{"good/below", ReadFailure::Missing}}) {
    SCOPED_TRACE(c.name);
    for (bool whole : {true, false}) {
      ReadFailure why = ReadFailure::None;
      auto got = whole ? platform::readFile(dir / c.name, 1 << 20, &why)
                       : platform::readFileStart(dir / c.name, 1 << 20, &why);
      EXPECT_EQ(got, std::nullopt);
      EXPECT_EQ(why, c.expected);
    }
  }
  EXPECT_EQ(platform::readFile(dir / "link", 4), bytes("good"));
  // Read as a file, this device would give an empty result, so nullopt shows that it was refused
  // by its kind.
  EXPECT_EQ(platform::readFile("/dev/null", 4), std::nullopt);
}

TEST(Files, AFileWithoutReadPermissionIsUnreadable) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  TempFolder dir;
  dir.write("secret", "x");
  // Only the owner's write bit is set: the file exists and is a regular one, so neither Missing
  // nor NotAFile fits.
  chmod((dir / "secret").c_str(), 0200);
  ReadFailure why = ReadFailure::None;
  EXPECT_EQ(platform::readFile(dir / "secret", 4, &why), std::nullopt);
  EXPECT_EQ(why, ReadFailure::Unreadable);
}

// The last argument is the size limit for the source. "replay" has six bytes, so a limit of 5
// refuses the copy, and the target keeps what the first copy gave it.
TEST(Files, CopyReplacesTheTargetAndFailsForMissingSource) {
  TempFolder dir;
  dir.write("vx_00.rpy", "replay");
  dir.write("vx_01.rpy", "older replay");
  EXPECT_TRUE(platform::copyFile(dir / "vx_00.rpy", dir / "vx_01.rpy", 100));
  EXPECT_EQ(dir.read("vx_01.rpy"), "replay");
  EXPECT_FALSE(platform::copyFile(dir / "missing", dir / "vx_01.rpy", 100));
  EXPECT_FALSE(platform::copyFile(dir / "vx_00.rpy", dir / "vx_01.rpy", 5));
  EXPECT_EQ(dir.read("vx_01.rpy"), "replay");
}

// A link is followed: its target gets the new bytes, the new file made
// beside the target; the link stays a link.
TEST(Files, WritingThroughALinkReplacesItsTargetAndKeepsTheLink) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "elsewhere");
  dir.write("elsewhere/ranking.dat", "old");
  // The link's text is relative to the folder that holds the link, not to the working directory;
  // resolving it the other way would miss the target.
  ASSERT_EQ(symlink("elsewhere/ranking.dat", (dir / "ranking.dat").c_str()), 0);
  ASSERT_EQ(symlink("ranking.dat", (dir / "second").c_str()), 0);  // a link to the link
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("new")));
  ASSERT_TRUE(platform::replaceFile(dir / "second", bytes("newer")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "ranking.dat"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "second"));
  EXPECT_EQ(dir.read("elsewhere/ranking.dat"), "newer");
  // Two listings, because a temporary file could be left beside the link or beside the target.
  EXPECT_EQ(dir.listing(), "elsewhere ranking.dat second ");
  EXPECT_EQ(listing(dir / "elsewhere"), "ranking.dat ");
}

// A link that leads nowhere, in a loop, or to what is not a regular file is
// refused, and nothing is written anywhere.
TEST(Files, WritingThroughALinkThatLeadsNowhereFailsAndWritesNothing) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(symlink("gone/ranking.dat", (dir / "dangling").c_str()), 0);
  // Unlike "dangling", the folder of this target exists, so the write would be possible; a link is
  // still refused when its target is absent.
  ASSERT_EQ(symlink("missing.dat", (dir / "missing").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  ASSERT_EQ(symlink("folder", (dir / "to-folder").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("fifo", (dir / "to-fifo").c_str()), 0);
  // The listing taken before is the reference: a newly made missing.dat, or a temporary file,
  // would change it.
  const std::string before = dir.listing();
  for (const char* name : {"dangling", "missing", "loop", "to-folder", "fifo", "to-fifo", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(platform::replaceFile(dir / name, bytes("new")));
  }
  EXPECT_EQ(dir.listing(), before);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

// What a killed write leaves behind goes with the next write of that file:
// only our own names for that file, only in its folder.
TEST(Files, LeftoversOfAnEarlierWriteGoWithTheNextWriteOfThatFileOnly) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "replay");
  dir.write("ranking.dat", "old");
  // Only the first two names may go: a dot, the file's name, eight lower-case hex digits and .tmp,
  // with or without .old. The rest each miss by one thing: another file's name, capital digits,
  // seven digits, a different ending, no leading dot, another folder.
  for (const char* name : {".ranking.dat.0123abcd.tmp", ".ranking.dat.89ef0123.tmp.old",
                           ".config.ini.0123abcd.tmp", ".ranking.dat.0123ABCD.tmp",
                           ".ranking.dat.0123abc.tmp", ".ranking.dat.0123abcd.tmp.bak",
                           "ranking.dat.0123abcd.tmp", "replay/.ranking.dat.0123abcd.tmp"})
    dir.write(name, "left");
  std::filesystem::create_directory(dir / ".ranking.dat.fedcba98.tmp");  // not a file: kept
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("new")));
  EXPECT_EQ(dir.read("ranking.dat"), "new");
  // The order is by byte value: dots before letters, capitals before small letters, and "0123abc."
  // before "0123abcd" since a dot sorts below d.
  EXPECT_EQ(dir.listing(),
            ".config.ini.0123abcd.tmp .ranking.dat.0123ABCD.tmp .ranking.dat.0123abc.tmp "
            ".ranking.dat.0123abcd.tmp.bak .ranking.dat.fedcba98.tmp ranking.dat "
            "ranking.dat.0123abcd.tmp replay ");
  EXPECT_EQ(listing(dir / "replay"), ".ranking.dat.0123abcd.tmp ");
}

// A write in progress holds a lock on its temporary file; another writer of
// the same file leaves it alone, so neither loses its write.
TEST(Files, ATemporaryFileStillBeingWrittenIsLeftAlone) {
  TempFolder dir;
  dir.write(".ranking.dat.0badf00d.tmp", "in progress");
  int fd = open((dir / ".ranking.dat.0badf00d.tmp").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // flock belongs to the open file, not to the process, so this lock also holds against a second
  // open made by replaceFile in the same process. A read-only descriptor is enough for it.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("new")));
  EXPECT_EQ(dir.listing(), ".ranking.dat.0badf00d.tmp ranking.dat ");
  // Closing the only descriptor drops the lock; from then on the file counts as a leftover, and
  // the next write removes it.
  close(fd);
  EXPECT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("newer")));
  EXPECT_EQ(dir.listing(), "ranking.dat ");
}

// Writers killed at random moments of their saves leave temporary files;
// the next write of the file takes them all away, and the file itself is
// always one whole version.
TEST(Files, KilledWritersLeaveNothingAfterTheNextWrite) {
  TempFolder dir;
  // Equal lengths and different letters: a mixture of both versions or a shortened file equals
  // neither string.
  const std::string first(100000, 'a'), second(100000, 'b');
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes(first)));
  // The loop variable hides the system's kill function, which is why the call below is written
  // with a leading ::.
  for (int kill = 0; kill < 60; ++kill) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the parent's checks or the
      // remaining tests; only the signal ends it.
      for (;;) {
        platform::replaceFile(dir / "ranking.dat", bytes(second));
        platform::replaceFile(dir / "ranking.dat", bytes(first));
      }
    }
    // Waits from 2000 to 5000 microseconds in steps of 500, so that the kills fall at different
    // points of a save.
    usleep(2000 + 500 * (kill % 7));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting until the child is gone means that nothing writes during the read below, and that
    // its locks are released before the next writer starts.
    waitpid(child, &status, 0);
    const std::string now = dir.read("ranking.dat");
    ASSERT_TRUE(now == first || now == second) << now.size() << " bytes";
  }
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("last")));
  EXPECT_EQ(dir.listing(), "ranking.dat ");
  EXPECT_EQ(dir.read("ranking.dat"), "last");
}

// Through a link the leftovers are looked for beside the target.
TEST(Files, LeftoversBesideALinksTargetGoWithTheNextWriteThroughTheLink) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "real");
  dir.write("real/config.ini", "old");
  // Eight zeros are a valid run of hex digits, so this name belongs to the target and has to go.
  dir.write("real/.config.ini.00000000.tmp", "left");
  ASSERT_EQ(symlink("real/config.ini", (dir / "config.ini").c_str()), 0);
  ASSERT_TRUE(platform::replaceFile(dir / "config.ini", bytes("new")));
  EXPECT_EQ(listing(dir / "real"), "config.ini ");
}

// makeFolder reports whether a folder is there afterwards, so a second call succeeds as well. It
// fails when a file holds the name, and it does not make missing parents. fileExists is true for
// folders too.
TEST(Files, FoldersExistAfterMakeFolderWhetherNewOrNot) {
  TempFolder dir;
  EXPECT_FALSE(platform::fileExists(dir / "replay"));
  EXPECT_TRUE(platform::makeFolder(dir / "replay"));
  EXPECT_TRUE(platform::makeFolder(dir / "replay"));
  EXPECT_TRUE(platform::fileExists(dir / "replay"));
  dir.write("ranking.dat", "x");
  EXPECT_FALSE(platform::makeFolder(dir / "ranking.dat"));
  EXPECT_FALSE(platform::makeFolder(dir / "no/such/parent"));
}

TEST(Files, RelativePathsWorkFromTheWorkingDirectory) {
  TempFolder dir;
  std::string before = platform::workingDirectory();
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  // The results are kept and checked only after the way back: an ASSERT that failed in between
  // would leave the whole test process in the temporary folder. "ranking.dat" has no folder part
  // at all, which must mean the current one.
  bool madeFolder = platform::makeFolder("replay");
  bool wroteRanking = platform::replaceFile("ranking.dat", bytes("ranking"));
  bool wroteReplay = platform::replaceFile("replay/vx_00.rpy", bytes("replay"));
  bool copied = platform::copyFile("replay/vx_00.rpy", "replay/vx_01.rpy", 100);
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_TRUE(madeFolder && wroteRanking && wroteReplay && copied);
  EXPECT_EQ(dir.read("ranking.dat"), "ranking");
  EXPECT_EQ(dir.read("replay/vx_01.rpy"), "replay");
  EXPECT_EQ(dir.listing(), "ranking.dat replay ");
}

TEST(Files, WorkingDirectoryIsAbsoluteWithoutTrailingSlash) {
  TempFolder dir;
  std::string before = platform::workingDirectory();
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  std::string here = platform::workingDirectory();
  ASSERT_EQ(chdir(before.c_str()), 0);
  // Compared with the canonical path because the temporary folder may itself be reached through a
  // symbolic link.
  EXPECT_EQ(here, std::filesystem::canonical(dir.path).string());
  EXPECT_NE(here.back(), '/');
}

}  // namespace
