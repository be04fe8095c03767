// The Windows backend's own behaviour: the whole-file replace with a
// failure at each of its steps and with wide-character names, the instance
// lock seen from a second process, the clock's waits, paths as Windows
// spells them, the companion started by its base name, and the arguments
// a program gets from the wide command line.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "platform/windows/win32_services.h"

namespace {

namespace fs = std::filesystem;
using platform::files_testing::Step;

// Paths to and from the UTF-8 text the platform functions take.
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
// Goes through u8string because path::string() would use the system's code page, which can't spell
// each name used here.
std::string textOf(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// A private folder for one case, removed afterwards.
struct TempFolder {
  TempFolder() {
    std::random_device entropy;
    path = fs::temp_directory_path() / ("vx-win32-" + std::to_string(entropy()));
    fs::create_directories(path);
  }
  ~TempFolder() {
    // The error_code form doesn't throw, which matters in a destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  // Gives UTF-8 text for the platform functions, while write and read below use the wide path
  // directly and so check those functions independently.
  std::string operator/(const std::string& name) const { return textOf(path / pathOf(name)); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path / pathOf(name), std::ios::binary) << text;
  }
  // A missing file reads as an empty string, so tests that care about presence also check
  // listing().
  std::string read(const std::string& name) const {
    std::ifstream in(path / pathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the folder (UTF-8), sorted, each followed by a space.
  std::string listing() const {
    std::vector<std::string> all;
    for (auto& e : fs::directory_iterator(path)) all.push_back(textOf(e.path().filename()));
    // Directory order is unspecified; sorting lets a test compare the whole listing with one
    // string. Subfolders appear by name, without their contents.
    std::sort(all.begin(), all.end());
    std::string names;
    for (auto& n : all) names += n + " ";
    return names;
  }
  fs::path path;
};

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Win32Files, EveryFailingStepKeepsTheOldFileAndLeavesNothingBeside) {
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    TempFolder dir;
    dir.write("ranking.dat", "old contents");
    platform::files_testing::failStep(step);
    EXPECT_FALSE(platform::replaceFile(dir / "ranking.dat", bytes("new contents")));
    // Cleared before the checks, so the injected failure can't reach the next case.
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(dir.read("ranking.dat"), "old contents");
    // The space belongs to listing()'s format. An exact match also shows that no temporary file
    // stayed behind.
    EXPECT_EQ(dir.listing(), "ranking.dat ");
  }
}

TEST(Win32Files, EveryFailingStepLeavesNoFileWhereNoneWas) {
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    TempFolder dir;
    platform::files_testing::failStep(step);
    // There is no old file to fall back on here, so a failure has to leave the folder empty.
    EXPECT_FALSE(platform::replaceFile(dir / "vx_00.rpy", bytes("new")));
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(dir.listing(), "");
  }
}

TEST(Win32Files, TheWriteThroughMoveIsTheFolderFlush) {
  // No separate step follows the move on Windows, so there is none to fail.
  TempFolder dir;
  dir.write("config.ini", "old");
  platform::files_testing::failStep(Step::FolderFlush);
  // The write succeeds although a failure is set, which shows that this step isn't reached.
  EXPECT_TRUE(platform::replaceFile(dir / "config.ini", bytes("new")));
  platform::files_testing::failStep(Step::None);
  EXPECT_EQ(dir.read("config.ini"), "new");
  EXPECT_EQ(dir.listing(), "config.ini ");
}

// What a write cut off by a crash leaves behind goes with the next write of
// that file: only our own names for that file, only in its folder, only files.
TEST(Win32Files, LeftoversOfAnEarlierWriteGoWithTheNextWriteOfThatFileOnly) {
  TempFolder dir;
  fs::create_directory(dir.path / "replay");
  dir.write("ranking.dat", "old");
  // Only the first two names are to go: a leading dot, the file's name, eight hex digits, then
  // .tmp or .tmp.old. The others each miss in one way: another file's name, seven digits, a
  // further suffix, no leading dot, or another folder.
  for (const char* name : {".ranking.dat.0123abcd.tmp", ".ranking.dat.89ef0123.tmp.old",
                           ".config.ini.0123abcd.tmp", ".ranking.dat.0123abc.tmp",
                           ".ranking.dat.0123abcd.tmp.bak", "ranking.dat.0123abcd.tmp",
                           "replay\\.ranking.dat.0123abcd.tmp"})
    dir.write(name, "left");
  fs::create_directory(dir.path / ".ranking.dat.fedcba98.tmp");  // not a file: kept
  ASSERT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("new")));
  EXPECT_EQ(dir.read("ranking.dat"), "new");
  EXPECT_EQ(dir.listing(),
            ".config.ini.0123abcd.tmp .ranking.dat.0123abc.tmp .ranking.dat.0123abcd.tmp.bak "
            ".ranking.dat.fedcba98.tmp ranking.dat ranking.dat.0123abcd.tmp replay ");
  // listing() shows only the folder's own level, so the file in the subfolder is checked
  // separately.
  EXPECT_TRUE(fs::exists(dir.path / "replay" / ".ranking.dat.0123abcd.tmp"));
}

