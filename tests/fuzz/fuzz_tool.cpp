// The tool from its start over any files: ranking.dat (the first 528 bytes
// of the input), then config.ini and data/ranking.ini (the rest, split at its
// first zero byte). The tool runs its start-up checks and its dialog with
// "送信", "ランキング表示" and the close box pressed; a table whose only fault
// is its checksum runs again with the checksum made right, so the address
// is built for every kind of entry. The address must carry the name and the
// date percent-encoded so that they decode to what the tool showed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/records/ranking_table.h"
#include "platform/headless/backend.h"
#include "platform/headless/shell.h"
#include "platform/headless/tool_dialogs.h"
#include "platform/platform.h"
#include "tool/pelmora_app.h"
#include "tool/ranking_settings.h"
#include "tool/startup_checks.h"

namespace {

using platform::DialogEvent;

bool reserved(unsigned char c) { return (c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x3F); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // the encoding writes lowercase digits only
}

// The value of one query key, percent-decoded; checks that no byte that
// needs encoding went out plain.
std::string decoded(std::string_view encoded) {
  std::string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(encoded[i]);
    if (c != '%') {
      FUZZ_CHECK(!reserved(c));
      out += static_cast<char>(c);
      continue;
    }
    FUZZ_CHECK(i + 2 < encoded.size());
    int high = hexDigit(encoded[i + 1]), low = hexDigit(encoded[i + 2]);
    FUZZ_CHECK(high >= 0 && low >= 0);
    char byte = static_cast<char>(high * 16 + low);
    FUZZ_CHECK(reserved(static_cast<unsigned char>(byte)));
    out += byte;
    i += 2;
  }
  return out;
}

std::string upToZero(const std::string& s) { return s.substr(0, s.find('\0')); }

// The text between key and the next "&", which every value's encoding keeps out.
std::string_view valueOf(std::string_view query, std::string_view key) {
  size_t at = query.find(key);
  FUZZ_CHECK(at != std::string_view::npos);
  std::string_view rest = query.substr(at + key.size());
  return rest.substr(0, rest.find('&'));
}

void checkAddress(const std::string& address, const RankingSettings& settings,
                  const std::string& name, const RankingTable& table) {
  const std::string page = rankingPageAddress(settings) + "?";
  FUZZ_CHECK(address.compare(0, page.size(), page) == 0);
  std::string_view query = std::string_view(address).substr(page.size() - 1);
  FUZZ_CHECK(query.starts_with("?v4="));
  FUZZ_CHECK(decoded(valueOf(query, "?v4=")) == upToZero(name));
  FUZZ_CHECK(decoded(valueOf(query, "&v5=")) == upToZero(table.dateText(0)));
  FUZZ_CHECK(valueOf(query, "&v1=") == std::to_string(static_cast<int32_t>(table.scoreLow[0])));
  FUZZ_CHECK(valueOf(query, "&v2=") == std::to_string(table.chain[0]));
  FUZZ_CHECK(valueOf(query, "&v7=") == std::to_string(table.bestFeverChain[0]));
  // The keys in their order, the entry check value last.
  size_t v6 = query.find("&v6="), v5 = query.find("&v5="), v3 = query.find("&v3=");
  FUZZ_CHECK(v6 < v5 && v5 < query.find("&v1=") && query.find("&v7=") < v3);
  FUZZ_CHECK(query.find('&', v3 + 1) == std::string_view::npos && v3 + 4 < query.size());
}

// One run of the tool over the files as they lie; its exit code.
int runTool() {
  platform::HeadlessToolDialogs& dialog = platform::headlessToolDialogs();
  dialog = platform::HeadlessToolDialogs{};
  dialog.events = {DialogEvent::Send, DialogEvent::ShowRanking, DialogEvent::Close};
  dialog.answers = {platform::BoxAnswer::No};  // keep the dialog open after sending
  platform::headlessShell().openedAddresses.clear();
  try {
    runPelmora(dialog);
  } catch (const platform::ProcessExit& exit) {
    return exit.code;
  }
}

void runAndCheck() {
  RankingTable table;
  const RankingCheck check = checkRankingFile(table);
  const int code = runTool();
  platform::HeadlessToolDialogs& dialog = platform::headlessToolDialogs();
  const auto& addresses = platform::headlessShell().openedAddresses;
  if (check != RankingCheck::Passed) {
    FUZZ_CHECK(code == -1 || (code == 0 && !dialog.openedForms.empty()));
    FUZZ_CHECK(addresses.empty());
    return;
  }
  FUZZ_CHECK(code == 0);
  FUZZ_CHECK(dialog.openedForms.size() == 1 && dialog.openedForms[0] == platform::DialogForm::Submit);
  const ToolRankingSettings settings = loadRankingSettings();
  if (!settings.settings) {
    FUZZ_CHECK(addresses.empty());
    return;
  }
  std::string name = dialog.name.substr(0, 199);
  if (name.empty()) {
    FUZZ_CHECK(addresses.size() == 1);  // the ranking page alone
  } else {
    FUZZ_CHECK(addresses.size() == 2);
    checkAddress(addresses[0], *settings.settings, name, table);
  }
  FUZZ_CHECK(addresses.back() == rankingPageAddress(*settings.settings));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::useHeadless();
  static const bool entered = [] {
    std::filesystem::current_path(fuzz::scratchFolder());
    std::filesystem::create_directory("data");
    return true;
  }();
  (void)entered;

  const size_t rankingSize = std::min(size, kRankingFileSize);
  const uint8_t* rest = data + rankingSize;
  const uint8_t* end = data + size;
  const uint8_t* zero = std::find(rest, end, 0);
  auto layFiles = [&](const uint8_t* ranking) {
    fuzz::writeFile("ranking.dat", ranking, rankingSize);
    std::error_code ignored;
    std::filesystem::remove("config.ini", ignored);
    std::filesystem::remove("data/ranking.ini", ignored);
    if (rest != end) fuzz::writeFile("config.ini", rest, static_cast<size_t>(zero - rest));
    if (zero != end) fuzz::writeFile("data/ranking.ini", zero + 1, static_cast<size_t>(end - zero - 1));
  };

  layFiles(data);
  runAndCheck();

  RankingTable table;
  if (checkRankingFile(table) == RankingCheck::ChecksumMismatch) {
    std::vector<uint8_t> fixed(data, data + rankingSize);
    table.checksum = table.computeChecksum();
    std::vector<uint8_t> image = table.toBytes();
    std::copy(image.begin(), image.begin() + static_cast<long>(rankingSize), fixed.begin());
    layFiles(fixed.data());
    runAndCheck();
  }
  return 0;
}
