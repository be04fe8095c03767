/*
 * Plays whole sessions of the tool with a scripted user: events are the buttons pressed, answers
 * the replies to the yes/no question, while boxes, openedForms and opened() record what came of
 * them. The name travels from config.ini or the login into the dialog's name box, and from there
 * back into config.ini and into the address when Send is pressed. Which form opens depends on
 * ranking.dat and on a name being registered. Two tests leave runPelmora out and call
 * submitDialogProc or nameForDialog directly, to reach states a full run would hide.
 */
#include "platform/headless/shell.h"
#include "platform/headless/tool_dialogs.h"
#include "tool/submit_dialog.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/user.h"
#include "tool/name_registration.h"
#include "tool/pelmora_app.h"
#include "tool_test_support.h"

using namespace tooltest;
using platform::BoxAnswer;
using platform::DialogEvent;
using platform::DialogForm;

namespace {

// Holds for passingTable() sent under the name "tester", so a change to that table's score, chains
// or date, or to the ranking settings of the tests, changes this text too.
const std::string kSubmitted = std::string(kPage) +
    "?v4=tester&v6=104729&v5=%2025%2f03%2f24&v1=123456&v2=42&v7=7&v3=4783";

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string registeredName() {
  return platform::readIniString(configFilePath(), "CONFIG", "NAME", "<none>", 200);
}

}  // namespace

class SubmitDialogTest : public ToolDirTest {
 protected:
  void SetUp() override {
    ToolDirTest::SetUp();
    // With a passing table the Submit form opens; tests of the register-only form remove
    // ranking.dat again.
    writeRanking(passingTable());
  }
  std::optional<int> run() {
    return exitCodeOf([&] { runPelmora(dialog); });
  }
  platform::HeadlessToolDialogs dialog;
};

TEST_F(SubmitDialogTest, SendAndYesRegistersOpensAndEndsWithZero) {
  writeFile("config.ini", "[CONFIG]\nNAME=tester\nSOUND=0\n");
  dialog.events = {DialogEvent::Send};
  dialog.answers = {BoxAnswer::Yes};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(dialog.openedForms, std::vector<DialogForm>{DialogForm::Submit});
  EXPECT_EQ(opened(), std::vector<std::string>{kSubmitted});
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0].text, "送信しました。このプログラムを終了しますか？");
  EXPECT_EQ(dialog.boxes[0].caption, "");
  EXPECT_EQ(dialog.boxes[0].buttons, platform::BoxButtons::YesNo);
  EXPECT_FALSE(dialog.boxes[0].ownedByDialog);
  EXPECT_EQ(registeredName(), "tester");
  EXPECT_EQ(platform::readIniString(configFilePath(), "CONFIG", "SOUND", "", 20), "0");
}

// Deletes config.ini whenever the question comes, so a second send must
// write the name again.
class ForgetfulDialogs : public platform::HeadlessToolDialogs {
 public:
  BoxAnswer show(const std::string& text, const std::string& caption,
                 platform::BoxButtons buttons, bool ownedByDialog) override {
    // Only the question after a send is met with the deletion; other boxes go straight to the base
    // class.
    if (buttons == platform::BoxButtons::YesNo) {
      // Must be noted before the removal, or it would be false every time.
      writtenBeforeQuestion.push_back(readText("config.ini").has_value());
      std::filesystem::remove("config.ini");
    }
    // The base class still records the box and gives the scripted answer, so the tests can count
    // on both.
    return HeadlessToolDialogs::show(text, caption, buttons, ownedByDialog);
  }
  std::vector<bool> writtenBeforeQuestion;
};

TEST_F(SubmitDialogTest, NoKeepsTheDialogAndSendingTwiceWritesAndOpensTwice) {
  ForgetfulDialogs forgetful;
  // Left empty so that "tester" in the addresses can only have come from config.ini.
  forgetful.name = "";
  writeFile("config.ini", "[CONFIG]\nNAME=tester\n");
  forgetful.events = {DialogEvent::Send, DialogEvent::Send, DialogEvent::ShowRanking};
  forgetful.answers = {BoxAnswer::No, BoxAnswer::No};
  // After the last No the dialog is still up: the page opens, then the
  // script runs out and closes it.
  EXPECT_EQ(exitCodeOf([&] { runPelmora(forgetful); }), 0);
  // The first true would hold without any write, since config.ini was there from the start. The
  // second needs the second send to have written the file anew, with the name still held by the
  // dialog.
  EXPECT_EQ(forgetful.writtenBeforeQuestion, (std::vector<bool>{true, true}));
  EXPECT_EQ(opened(), (std::vector<std::string>{kSubmitted, kSubmitted, kPage}));
  EXPECT_EQ(forgetful.boxes.size(), 2u);
  EXPECT_FALSE(readText("config.ini"));  // the page and the close wrote nothing
}

