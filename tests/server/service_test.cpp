// The server's answers to what browsers and the tool send, over an SQLite
// store in a scratch folder; uploads run the real replay checker on the
// golden replays.
#include "server/ranking_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "support/ranking_test_settings.h"

namespace {

// The service is configured with these settings and submit builds its queries from them, so both
// ends of a test agree.
RankingSettings rankingSettings() { return rankingTestSettings(); }

// Gives each test its own service over an empty store. Requests go straight into handle(), with no
// web server between, and tests judge both the HTML that comes back and the PageView it was made
// from.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart. Tests within one program
    // reuse the same path, so the folder is emptied here as well as in TearDown, which a killed
    // run never reaches.
    dir_ = std::filesystem::temp_directory_path() / ("vx-service-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ServerSettings settings;
    settings.database = "sqlite:" + (dir_ / "ranking.db").string();
    settings.ranking = rankingSettings();
    settings.gameFolder = std::getenv("VX_GAME_DIR");
    settings.checkSeconds = 120;  // sanitizer builds run the checker slowly
    settings.runFolder = (dir_ / "run").string();
    // Kept so that a test can open a second service, or ProofSlots of its own, on the same
    // database and run folder.
    settings_ = settings;
    service_ = std::make_unique<RankingService>(settings);
    // Records what each page was given and still returns the HTML of rankingPage, so one request
    // can be checked at both levels. A service a test builds for itself lacks this hook and adds
    // nothing to views_.
    service_->setPageRenderer([this](const PageView& view) {
      views_.push_back(view);
      return rankingPage(view);
    });
  }
  void TearDown() override {
    // The service goes first, so that its store is closed before the files under it are removed.
    service_.reset();
    std::filesystem::remove_all(dir_);
  }
  // The query is passed on as it stands, so callers write their own percent escapes.
  HttpResponse get(const std::string& query) {
    HttpRequest r;
    r.query = query;
    return service_->handle(r);
  }
  // Submits as the tool does, through a query built by submissionQuery. The entry's values are the
  // score's low word, its high word, the chain and the A.C.
  HttpResponse submit(const std::string& name, RankingEntry e) {
    return get(submissionQuery(name, " 25/03/24", e, rankingSettings()));
  }
  // A length of -2 states the body's true size. Any other value is sent as given: -1 stands for no
  // stated length, and a false size can be claimed without building such a body.
  HttpResponse post(const std::string& body, int64_t length = -2,
                    const std::string& type = "multipart/form-data; boundary=XyZ",
                    const std::string& address = "192.0.2.1") {
    HttpRequest r;
    r.remoteAddress = address;
    r.method = "POST";
    r.contentType = type;
    r.contentLength = length == -2 ? static_cast<int64_t>(body.size()) : length;
    // The position is shared and not captured by value, so copies of the reader go on from the
    // same place in the body.
    auto at = std::make_shared<size_t>(0);
    r.readBody = [body, at, this](char* buffer, size_t n) {
      ++bodyReads_;
      // Hands out at most n bytes and then 0 once the body is used up. The position never passes
      // the end, so the subtraction cannot wrap.
      size_t k = std::min(n, body.size() - *at);
      std::copy_n(body.data() + *at, k, buffer);
      *at += k;
      return k;
    };
    return service_->handle(r);
  }
  // The boundary has to match the one in post's default content type. Name and replay go in
  // unescaped, which lets a test send bytes a browser would not.
  static std::string form(const std::string& name, const std::string& replay) {
    return "--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + name +
           "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"replay\"; filename=\"vx_01.rpy\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           replay + "\r\n--XyZ--\r\n";
  }
  static std::string fixture(const char* name) {
    auto bytes = platform::readFile(std::string(std::getenv("VX_SOURCE_DIR")) + "/tests/fixtures/" + name,
                                     1 << 20);
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. A fixture that
    // cannot be read fails the test here and goes on as an empty string.
    EXPECT_TRUE(bytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "";
  }

  std::filesystem::path dir_;
  ServerSettings settings_;
  std::unique_ptr<RankingService> service_;
  std::vector<PageView> views_;  // what each page was given, in order
  // Counts calls of the body reader, not bytes, so 0 proves that the body was never asked for.
  int bodyReads_ = 0;
};

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ServiceTest, ASubmissionIsShownMarkedOnThePageThatHoldsIt) {
  for (int i = 0; i < 150; ++i) ASSERT_EQ(submit("p" + std::to_string(i), {20000u + i, 0, 3, 1}).status, "200 OK");
  // The scores run from 20000 to 20149. p149 down to p11 are 139 better entries and p10 ties at
  // rank 140, so the later submission gets 141.
  HttpResponse r = submit("late", {20010, 0, 3, 1});  // rank 141: p10 has the same score first
  ASSERT_EQ(r.status, "200 OK") << r.body;
  EXPECT_NE(r.body.find("<tr class=\"mark\" id=\"you\"><td>141</td><td class=\"name\">late</td>"),
            std::string::npos);
  EXPECT_NE(r.body.find("page 2"), std::string::npos);
  EXPECT_NE(r.body.find("rel=\"prev\""), std::string::npos);
  // 151 entries at 100 a page end on page 2, so there is a way back but none forward.
  EXPECT_EQ(r.body.find("rel=\"next\""), std::string::npos);
  EXPECT_EQ(count(r.body, "<tr class=\"mark\""), 1u);
  ASSERT_FALSE(views_.empty());
  EXPECT_EQ(views_.back().markedRank, 141);
  EXPECT_EQ(views_.back().rankingSize, 151);
  EXPECT_EQ(views_.back().matchCount, 151);
  // The page that holds a name, by its address.
  ASSERT_EQ(get("name=p3").status, "200 OK");
  EXPECT_EQ(views_.back().markedName, "p3");
  // p4 to p149 are 146 better entries and "late" is one more, which puts p3 at 148.
  EXPECT_EQ(views_.back().markedRank, 148);
  // The index counts from 0, while the address counts from 1: (148 - 1) / 100 = 1 is the page
  // reached by page=2.
  EXPECT_EQ(views_.back().pageIndex, 1);
  ASSERT_EQ(get("name=nobody").status, "200 OK");
  // Rank 0 means that no row is marked. An unknown name is still answered 200 with a page, and the
  // notice tells why nothing stands out.
  EXPECT_EQ(views_.back().markedRank, 0);
  EXPECT_NE(views_.back().notice.find("no entry"), std::string::npos);
  // An equal score keeps the entry and says so.
  r = submit("late", {20010, 0, 9, 9});
  EXPECT_NE(r.body.find("not better"), std::string::npos);
  // The chain is still 3 and not the 9 just sent, so nothing of the equal submission was taken
  // over.
  EXPECT_NE(r.body.find("<td>141</td><td class=\"name\">late</td><td>00000020010</td><td>3</td>"),
            std::string::npos);
}