// A write in progress holds its temporary file open without sharing; another
// writer of the same file leaves it alone, so neither loses its write.
TEST(Win32Files, ATemporaryFileStillBeingWrittenIsLeftAlone) {
  TempFolder dir;
  dir.write(".ranking.dat.0badf00d.tmp", "in progress");
  // Share mode 0 makes other attempts to open or delete the file fail while this handle is open,
  // as with a writer still at work.
  HANDLE writer = CreateFileW((dir.path / ".ranking.dat.0badf00d.tmp").c_str(), GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("new")));
  EXPECT_EQ(dir.listing(), ".ranking.dat.0badf00d.tmp ranking.dat ");
  // With the handle closed the same file counts as a leftover, and the next write removes it.
  CloseHandle(writer);
  EXPECT_TRUE(platform::replaceFile(dir / "ranking.dat", bytes("newer")));
  EXPECT_EQ(dir.listing(), "ranking.dat ");
  EXPECT_EQ(dir.read("ranking.dat"), "newer");
}

TEST(Win32Files, JapaneseNamesAreTheNamesOnDisk) {
  TempFolder dir;
  const std::string folder = dir / "セーブ";
  ASSERT_TRUE(platform::makeFolder(folder));
  const std::string file = folder + "\\ランキング.dat";
  ASSERT_TRUE(platform::replaceFile(file, bytes("entries")));
  EXPECT_TRUE(platform::fileExists(file));
  // Asked through the wide path as well: a name garbled the same way on writing and reading would
  // still pass the check above.
  EXPECT_TRUE(fs::exists(dir.path / pathOf("セーブ") / pathOf("ランキング.dat")));
  const auto back = platform::readFile(file, 100);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, bytes("entries"));
  ASSERT_TRUE(platform::copyFile(file, folder + "\\写し.dat", 100));
  EXPECT_EQ(dir.read("セーブ\\写し.dat"), "entries");
}

TEST(Win32Files, AStartReadStopsAtItsCountAndAWholeReadRefusesALongerFile) {
  TempFolder dir;
  dir.write("big", std::string(200000, 'x'));
  // 70000 is more than 64 KiB, so one block of that size would not meet the count.
  const auto head = platform::readFileStart(dir / "big", 70000);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->size(), 70000u);
  platform::ReadFailure why = platform::ReadFailure::None;
  EXPECT_FALSE(platform::readFile(dir / "big", 70000, &why).has_value());
  // The reason tells a file over the limit from one that is absent, so a caller can treat the two
  // differently.
  EXPECT_EQ(why, platform::ReadFailure::TooLarge);
  EXPECT_FALSE(platform::readFile(dir / "missing", 10, &why).has_value());
  EXPECT_EQ(why, platform::ReadFailure::Missing);
}

TEST(Win32Files, OnlyARegularFileOfAtMostTheLimitIsRead) {
  TempFolder dir;
  std::filesystem::create_directories(dir.path / "folder");
  // One file exactly at the limit and one a byte over it pin down that 64 itself is allowed.
  dir.write("exact", std::string(64, 'x'));
  dir.write("big", std::string(65, 'x'));
  const struct {
    std::string path;
    const char* problem;  // nullptr: read whole
  } cases[] = {
      {dir / "absent", "missing"},
      {dir / "folder", "not a regular file"},
      {"NUL", "not a regular file"},  // a device: refused before it is read
      {dir / "big", "larger than 64 bytes"},
      {dir / "exact", nullptr},
  };
  // The problem text is compared whole, so rewording a message means changing the table too.
  for (const auto& c : cases) {
    std::string problem;
    const auto data = platform::readRegularFile(c.path, 64, &problem);
    if (c.problem) {
      EXPECT_FALSE(data.has_value()) << c.path;
      EXPECT_EQ(problem, c.problem) << c.path;
    } else {
      ASSERT_TRUE(data.has_value()) << c.path << ": " << problem;
      EXPECT_EQ(data->size(), 64u);
    }
  }
}