TEST_F(SubmitDialogTest, CloseAndShowRankingWriteNothing) {
  const std::string config = "[CONFIG]\nSOUND=0\n";
  writeFile("config.ini", config);
  dialog.events = {DialogEvent::ShowRanking, DialogEvent::Close};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(opened(), std::vector<std::string>{kPage});
  EXPECT_EQ(readText("config.ini"), config);
  EXPECT_TRUE(dialog.boxes.empty());
}

TEST_F(SubmitDialogTest, EmptyNameBoxKeepsTheDialog) {
  // The box can only be empty when neither config.ini nor the login has a name.
  RankingTable table = passingTable();
  dialog.name = "";
  // Called directly because runPelmora would fill the empty box with the login name. The result
  // true means that the dialog stays up.
  EXPECT_TRUE(submitDialogProc(dialog, table, DialogForm::Submit, DialogEvent::Send));
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0].text, "名前を入力してくださいまし");
  EXPECT_EQ(dialog.boxes[0].caption, "￣,_√)");
  EXPECT_TRUE(dialog.boxes[0].ownedByDialog);
  EXPECT_TRUE(opened().empty());
  EXPECT_FALSE(readText("config.ini"));
  // Same in the register-only form.
  EXPECT_TRUE(submitDialogProc(dialog, table, DialogForm::RegisterOnly, DialogEvent::Send));
  // The boxes add up over both calls: one from each form.
  EXPECT_EQ(dialog.boxes.size(), 2u);
  EXPECT_FALSE(readText("config.ini"));
}

TEST_F(SubmitDialogTest, NameBoxShowsConfigNameOrLogin) {
  // The name box takes 49 bytes, so a longer login is expected cut as well.
  std::string login = platform::loginName().substr(0, 49);
  struct Case {
    std::optional<std::string> config;
    std::string shown;
  };
  // A missing file, a missing key and an empty NAME all fall back to the login. The marker
  // !NO_NAME! is returned as it stands, although it does not count as a registered name. In the
  // last case 17 characters make 51 bytes, and the 16 that remain whole make 48.
  const Case cases[] = {
      {std::nullopt, login},
      {"[CONFIG]\nSOUND=1\n", login},
      {"[CONFIG]\nNAME=\n", login},
      {"[CONFIG]\nNAME=tester\n", "tester"},
      {"[CONFIG]\nNAME=!NO_NAME!\n", "!NO_NAME!"},
      {"[CONFIG]\nNAME=" + std::string(60, 'n') + "\n", std::string(49, 'n')},
      // 17 three-byte characters: the cut at 49 bytes falls inside the
      // seventeenth, which is dropped whole.
      {"[CONFIG]\nNAME=" + repeat("山", 17) + "\n", repeat("山", 16)},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("config.ini");
    if (c.config) writeFile("config.ini", *c.config);
    EXPECT_EQ(nameForDialog(), c.shown) << c.config.value_or("no config.ini");
  }
}

// Unlike a failed check with a name registered, which ends with -1, the tool goes on to the
// register form after the box and ends with 0.
TEST_F(SubmitDialogTest, RegisterOnlyFormWhenAFailedCheckMeetsNoName) {
  struct Case {
    std::optional<std::string> config;
  };
  const Case cases[] = {{std::nullopt}, {"[CONFIG]\nSOUND=0\n"}, {"[CONFIG]\nNAME=!NO_NAME!\n"}};
  for (const Case& c : cases) {
    std::filesystem::remove("config.ini");
    std::filesystem::remove("ranking.dat");
    // The list is shared by the whole process, so it is emptied for each round.
    platform::headlessShell().openedAddresses.clear();
    if (c.config) writeFile("config.ini", *c.config);
    platform::HeadlessToolDialogs form;
    // ShowRanking comes first to prove that this form opens no page; the send after it registers
    // the name and ends the tool without a question.
    form.events = {DialogEvent::ShowRanking, DialogEvent::Send};
    EXPECT_EQ(exitCodeOf([&] { runPelmora(form); }), 0);
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].text, "(∩ ﾟдﾟ)ファイル無いよ");
    EXPECT_EQ(form.openedForms, std::vector<DialogForm>{DialogForm::RegisterOnly});
    // Holds for the !NO_NAME! round too: the form offers the login and not the marker.
    EXPECT_EQ(form.name, platform::loginName().substr(0, 49));
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(registeredName(), platform::loginName().substr(0, 49));
    EXPECT_TRUE(nameRegistered());
  }
}

// Closing without a name is no failure: the tool ends with 0, and config.ini is not even created.
TEST_F(SubmitDialogTest, RegisterOnlyCloseWritesNothing) {
  std::filesystem::remove("ranking.dat");
  dialog.events = {DialogEvent::Close};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(dialog.openedForms, std::vector<DialogForm>{DialogForm::RegisterOnly});
  EXPECT_FALSE(readText("config.ini"));
}