TEST_F(ServiceTest, PagesAndSearchesAnswerInRankOrder) {
  for (int i = 0; i < 120; ++i) ASSERT_EQ(submit("n" + std::to_string(i), {20000u + i, 0, 3, 1}).status, "200 OK");
  ASSERT_EQ(submit("<b>&%x", {10, 0, 1, 1}).status, "200 OK");
  HttpResponse first = get("");
  // This pattern matches unmarked rows alone, since a marked row opens with a class attribute. The
  // counts hold because none of these requests names an entry.
  EXPECT_EQ(count(first.body, "<tr><td>"), 100u);
  EXPECT_NE(first.body.find("<td>1</td><td class=\"name\">n119</td>"), std::string::npos);
  EXPECT_NE(first.body.find("href=\"vx_ranking.cgi?page=2\""), std::string::npos);
  HttpResponse second = get("page=2");
  EXPECT_EQ(count(second.body, "<tr><td>"), 21u);
  // n119 leads with 20119 and each rank down is one number less, so rank 101 is n19. The entry
  // with score 10 comes last, at 121.
  EXPECT_NE(second.body.find("<td>101</td><td class=\"name\">n19</td>"), std::string::npos);
  // The search is literal, shown escaped, and kept in the paging links.
  HttpResponse found = get("search=%3cb%3e%26%25");
  EXPECT_EQ(count(found.body, "<tr><td>"), 1u);
  EXPECT_NE(found.body.find("<td>121</td><td class=\"name\">&lt;b&gt;&amp;%x</td>"), std::string::npos);
  EXPECT_NE(found.body.find("value=\"&lt;b&gt;&amp;%\""), std::string::npos);
  // The link is built anew from the decoded text: the escapes come back in upper case, and the
  // separator is written as an HTML entity inside the attribute.
  EXPECT_NE(found.body.find("vx_ranking.cgi?search=%3Cb%3E%26%25&amp;proven=1"), std::string::npos);
  EXPECT_EQ(views_.back().matchCount, 1);
  // A search narrows matchCount and leaves rankingSize, and the ranks shown, those of the whole
  // ranking.
  EXPECT_EQ(views_.back().rankingSize, 121);
  EXPECT_EQ(count(get("search=n11").body, "<tr><td>"), 11u);  // n11, n110..n119
  EXPECT_EQ(views_.back().matchCount, 11);
  get("page=2");
  EXPECT_EQ(views_.back().matchCount, 121);
  get("proven=1");
  EXPECT_EQ(views_.back().matchCount, 0);
  EXPECT_EQ(count(get("search=n1+").body, "<tr><td>"), 0u);   // "+" is a blank
  // In order: a page below 1, a page that is no number, a repeated key, an unknown key, a broken
  // escape, a UTF-8 lead byte without its follower, an encoded surrogate, a byte UTF-8 never uses,
  // an overlong form, and a search that is too long.
  for (const std::string& bad : {std::string("page=0"), std::string("page=x"), std::string("page=2&page=3"),
                                   std::string("what=1"), std::string("search=%zz"),
                                   std::string("search=%C3"), std::string("search=%ED%A0%80"),
                                   std::string("name=%FF"), std::string("replay=ab%C0%AF"),
                                   std::string("search=") + std::string(200, 'x')}) {
    HttpResponse r = get(bad);
    EXPECT_EQ(r.status, "400 Bad Request") << bad;
    // rfind with position 0 can match at the start alone, so this checks how the body begins.
    EXPECT_EQ(r.body.rfind("refused: ", 0), 0u) << r.body;
  }
}

