// The reading calls every files backend offers on top of its own checked
// opening (readLimited): whole files, the start of a file, and the reasons
// worded for messages. Built into each backend's files library.
#include "platform/files.h"

#include <string>

#include "platform/common/read_limited.h"

namespace platform {

std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes,
                                             ReadFailure* failure) {
  return readLimited(path, maxBytes, true, failure);
}

std::optional<std::vector<uint8_t>> readFileStart(const std::string& path, size_t count,
                                                  ReadFailure* failure) {
  return readLimited(path, count, false, failure);
}

const char* readFailureText(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::None: return "read";
    case ReadFailure::Missing: return "no such file";
    case ReadFailure::NotAFile: return "not a regular file";
    case ReadFailure::TooLarge: return "too large";
    case ReadFailure::Unreadable: return "cannot be read";
  }
  return "cannot be read";
}

std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes,
                                                    std::string* problem) {
  // The same one opening as readFile; only the reason is worded for the server.
  ReadFailure why = ReadFailure::None;
  auto data = readFile(path, maxBytes, &why);
  if (!data && problem) {
    switch (why) {
      case ReadFailure::Missing: *problem = "missing"; break;
      case ReadFailure::NotAFile: *problem = "not a regular file"; break;
      case ReadFailure::TooLarge: *problem = "larger than " + std::to_string(maxBytes) + " bytes"; break;
      default: *problem = "unreadable"; break;
    }
  }
  return data;
}

}  // namespace platform