// A second process running lock_holder.exe, talking through pipes.
class LockHolder {
 public:
  // Starts the child with its standard input and output on two pipes. A failed start shows only in
  // started(), so tests check that before they read an answer.
  explicit LockHolder(const std::string& name) {
    // TRUE makes both ends of each pipe inheritable, which the child's ends need.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childOut = nullptr, childIn = nullptr;
    CreatePipe(&fromChild_, &childOut, &inherit, 0);
    CreatePipe(&childIn, &toChild_, &inherit, 0);
    // The parent's ends must not be inherited. A child holding a copy of the write end of its own
    // input would never see that input close, and finish() would wait in vain.
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    // With this flag the child takes all three standard handles from here, so the error handle is
    // filled in as well.
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = childIn;
    start.hStdOutput = childOut;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // CreateProcessW may write into the command line, so it has to be a modifiable string. The
    // program's path is quoted against spaces; the lock name is not, so it must hold none.
    std::wstring command = L"\"" + fs::path(VX_LOCK_HOLDER).make_preferred().wstring() + L"\" " +
                           pathOf(name).wstring();
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &start, &process_);
    // Drops the parent's copies of the child's ends. With the write end still open here, ReadFile
    // would go on waiting after the child had ended.
    CloseHandle(childOut);
    CloseHandle(childIn);
  }
  ~LockHolder() {
    // The child is ended first, while the pipe it writes to is still open.
    finish();
    CloseHandle(fromChild_);
  }
  // The child's first line: "held" or "busy".
  std::string answer() {
    // Reads byte by byte up to the line's end and drops the carriage return that Windows text
    // output adds. A child that never started or has closed its output gives an empty string or
    // the part read so far.
    std::string line;
    char c;
    DWORD got = 0;
    while (started_ && ReadFile(fromChild_, &c, 1, &got, nullptr) && got == 1 && c != '\n')
      if (c != '\r') line += c;
    return line;
  }
  // Closes the child's input, so it lets the lock go and ends.
  void finish() {
    if (toChild_) CloseHandle(toChild_);
    // Cleared handle and flag let finish() run twice, once from a test and again from the
    // destructor.
    toChild_ = nullptr;
    if (!started_) return;
    // Waits for the process to end, for ten seconds at most, so that a stuck child can't hang the
    // test run.
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    started_ = false;
  }
  bool started() const { return started_; }

 private:
  HANDLE fromChild_ = nullptr, toChild_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// The process id separates test programs running side by side, the tick count separates runs. Two
// calls within one tick give the same name.
std::string uniqueLockName() {
  return "vx-test-lock-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64());
}

TEST(Win32InstanceLock, AnotherProcessSeesTheLockAndGetsItOnceItIsFree) {
  const std::string name = uniqueLockName();
  platform::InstanceLock mine;
  // claim() returns true when someone else has the lock, so false means it was obtained.
  ASSERT_FALSE(mine.claim(name));
  {
    LockHolder other(name);
    ASSERT_TRUE(other.started());
    // Reading the answer also keeps the order: the child has tried the lock before this process
    // releases it.
    EXPECT_EQ(other.answer(), "busy");
  }
  mine.release();
  LockHolder other(name);
  ASSERT_TRUE(other.started());
  // Once "held" has arrived the child owns the lock, so the claim below can't get in first.
  EXPECT_EQ(other.answer(), "held");
  platform::InstanceLock second;
  EXPECT_TRUE(second.claim(name));  // held by the other process now
  other.finish();
  // finish() has waited for the child's end, so no further wait is needed here.
  EXPECT_FALSE(second.claim(name));  // its end dropped it
}

TEST(Win32InstanceLock, NamesWithBackslashesAreOneObjectInTheSession) {
  EXPECT_EQ(platform::InstanceLock::lockPath("a\\b"), "Local\\a_b");
  const std::string name = uniqueLockName() + "\\part";
  platform::InstanceLock first, second;
  EXPECT_FALSE(first.claim(name));
  // A second lock object is refused even within the same process.
  EXPECT_TRUE(second.claim(name));
}

TEST(Win32Clock, SleepLastsAtLeastItsLength) {
  platform::Clock& clock = platform::win32Clock();
  const uint32_t start = clock.milliseconds();
  clock.sleep(20);
  // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF6 to 10
  // is 20.
  EXPECT_GE(static_cast<uint32_t>(clock.milliseconds() - start), 20u);
  for (int i = 0; i < 5; ++i) clock.sleep(1);  // short waits keep working
  // The first 20 ms and five waits of 1 ms add up to 25.
  EXPECT_GE(static_cast<uint32_t>(clock.milliseconds() - start), 25u);
}