TEST_F(ServiceTest, NamesTheToolCannotSendAreRefusedWithAReason) {
  struct Case {
    std::string name;
    const char* reason;
  };
  // The literals are split because a \x escape takes in every hex digit after it: "\x01b" would be
  // the single byte 0x1b. The last name starts with a continuation byte, which cannot begin a
  // UTF-8 character.
  const Case cases[] = {
      {"a\x01" "b", "control"},
      {"ab\xe2\x80\xae" "cd", "bidirectional"},
      {"\xef\xbb\xbf" "ab", "byte-order"},
      {"\x93\xfa", "UTF-8"},
  };
  for (const Case& c : cases) {
    HttpResponse r = submit(c.name, {20000, 0, 3, 1});
    EXPECT_EQ(r.status, "400 Bad Request");
    EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
  }
  EXPECT_EQ(count(get("").body, "<tr><td>"), 0u);
}

// Turns on when the name rules give look-alikes one skeleton.
TEST_F(ServiceTest, ANewNameTooLikeAStoredOneIsRefusedWithTheName) {
  if (nameSkeleton("AIice") != nameSkeleton("Alice"))
    GTEST_SKIP() << "nameSkeleton does not yet make \"AIice\" (capital I) and \"Alice\" one skeleton";
  ASSERT_EQ(submit("Alice", {20000, 0, 3, 1}).status, "200 OK");
  // The better score does not help: likeness to a stored name refuses the submission whatever it
  // scored.
  HttpResponse r = submit("AIice", {30000, 0, 3, 1});
  EXPECT_EQ(r.status, "409 Conflict");
  EXPECT_EQ(r.body, "refused: too like Alice\n");
  // The stored name itself does not count as its own look-alike and can still improve.
  EXPECT_EQ(submit("Alice", {40000, 0, 3, 1}).status, "200 OK");
  EXPECT_EQ(views_.back().matchCount, 1);
}

