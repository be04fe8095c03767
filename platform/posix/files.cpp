#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

namespace platform {

namespace files_testing {
static Step failingStep = Step::None;
void failStep(Step step) { failingStep = step; }
}  // namespace files_testing

namespace {

using files_testing::Step;

// True when a test asked this step to fail; errno is then set as a device
// error would set it.
bool injectedFailure(Step step) {
  if (files_testing::failingStep != step) return false;
  errno = EIO;
  return true;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. Folders that cannot be opened for reading
// or file systems that cannot flush folders at all are not a failure of the
// write; only a failing flush is.
bool flushFolder(const std::string& folder) {
  if (injectedFailure(Step::FolderFlush)) return false;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EBADF || errno == ENOTSUP;
  close(fd);
  return ok;
}

// Opens a new file beside path under a name nobody else holds.
int createBeside(const std::string& path, mode_t mode, std::string& name) {
  if (injectedFailure(Step::Create)) return -1;
  std::string stem = folderOf(path) + "/." + baseName(path) + ".";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%08x.tmp", static_cast<unsigned>(entropy()));
    name = stem + suffix;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string workingDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool makeFolder(const std::string& path) {
  mkdir(path.c_str(), 0777);
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  while (data.size() < maxBytes) {
    size_t want = std::min(sizeof chunk, maxBytes - data.size());
    ssize_t n = read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  close(fd);
  return data;
}

std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes,
                                                    std::string* problem) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<uint8_t>> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(errno == ENOENT ? "missing" : "unreadable");
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail("not a regular file");
  }
  // Regular files never block; the flag goes so reads behave as usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::vector<uint8_t> data;
  uint8_t chunk[16384];
  // One byte more than allowed tells a longer file from one of exactly maxBytes.
  const size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  while (data.size() < limit) {
    size_t want = std::min(sizeof chunk, limit - data.size());
    ssize_t n = read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return fail("unreadable");
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  close(fd);
  if (data.size() > maxBytes) return fail("larger than " + std::to_string(maxBytes) + " bytes");
  return data;
}

bool replaceFile(const std::string& path, const void* data, size_t size) {
  // The new file takes the old one's permissions; a new one gets the umask's.
  mode_t mode = 0666;
  struct stat old {};
  bool hadOld = stat(path.c_str(), &old) == 0;
  if (hadOld) mode = old.st_mode & 07777;

  std::string temp;
  int fd = createBeside(path, mode, temp);
  if (fd < 0) return false;
  bool ok = !injectedFailure(Step::Write) && writeAll(fd, static_cast<const uint8_t*>(data), size);
  if (ok && hadOld) fchmod(fd, mode);
  ok = ok && !injectedFailure(Step::Flush) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }

  // A second name for the old file lets a failed folder flush put it back.
  std::string keep;
  if (hadOld) {
    keep = temp + ".old";
    if (link(path.c_str(), keep.c_str()) != 0) keep.clear();
  }
  std::string folder = folderOf(path);
  if (injectedFailure(Step::Rename) || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    if (!keep.empty()) unlink(keep.c_str());
    return false;
  }
  if (!flushFolder(folder)) {
    if (!keep.empty()) rename(keep.c_str(), path.c_str());
    else if (!hadOld) unlink(path.c_str());
    return false;
  }
  if (!keep.empty()) unlink(keep.c_str());
  return true;
}

bool replaceFile(const std::string& path, const std::vector<uint8_t>& data) {
  return replaceFile(path, data.data(), data.size());
}

bool copyFile(const std::string& from, const std::string& to) {
  auto data = readFile(from);
  return data && replaceFile(to, *data);
}

}  // namespace platform
