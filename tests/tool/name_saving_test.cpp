// The name the tool registers and sends: the ranking's name rules before
// anything is written or opened, and a config.ini that does not take the
// name told in a box, with the tool ending on -1 and the file left as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "game/records/name_rules.h"
#include "platform/files.h"
#include "platform/headless/shell.h"
#include "platform/headless/tool_dialogs.h"
#include "platform/ini_file.h"
#include "tool/name_registration.h"
#include "tool/pelmora_app.h"
#include "tool/submission.h"
#include "tool/submit_dialog.h"
#include "tool_test_support.h"

using namespace tooltest;
using platform::DialogEvent;
using platform::DialogForm;

namespace {

struct RefusedName {
  std::string name;
  const char* japanese;  // the reason as the box words it
  const char* english;   // the reason as the server answers it
  bool needsSecurityData = false;
};

std::vector<RefusedName> refusedNames() {
  return {
      {"tester ", "名前の最初か最後に空白があります。", "white space at the start or end of the name"},
      {"te\xe2\x80\x8bster", "名前に見えない文字があります。", "invisible character in name"},
      {"\xe3\x85\xa4", "名前に見えない文字があります。", "invisible character in name"},
      {"   ", "名前が空白だけです。", "name is only white space"},
      {"e\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85",
       "名前に結合文字が5つ以上続いています。", "more than 4 combining marks in a row in name"},
      {"\xd0\x90lice", "名前に、ふつう一緒に使わない種類の文字が混ざっています。",
       "name mixes scripts that are not used together", true},
  };
}

// The system's words for the device error an injected write failure sets.
#ifdef _WIN32
const std::string kInjectedErrorText = "";  // in the system's language
#else
const std::string kInjectedErrorText = std::generic_category().message(EIO);
#endif

bool applies(const RefusedName& c) { return !c.needsSecurityData || nameRulesHaveSecurityData(); }

std::string registeredName() {
  return platform::readIniString(configFilePath(), "CONFIG", "NAME", "<none>", 200);
}

}  // namespace

class NameRulesInTheToolTest : public ToolDirTest {
 protected:
  platform::HeadlessToolDialogs dialog;
};

TEST_F(NameRulesInTheToolTest, SendRefusesWithTheServersReasonAndWritesNothing) {
  const std::string config = "[CONFIG]\nSOUND=0\n";
  for (const RefusedName& c : refusedNames()) {
    if (!applies(c)) continue;
    writeFile("config.ini", config);
    dialog.boxes.clear();
    dialog.name = c.name;
    EXPECT_EQ(submitRanking(dialog, passingTable()), kNotSubmitted) << c.name;
    ASSERT_EQ(dialog.boxes.size(), 1u) << c.name;
    const std::string& text = dialog.boxes[0].text;
    EXPECT_EQ(text.find("この名前はランキングに送信できません。"), 0u) << text;
    EXPECT_NE(text.find(c.japanese), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("(") + c.english + ")"), std::string::npos) << text;
    EXPECT_EQ(nameProblem(c.name), c.english);  // the very words the server answers
    EXPECT_TRUE(dialog.boxes[0].ownedByDialog);
    EXPECT_EQ(readText("config.ini"), config) << c.name;
    EXPECT_TRUE(opened().empty()) << c.name;
  }
}

TEST_F(NameRulesInTheToolTest, NamesTheRulesTakeAreSent) {
  for (const std::string name : {"O'Neil", "Taro\xe5\xb1\xb1\xe7\x94\xb0", "\xe5\x90\x8d\xe5\x89\x8d 2"}) {
    platform::headlessShell().openedAddresses.clear();
    dialog.boxes.clear();
    dialog.name = name;
    EXPECT_EQ(submitRanking(dialog, passingTable()), kSubmitted) << name;
    EXPECT_TRUE(dialog.boxes.empty()) << name;
    EXPECT_EQ(opened().size(), 1u) << name;
    EXPECT_EQ(registeredName(), name);
  }
}

// The game needs only a registered name to start: a name the ranking would
// refuse is registered, and a box says why it cannot be sent.
TEST_F(NameRulesInTheToolTest, RegisterFormRegistersARefusedNameAndSaysWhy) {
  for (const RefusedName& c : refusedNames()) {
    if (!applies(c)) continue;
    std::filesystem::remove("config.ini");
    // Quoted, so that white space at its ends is read as part of it.
    writeFile("config.ini", "[CONFIG]\nNAME=\"" + c.name + "\"\n");
    platform::HeadlessToolDialogs form;
    form.events = {DialogEvent::Send};
    // No ranking.dat: the register form with the name that config.ini holds.
    EXPECT_EQ(exitCodeOf([&] { runPelmora(form); }), 0) << c.name;
    EXPECT_EQ(form.name, c.name);
    EXPECT_TRUE(nameRegistered()) << c.name;
    ASSERT_EQ(form.boxes.size(), 1u) << c.name;
    EXPECT_EQ(form.boxes[0].text.find("名前を登録しました。"), 0u) << form.boxes[0].text;
    EXPECT_NE(form.boxes[0].text.find(c.english), std::string::npos) << form.boxes[0].text;
    EXPECT_NE(form.boxes[0].text.find("NAME"), std::string::npos) << form.boxes[0].text;
  }
}