TEST_F(ServiceTest, AReplayThatPlaysTheStoredEntryProvesIt) {
  const std::string replay = fixture("overheat-fever.rpy");  // 513863, chain 104, A.C 14
  ASSERT_EQ(submit("fan", {513863, 0, 104, 14}).status, "200 OK");
  ASSERT_EQ(submit("other", {513864, 0, 104, 14}).status, "200 OK");
  // The entry of "other" is one point above what the replay plays, so the replay does not prove
  // it.
  HttpResponse r = post(form("other", replay));
  EXPECT_EQ(r.status, "400 Bad Request");
  EXPECT_NE(r.body.find("the replay plays score 00000513863, chain 104, A.C 14"), std::string::npos) << r.body;

  std::string tampered = replay;
  // 513863 is odd, so clearing its lowest bit makes the file claim 513862 while the recorded play
  // still scores 513863. The checker must compare the two, not trust the number in the file.
  tampered[151232] ^= 1;  // the recorded score
  r = post(form("fan", tampered));
  EXPECT_EQ(r.status, "400 Bad Request");
  EXPECT_NE(r.body.find("records the score 513862 but its play scores 513863"), std::string::npos) << r.body;
  EXPECT_EQ(get("proven=1").body.find("fan"), std::string::npos);

  // A proof needs the chain and the A.C too, not the score alone.
  ASSERT_EQ(submit("chainy", {513863, 0, 105, 14}).status, "200 OK");
  ASSERT_EQ(submit("acy", {513863, 0, 104, 15}).status, "200 OK");
  for (const char* name : {"chainy", "acy"}) {
    r = post(form(name, replay));
    EXPECT_EQ(r.status, "400 Bad Request") << name;
    EXPECT_NE(r.body.find("the replay plays score 00000513863, chain 104, A.C 14"), std::string::npos) << r.body;
  }

  r = post(form("fan", replay));
  // A 303 makes the browser fetch the next page with GET, so reloading that page does not send the
  // upload again.
  ASSERT_EQ(r.status, "303 See Other") << r.body;
  const auto location = std::find_if(r.headers.begin(), r.headers.end(), [](auto& h) { return h.first == "Location"; });
  ASSERT_NE(location, r.headers.end());
  // The fragment is the id that the marked row carries, so the browser scrolls to the entry.
  EXPECT_EQ(location->second, "vx_ranking.cgi?name=fan#you");
  r = get("name=fan");
  EXPECT_NE(r.body.find("<td class=\"name\">fan</td><td>00000513863</td><td>104</td><td>14</td><td> 25/03/24</td>"
                        "<td><a class=\"proven\""),
            std::string::npos);
  // The same bytes prove no other entry, even one with the same values.
  ASSERT_EQ(submit("copy", {513863, 0, 104, 14}).status, "200 OK");
  // The values of "copy" match the replay in full, so what refuses it is that these bytes already
  // belong to fan.
  r = post(form("copy", replay));
  EXPECT_EQ(r.status, "409 Conflict");
  EXPECT_NE(r.body.find("this replay already proves the entry of fan"), std::string::npos) << r.body;
  HttpResponse proven = get("proven=1");
  EXPECT_EQ(count(proven.body, "<tr><td>"), 1u);
  // Rank 2 comes from the whole ranking, where "other" leads with 513864, although fan is the
  // first row of the proven list.
  EXPECT_NE(proven.body.find("<td>2</td><td class=\"name\">fan</td>"), std::string::npos);
  HttpResponse download = get("replay=fan");
  EXPECT_EQ(download.status, "200 OK");
  EXPECT_EQ(download.contentType, "application/octet-stream");
  EXPECT_EQ(download.body, replay);
  ASSERT_EQ(download.headers.size(), 1u);
  EXPECT_EQ(download.headers[0].second, "attachment; filename=\"fan-00000513863.rpy\"; filename*=UTF-8''fan-00000513863.rpy");
  // The entry exists but has no proof, so there is no replay to hand out.
  EXPECT_EQ(get("replay=other").status, "404 Not Found");
}

