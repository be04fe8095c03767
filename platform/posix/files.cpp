#include "platform/files.h"
#include "platform/common/read_limited.h"
#include "platform/common/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace platform {

namespace files_testing {
static Step failingStep = Step::None;
static std::string failingName;
std::vector<Step> writeSteps() {
  return {Step::Create, Step::Write, Step::Flush, Step::Rename, Step::FolderFlush};
}

void failStep(Step step, const std::string& onlyName) {
  failingStep = step;
  failingName = onlyName;
}

// Holds the failures off for one write of another file than the named one.
struct OtherFileWrite {
  explicit OtherFileWrite(const std::string& path) : kept(failingStep) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!failingName.empty() && name != failingName) failingStep = Step::None;
  }
  ~OtherFileWrite() { failingStep = kept; }
  Step kept;
};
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

ReadFailure failureOf(int error) {
  return error == ENOENT || error == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable;
}

// The one way a file is opened for reading. Non-blocking at first, so a FIFO
// without a writer (or a device) cannot hold the open; only a regular file
// is kept, and it is read in the ordinary blocking way.
int openForReading(const std::string& path, ReadFailure& failure, off_t& size) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    failure = failureOf(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    failure = ReadFailure::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    failure = ReadFailure::NotAFile;
  } else {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
      size = st.st_size;
      return fd;
    }
    failure = ReadFailure::Unreadable;
  }
  close(fd);
  return -1;
}

// Up to limit bytes from fd; false on a read error.
bool readUpTo(int fd, size_t limit, off_t sizeHint, std::vector<uint8_t>& data) {
  // The size the file states is only a hint (it may grow while read), but it
  // spares most of the copying of a large file.
  if (sizeHint > 0) data.reserve(std::min(limit, static_cast<size_t>(sizeHint)));
  uint8_t chunk[65536];
  while (data.size() < limit) {
    size_t want = std::min(sizeof chunk, limit - data.size());
    ssize_t n = read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> readLimited(const std::string& path, size_t count,
                                                bool wholeFile, ReadFailure* failure) {
  ReadFailure why = ReadFailure::None;
  off_t size = 0;
  std::optional<std::vector<uint8_t>> result;
  int fd = openForReading(path, why, size);
  if (fd >= 0) {
    // A whole read asks for one byte more than allowed, to see a longer file.
    const size_t limit = wholeFile && count < SIZE_MAX ? count + 1 : count;
    std::vector<uint8_t> data;
    if (!readUpTo(fd, limit, size, data)) why = ReadFailure::Unreadable;
    else if (data.size() > count) why = ReadFailure::TooLarge;
    else result = std::move(data);
    close(fd);
  }
  if (failure) *failure = result ? ReadFailure::None : why;
  return result;
}

namespace {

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

// Removes what an earlier write of base in folder left behind when it was
// cut off. A write in progress holds a lock on its files, so only abandoned
// ones are removed: the kernel drops the lock of a killed process.
void removeLeftovers(const std::string& folder, const std::string& base) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isOurTemporary(name, base)) continue;
    int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // Still the file of that name, a regular one, and nobody writing it.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
      unlinkat(dirFd, name.c_str(), 0);
    close(fd);
  }
  closedir(dir);
}

// Takes the writer's lock on fd, which was opened as name; false when the
// name no longer holds that file (a cleaner removed it meanwhile).
bool lockAsWriter(int fd, const std::string& name) {
  struct stat opened {}, named {};
  return flock(fd, LOCK_EX) == 0 && fstat(fd, &opened) == 0 &&
         lstat(name.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
         opened.st_dev == named.st_dev;
}

// Opens a new file beside path under a name nobody else holds, locked as
// being written.
int createBeside(const std::string& path, mode_t mode, std::string& name) {
  if (injectedFailure(Step::Create)) return -1;
  std::string stem = folderOf(path) + "/." + baseName(path) + ".";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%08x.tmp", static_cast<unsigned>(entropy()));
    name = stem + suffix;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      continue;
    }
    if (lockAsWriter(fd, name)) return fd;
    close(fd);
  }
  return -1;
}

// Where a write of path really goes: path itself, or the final target of a
// symbolic link. Empty when the link leads nowhere.
std::string writeTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string target = resolved;
  std::free(resolved);
  return target;
}

bool replaceTarget(const std::string& path, const void* data, size_t size) {
  // The new file takes the old one's permissions; a new one gets the umask's.
  // Only a regular file is replaced: a folder, FIFO or device stays.
  mode_t mode = 0666;
  struct stat old {};
  bool hadOld = lstat(path.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (hadOld) mode = old.st_mode & 07777;

  const std::string folder = folderOf(path);
  removeLeftovers(folder, baseName(path));

  std::string temp;
  int fd = createBeside(path, mode, temp);
  if (fd < 0) return false;
  bool ok = !injectedFailure(Step::Write) && writeAll(fd, static_cast<const uint8_t*>(data), size);
  if (ok && hadOld) fchmod(fd, mode);
  ok = ok && !injectedFailure(Step::Flush) && fsync(fd) == 0;

  // A second name for the old file lets a failed folder flush put it back;
  // it is locked like the new file while this write runs.
  std::string keep;
  int keepFd = -1;
  if (ok && hadOld) {
    keep = temp + ".old";
    if (link(path.c_str(), keep.c_str()) == 0) {
      keepFd = open(keep.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (keepFd < 0 || !lockAsWriter(keepFd, keep)) {
        unlink(keep.c_str());
        keep.clear();
      }
    } else {
      keep.clear();
    }
  }
  auto finish = [&](bool result) {
    if (keepFd >= 0) close(keepFd);
    close(fd);
    return result;
  };
  if (!ok) {
    unlink(temp.c_str());
    if (!keep.empty()) unlink(keep.c_str());
    return finish(false);
  }
  if (injectedFailure(Step::Rename) || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    if (!keep.empty()) unlink(keep.c_str());
    return finish(false);
  }
  if (!flushFolder(folder)) {
    if (!keep.empty()) rename(keep.c_str(), path.c_str());
    else if (!hadOld) unlink(path.c_str());
    return finish(false);
  }
  if (!keep.empty()) unlink(keep.c_str());
  return finish(true);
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

bool replaceFile(const std::string& path, const void* data, size_t size) {
  const files_testing::OtherFileWrite onlyTheNamedFileFails(path);
  const std::string target = writeTarget(path);
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  return replaceTarget(target, data, size);
}

bool replaceFile(const std::string& path, const std::vector<uint8_t>& data) {
  return replaceFile(path, data.data(), data.size());
}

bool copyFile(const std::string& from, const std::string& to, size_t maxBytes) {
  auto data = readFile(from, maxBytes);
  return data && replaceFile(to, *data);
}

}  // namespace platform