// What stands at config.ini, how the folder behaves, and what the box must
// say. Each case runs the whole tool: a passing ranking, "送信" pressed.
class HostileConfigTest : public ToolDirTest {
 protected:
  void SetUp() override {
    ToolDirTest::SetUp();
    writeRanking(passingTable());
  }
  void TearDown() override {
    platform::files_testing::failStep(platform::files_testing::Step::None);
    ToolDirTest::TearDown();
  }

  // Runs the tool; checks it ended with -1 after one box that names
  // config.ini and the reason, with nothing opened and no "送信しました".
  void expectNotSaved(const std::string& what, const std::string& reason) {
    platform::HeadlessToolDialogs dialog;
    dialog.events = {DialogEvent::Send};
    dialog.name = "";
    EXPECT_EQ(exitCodeOf([&] { runPelmora(dialog); }), -1) << what;
    ASSERT_EQ(dialog.boxes.size(), 1u) << what;
    const std::string& text = dialog.boxes[0].text;
    EXPECT_EQ(text.find("名前を config.ini に保存できませんでした。"), 0u) << what << ": " << text;
    EXPECT_NE(text.find("config.ini: "), std::string::npos) << what << ": " << text;
    EXPECT_NE(text.find(reason), std::string::npos) << what << ": " << text;
    EXPECT_TRUE(opened().empty()) << what;
  }
};

TEST_F(HostileConfigTest, AFolderOrAFailingWriteIsToldAndLeavesTheFileAsItWas) {
  using Step = platform::files_testing::Step;
  {
    std::filesystem::create_directory("config.ini");
    expectNotSaved("a folder", std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_TRUE(std::filesystem::is_directory("config.ini"));
    std::filesystem::remove("config.ini");
  }
  const std::string good = "[CONFIG]\nNAME=tester\nSOUND=0\n";
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename}) {
    writeFile("config.ini", good);
    platform::files_testing::failStep(step);
    expectNotSaved("write failing at step " + std::to_string(static_cast<int>(step)),
                   kInjectedErrorText);
    platform::files_testing::failStep(Step::None);
    EXPECT_EQ(readText("config.ini"), good);
  }
}

// The first start's "登録" is told the same way: the game would otherwise
// ask for a name again at its next start with nothing said.
TEST_F(HostileConfigTest, RegisterFormToldTooAndEndsWithMinusOne) {
  std::filesystem::remove("ranking.dat");
  std::filesystem::create_directory("config.ini");
  platform::HeadlessToolDialogs dialog;
  dialog.events = {DialogEvent::Send};
  EXPECT_EQ(exitCodeOf([&] { runPelmora(dialog); }), -1);
  EXPECT_EQ(dialog.openedForms, std::vector<DialogForm>{DialogForm::RegisterOnly});
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0].text.find("名前を config.ini に保存できませんでした。"), 0u) << dialog.boxes[0].text;
  EXPECT_NE(dialog.boxes[0].text.find(std::make_error_code(std::errc::is_a_directory).message()),
            std::string::npos)
      << dialog.boxes[0].text;
  EXPECT_TRUE(std::filesystem::is_directory("config.ini"));
}

#ifndef _WIN32

TEST_F(HostileConfigTest, SpecialFilesAndLinksAreToldAndLeftInPlace) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO, which must not block", [] { ASSERT_EQ(mkfifo("config.ini", 0600), 0); },
       "not a regular file"},
      {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", "config.ini"); },
       "not a regular file"},
      {"a link loop", [] { fs::create_symlink("config.ini", "config.ini"); },
       "Too many levels of symbolic links"},
      {"a link that leads nowhere", [] { fs::create_symlink("gone/config.ini", "config.ini"); },
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    fs::remove("config.ini");
    c.make();
    const fs::file_status before = fs::symlink_status("config.ini");
    expectNotSaved(c.what, c.reason);
    EXPECT_EQ(fs::symlink_status("config.ini").type(), before.type()) << c.what;
    EXPECT_FALSE(fs::exists("gone")) << c.what;
  }
}

// Permissions hold only for another user than root: as root, the case runs
// in a child process that has become nobody.
std::optional<int> asUnprivileged(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

TEST_F(HostileConfigTest, UnreadableFileOrReadOnlyFolderIsToldWithTheSystemsReason) {
  const std::string good = "[CONFIG]\nNAME=tester\n";
  struct Case {
    const char* what;
    mode_t fileMode, folderMode;
  };
  const Case cases[] = {{"unreadable config.ini", 0000, 0755}, {"read-only folder", 0644, 0555}};
  for (const Case& c : cases) {
    writeFile("config.ini", good);
    ASSERT_EQ(chmod("config.ini", c.fileMode), 0);
    ASSERT_EQ(chmod(".", c.folderMode), 0);
    // The child's answer: 0 when the box said what it should, 1 otherwise.
    const std::optional<int> result = asUnprivileged([&] {
      std::string why;
      if (registerName("someone else", &why)) return 1;
      return why == "Permission denied" ? 0 : 1;
    });
    ASSERT_EQ(chmod(".", 0755), 0);
    ASSERT_EQ(chmod("config.ini", 0644), 0);
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(readText("config.ini"), good) << c.what;
  }
}

#endif