TEST_F(ServiceTest, UploadsOfTheWrongShapeAreRefusedBeforeTheChecker) {
  // The entry is stored with the replay's true values, so each refusal below comes from the shape
  // of the upload and not from a missing or different entry.
  ASSERT_EQ(submit("fan", {513863, 0, 104, 14}).status, "200 OK");
  const std::string replay = fixture("overheat-fever.rpy");
  struct Case {
    const char* what;
    std::string body;
    const char* reason;
  };
  const Case cases[] = {
      {"one byte short", form("fan", replay.substr(1)), "exactly 151244 bytes"},
      {"one byte long", form("fan", replay + "x"), "exactly 151244 bytes"},
      {"no such entry", form("nobody", replay), "no entry"},
      {"no replay part", "--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nfan\r\n--XyZ--\r\n",
       "needs a name and a replay"},
      {"broken parts", "--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nfan", "malformed"},
      {"bad name", form("a\x02", replay), "control"},
  };
  for (const Case& c : cases) {
    HttpResponse r = post(c.body);
    EXPECT_EQ(r.status, "400 Bad Request") << c.what;
    EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.what << ": " << r.body;
  }
  EXPECT_NE(post(form("fan", replay), -2, "text/plain").body.find("multipart"), std::string::npos);
  // Too large or of no stated length: refused before one byte is read.
  bodyReads_ = 0;
  // The body is of ordinary size and the stated length alone is too large, so the refusal rests on
  // the header.
  EXPECT_EQ(post(form("fan", replay), kMaxUploadBytes + 1).status, "413 Content Too Large");
  EXPECT_EQ(post(form("fan", replay), -1).status, "411 Length Required");
  EXPECT_EQ(bodyReads_, 0);
  EXPECT_EQ(get("proven=1").body.find("fan"), std::string::npos);
}

// Settings files a hostile or careless set-up leaves: a clear 500 at once.
TEST(ServiceSettings, AHostileSettingsFileGetsAReasonNeverAHang) {
  auto dir = std::filesystem::temp_directory_path() / ("vx-settings-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder");
  // Opening a FIFO for reading blocks until a writer comes, and none does here. The kind of file
  // has to be known before such an open.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The link leads to a device that never ends, so the check has to follow links and look at what
  // they point to.
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  {
    // The block closes the streams, and so writes out their contents, before the service reads the
    // files.
    std::ofstream big(dir / "big");
    // The DATABASE line at the top is well formed, so the size is the one thing to refuse: 70000
    // filler bytes against a limit of 65536.
    big << "[SERVER]\nDATABASE=sqlite:" << (dir / "db").string() << "\n" << std::string(70000, ';');
    std::ofstream noRanking(dir / "no-ranking");
    // Here the server's own file is in order and the ranking settings it names are the FIFO, so
    // the second file needs the same check as the first.
    noRanking << "[SERVER]\nDATABASE=sqlite:" << (dir / "db").string() << "\nSETTINGS=" << (dir / "fifo").string()
              << "\n";
    std::ofstream empty(dir / "empty");
  }
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"absent", "is missing"},
      {"folder", "not a regular file"},
      {"fifo", "not a regular file"},
      {"zero", "not a regular file"},
      {"big", "larger than 65536 bytes"},
      {"empty", "no DATABASE"},
      {"no-ranking", "missing or not a regular file"},
  };
  for (const Case& c : cases) {
    // Set before the service is built, which is given no settings and finds its file through this
    // variable.
    setenv("VX_RANKING_CONFIG", (dir / c.file).c_str(), 1);
    RankingService service;
    auto start = std::chrono::steady_clock::now();
    HttpResponse r = service.handle(HttpRequest{});
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_EQ(r.status, "500 Internal Server Error") << c.file;
    EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.file << ": " << r.body;
  }
  // The environment belongs to the whole process, so later tests would otherwise inherit the last
  // path.
  unsetenv("VX_RANKING_CONFIG");
  std::filesystem::remove_all(dir);
}