TEST(Win32Paths, BackslashesAndProgramsInTheirExeFiles) {
  EXPECT_EQ(platform::joinPath("C:\\Games\\tomvela", "data"), "C:\\Games\\tomvela\\data");
  // A drive's root already ends in a separator, so none is added; an empty folder below adds none
  // either.
  EXPECT_EQ(platform::joinPath("C:\\", "ranking.dat"), "C:\\ranking.dat");
  EXPECT_EQ(platform::joinPath("", "config.ini"), "config.ini");
  EXPECT_EQ(platform::programPath("C:\\Games\\tomvela", "pelmora"),
            "C:\\Games\\tomvela\\pelmora.exe");
  // The test program's own folder, where CTest built it.
  const fs::path folder = pathOf(platform::programFolder());
  // Finding this program's own file proves the folder without fixing where the build put it.
  EXPECT_TRUE(fs::exists(folder / "win32_platform_test.exe")) << platform::programFolder();
  TempFolder dir;
  const fs::path before = fs::current_path();
  ASSERT_TRUE(platform::enterFolder(textOf(dir.path)));
  // Compares the folders themselves, as the temporary path may be spelled in another way, such as
  // with short names.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.path));
  EXPECT_FALSE(platform::enterFolder(textOf(dir.path / "missing")));
  EXPECT_FALSE(platform::enterFolder(""));
  // Restored before dir is destroyed, since Windows won't remove the current folder.
  fs::current_path(before);
}

TEST(Win32Paths, ARelativeNameIsMadeFullAgainstTheWorkingFolder) {
  TempFolder dir;
  const fs::path before = fs::current_path();
  ASSERT_TRUE(platform::enterFolder(textOf(dir.path)));
  EXPECT_EQ(pathOf(platform::absolutePath("リプレイ.rpy")), dir.path / pathOf("リプレイ.rpy"));
  // The ".." takes back the folder before it, so "games" drops out of the result.
  EXPECT_EQ(platform::absolutePath("C:\\games\\..\\play.rpy"), "C:\\play.rpy");
  EXPECT_EQ(platform::absolutePath("C:\\play.rpy"), "C:\\play.rpy");
  fs::current_path(before);
}

// A name the system's code page cannot spell reaches the program whole, as
// do quoted spaces and an empty argument.
TEST(Win32Arguments, TheWideCommandLineGivesEveryNameInUtf8) {
  // The build may hand over the path with forward slashes; this turns them into backslashes for
  // the command line.
  const fs::path probe = fs::path(VX_ARGUMENTS_PROBE).make_preferred();
  const fs::path written = probe.parent_path() / "arguments.txt";
  std::error_code ignored;
  // A file from an earlier run would otherwise pass for this probe's output.
  fs::remove(written, ignored);
  std::wstring line = L"\"" + probe.wstring() +
                      L"\" \"C:\\リプレイ\\vx 01.rpy\" caf\u00e9\u202e.rpy \"\" \u263a";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  // The probe has to end before its file is read, or the text might be incomplete.
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(written, std::ios::binary);
  const std::string got(std::istreambuf_iterator<char>(in), {});
  // Four lines for four arguments: the quoted name keeps its space, U+00E9 becomes C3 A9, U+202E
  // becomes E2 80 AE, the empty argument leaves an empty line, and U+263A becomes E2 98 BA. The
  // program's own name is not among them.
  EXPECT_EQ(got, "C:\\リプレイ\\vx 01.rpy\ncaf\xc3\xa9\xe2\x80\xae.rpy\n\n\xe2\x98\xba\n");
  fs::remove(written, ignored);
}

TEST(Win32Shell, TheCompanionStartsByItsBaseName) {
  const fs::path probe = fs::path(VX_COMPANION_PROBE).make_preferred();
  const fs::path marker = probe.parent_path() / "companion-ran.txt";
  std::error_code ignored;
  fs::remove(marker, ignored);
  // Only the base name is passed; the file on disk ends in .exe.
  ASSERT_TRUE(platform::win32Shell().startCompanion(textOf(probe.parent_path()), "companion_probe"));
  // No process handle comes back to wait on, so the marker is polled 200 times at 50 ms, ten
  // seconds in all.
  for (int i = 0; i < 200 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(marker));
  // The marker exists as soon as the probe opens it, which is before the number is written, so the
  // probe gets a moment to finish.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream in(marker);
  // The probe doesn't write -1 when started normally, so a failed open stays distinct from a count
  // of 0.
  int arguments = -1;
  in >> arguments;
  EXPECT_EQ(arguments, 0);  // started with no arguments
  fs::remove(marker, ignored);
}

}  // namespace
