#include "tool/name_registration.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "platform/user.h"

namespace {

constexpr const char* kSection = "CONFIG";
constexpr const char* kKey = "NAME";
constexpr const char* kNoName = "!NO_NAME!";
constexpr size_t kNameBytes = 49;

// A cut after a fixed count of bytes may split a UTF-8 character; the
// broken tail would show as garbage and be sent and stored that way.
void dropPartialCharacter(std::string& text) {
  size_t start = text.size();
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return;
  const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  size_t length = 1;
  if (lead >= 0xF0) length = 4;
  else if (lead >= 0xE0) length = 3;
  else if (lead >= 0xC0) length = 2;
  if (text.size() - (start - 1) < length) text.resize(start - 1);
}

}  // namespace

std::string configFilePath() { return platform::joinPath(platform::workingDirectory(), "config.ini"); }

namespace {

std::string shownName(bool placeholderIsNoName) {
  std::string name = platform::readIniString(configFilePath(), kSection, kKey, "", kNameBytes + 1);
  if (placeholderIsNoName && name == kNoName) name.clear();
  if (name.empty()) {
    name = platform::loginName();
    if (name.size() > kNameBytes) name.resize(kNameBytes);
  }
  dropPartialCharacter(name);
  return name;
}

}  // namespace

std::string nameForDialog() { return shownName(false); }

std::string nameForRegistration() { return shownName(true); }

bool nameRegistered() {
  // The game reads NAME into 20 bytes with the placeholder as its default.
  return platform::readIniString(configFilePath(), kSection, kKey, kNoName, 20) != kNoName;
}

bool registerName(const std::string& name, std::string* why) {
  const std::string path = configFilePath();
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  // What stands at config.ini is looked at first: the write refuses anything
  // it cannot read back whole, and its own failure says less about why.
  platform::ReadFailure failure = platform::ReadFailure::None;
  if (!platform::readFile(path, platform::kIniMaxBytes, &failure)) {
    switch (failure) {
      case platform::ReadFailure::Unreadable: return fail(platform::lastSystemErrorText());
      case platform::ReadFailure::NotAFile: {
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored))
          return fail(std::make_error_code(std::errc::is_a_directory).message());
        return fail(platform::readFailureText(failure));
      }
      case platform::ReadFailure::TooLarge: return fail(platform::readFailureText(failure));
      case platform::ReadFailure::Missing:
      case platform::ReadFailure::None: break;
    }
  }
  if (!platform::writeIniString(path, kSection, kKey, name)) return fail(platform::lastSystemErrorText());
  return true;
}