TEST(ServiceSettings, AnUnopenableDatabaseIsUnavailableNotUnconfigured) {
  ServerSettings settings;
  // SQLite creates a missing file but not a missing folder, so this open fails.
  settings.database = "sqlite:/nonexistent-folder/ranking.db";
  settings.ranking = rankingSettings();
  RankingService service(settings);
  HttpResponse r = service.handle(HttpRequest{});
  EXPECT_EQ(r.status, "503 Service Unavailable");
  EXPECT_NE(r.body.find("busy or down"), std::string::npos);
  // The database's own words and its path are for the log only.
  EXPECT_EQ(r.body.find("nonexistent-folder"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("unable to open"), std::string::npos) << r.body;
  ASSERT_EQ(r.headers.size(), 1u);
  // Unlike a faulty settings file, which gives a 500, this state may pass, so the client is told
  // to try again later.
  EXPECT_EQ(r.headers[0].first, "Retry-After");
}

TEST(Downloads, AreNamedByTheNameAndScoreWithAPlainFallback) {
  struct Case {
    std::string file, header;
  } cases[] = {
      {"fan-00000513863.rpy", "attachment; filename=\"fan-00000513863.rpy\"; filename*=UTF-8''fan-00000513863.rpy"},
      {"\xE5\xA4\xAA\xE9\x83\x8E a\"b-01.rpy",
       "attachment; filename=\"___a_b-01.rpy\"; filename*=UTF-8''%E5%A4%AA%E9%83%8E%20a%22b-01.rpy"},
      {"x\\y;z\r\n.rpy", "attachment; filename=\"x_y_z__.rpy\"; filename*=UTF-8''x%5Cy%3Bz%0D%0A.rpy"},
  };
  // The plain name gets one underscore for each character, not each byte: the second case opens
  // with two characters of three bytes and a blank, which gives three. The extended form keeps the
  // full name in percent escapes, so a quote cannot end the value and CR LF cannot end the header.
  for (const Case& c : cases) EXPECT_EQ(attachmentDisposition(c.file), c.header);
}

TEST(ResponseText, CarriesStatusTypeAndLength) {
  HttpResponse r;
  r.status = "404 Not Found";
  r.contentType = "text/plain";
  r.headers.push_back({"Retry-After", "2"});
  r.body = "gone\n";
  // Compares the whole text, so the order counts as well: the response's own headers stand between
  // the fixed ones and the length. The length covers the body alone, 5 bytes with its newline.
  EXPECT_EQ(responseText(r),
            "Status: 404 Not Found\r\nContent-Type: text/plain\r\nCache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\nRetry-After: 2\r\nContent-Length: 5\r\n\r\ngone\n");
}

}  // namespace

namespace {

// The bound on replay checks holds between processes, as between FastCGI
// workers, and a killed holder frees its slot at once.
TEST(ProofSlotsTest, BoundChecksAcrossProcessesAndOnePerClient) {
  const auto dir = std::filesystem::temp_directory_path() / ("vx-slots-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::string error;
  // Three objects on one folder stand for three workers. They share nothing in memory, so the
  // bound of 2 has to hold through the folder.
  ProofSlots a(dir.string(), 2), b(dir.string(), 2), c(dir.string(), 2);
  EXPECT_EQ(a.take("192.0.2.1", error), ProofSlots::Outcome::Taken) << error;
  // One of the two slots is still free here, so it is the address that refuses.
  EXPECT_EQ(b.take("192.0.2.1", error), ProofSlots::Outcome::ClientBusy);
  EXPECT_EQ(b.take("192.0.2.2", error), ProofSlots::Outcome::Taken);
  EXPECT_EQ(c.take("192.0.2.3", error), ProofSlots::Outcome::Full);
  a.release();
  EXPECT_EQ(c.take("192.0.2.3", error), ProofSlots::Outcome::Taken);
  c.release();
  // With all slots given back before the fork, the two that the child takes are the only ones
  // held.
  b.release();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    ProofSlots one(dir.string(), 2), two(dir.string(), 2);
    std::string why;
    const bool taken = one.take("198.51.100.1", why) == ProofSlots::Outcome::Taken &&
                       two.take("198.51.100.2", why) == ProofSlots::Outcome::Taken;
    // The byte is sent after both attempts, so once the parent has read it the slots are known to
    // be held or to have failed.
    if (write(ready[1], taken ? "y" : "n", 1) != 1) _exit(1);
    // Keeps the slots until the kill. SIGKILL cannot be caught, so neither release nor a
    // destructor runs in the child.
    pause();
    // _exit leaves without the exit handlers and buffered output that the child copied from the
    // test program.
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(a.take("192.0.2.9", error), ProofSlots::Outcome::Full);
  kill(holder, SIGKILL);
  // Waits until the child is really gone, since kill returns before that. Its slots are then free
  // without any clean-up by the parent.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(a.take("192.0.2.9", error), ProofSlots::Outcome::Taken);
  a.release();
  close(ready[0]);
  close(ready[1]);
  std::filesystem::remove_all(dir);
}

}  // namespace

// With every check slot held elsewhere an upload is answered at once, and
// a second upload of one address while its first is checked is refused.
TEST_F(ServiceTest, UploadsBeyondTheCheckBoundAreAnsweredAtOnce) {
  ASSERT_EQ(submit("fan", {513863, 0, 104, 14}).status, "200 OK");
  const std::string replay = fixture("overheat-fever.rpy");
  std::string error;
  // Built with the service's own folder and bound, so these two compete with its uploads. The test
  // depends on that bound being 2: with more, the upload below would find a slot.
  ProofSlots one(settings_.runFolder, settings_.checks), two(settings_.runFolder, settings_.checks);
  ASSERT_EQ(one.take("198.51.100.1", error), ProofSlots::Outcome::Taken) << error;
  // One slot is still free, so the 429 is owed to the address, which already has a check under
  // way.
  HttpResponse r = post(form("fan", replay), -2, "multipart/form-data; boundary=XyZ", "198.51.100.1");
  EXPECT_EQ(r.status, "429 Too Many Requests") << r.body;
  ASSERT_EQ(two.take("198.51.100.2", error), ProofSlots::Outcome::Taken) << error;
  auto start = std::chrono::steady_clock::now();
  // Sent from post's default address, which holds no slot, so this time the full bound refuses it.
  r = post(form("fan", replay));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_EQ(r.status, "503 Service Unavailable") << r.body;
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].first, "Retry-After");
  EXPECT_EQ(get("proven=1").body.find("fan"), std::string::npos);
}

// A store file found damaged when it is opened is neither read nor written:
// every request is answered 503 with Retry-After, and the client hears
// nothing of the file or the database's words.
TEST_F(ServiceTest, ADamagedStoreIsAnsweredBusyAndNotTouched) {
  for (int i = 0; i < 300; ++i) ASSERT_EQ(submit("d" + std::to_string(i), {20000u + i, 0, 3, 1}).status, "200 OK");
  service_.reset();  // closes the store, folding its log into the file
  const auto db = dir_ / "ranking.db";
  const auto size = std::filesystem::file_size(db);
  // An SQLite file is a whole number of pages long, so one byte less is enough to show that it was
  // cut.
  std::filesystem::resize_file(db, size - 1);
  // Damage is looked for when the store is opened, so a new service is needed to meet it.
  service_ = std::make_unique<RankingService>(settings_);
  // Three reads and one submission, so the write path is shown to be refused as well.
  for (const std::string& query : {std::string(""), std::string("page=2"), std::string("search=d12"),
                                   submissionQuery("late", " 25/03/24", {30000, 0, 3, 1}, rankingSettings())}) {
    HttpResponse r = get(query);
    EXPECT_EQ(r.status, "503 Service Unavailable") << query;
    EXPECT_EQ(r.body.find("ranking.db"), std::string::npos) << r.body;
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].first, "Retry-After");
  }
  EXPECT_EQ(std::filesystem::file_size(db), size - 1);  // nothing written into it
}
