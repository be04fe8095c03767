// Whole files on Windows, with wide-character paths throughout: a replace is
// a new file beside the old one, written, flushed to the disk, and moved over
// the old one with write-through, so the folder entry is on the disk too when
// the call returns. What a write cut off by a crash left beside the file goes
// with the next write of it.
#include "platform/files.h"
#include "platform/common/read_limited.h"
#include "platform/common/temporary_names.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/windows/wide_text.h"

namespace platform {

namespace files_testing {
static Step failingStep = Step::None;
static std::string failingName;
std::vector<Step> writeSteps() { return {Step::Create, Step::Write, Step::Flush, Step::Rename}; }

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

// Standard output and error carry the bytes the program writes, with no
// line-end translation, so a report reads the same as on every other
// system. Every program reads files, so this runs in each of them.
const bool binaryStandardStreams = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

using files_testing::Step;
using win32::widen;

// True when a test asked this step to fail; the error is then set as a
// failing device would set it.
bool injectedFailure(Step step) {
  if (files_testing::failingStep != step) return false;
  SetLastError(ERROR_WRITE_FAULT);
  return true;
}

size_t lastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// The folder part of path with its separator ("" for a bare name), and the rest.
std::wstring folderPart(const std::wstring& path) {
  const size_t slash = lastSeparator(path);
  return slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
}
std::wstring namePart(const std::wstring& path) {
  const size_t slash = lastSeparator(path);
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Removes the temporary files an earlier write of path left when it was cut
// off. A write in progress holds its file open without sharing, so the
// delete of that one fails and it stays; folders and links stay too.
void removeLeftovers(const std::wstring& path) {
  const std::wstring folder = folderPart(path);
  const std::string base = win32::narrow(namePart(path));
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (isOurTemporary(win32::narrow(found.cFileName), base))
      DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A new file beside path under a name nobody else holds.
HANDLE createBeside(const std::wstring& path, std::wstring& name) {
  if (injectedFailure(Step::Create)) return INVALID_HANDLE_VALUE;
  const std::wstring folder = folderPart(path), base = namePart(path);
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[32];
    std::swprintf(suffix, 32, L".%0*x.tmp", int(kTemporarySuffixDigits),
                  static_cast<unsigned>(entropy()));
    name = folder + L"." + base + suffix;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, const uint8_t* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

std::string workingDirectory() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return ".";
  std::wstring buffer(length, L'\0');
  length = GetCurrentDirectoryW(length, buffer.data());
  buffer.resize(length);
  // "C:\" keeps its separator; any other folder is given without one.
  if (buffer.size() > 3 && (buffer.back() == L'\\' || buffer.back() == L'/')) buffer.pop_back();
  return win32::narrow(buffer);
}

bool makeFolder(const std::string& path) {
  const std::wstring wide = widen(path);
  CreateDirectoryW(wide.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(const std::string& path) {
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The one way a file is opened for reading: only a file on a disk is read,
// so a device (CON, NUL, COM1), a pipe or a folder is refused before a read
// could block; at most limit bytes are read.
std::optional<std::vector<uint8_t>> readLimited(const std::string& path, size_t count,
                                                bool wholeFile, ReadFailure* failure) {
  auto fail = [&](ReadFailure why) -> std::optional<std::vector<uint8_t>> {
    if (failure) *failure = why;
    return std::nullopt;
  };
  const std::wstring wide = widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return fail(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                    ? ReadFailure::Missing
                    : ReadFailure::Unreadable);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(ReadFailure::NotAFile);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(ReadFailure::Unreadable);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return fail(ReadFailure::NotAFile);
  }
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  // A whole read asks for one byte more than allowed, to see a longer file.
  const size_t limit = wholeFile && count < SIZE_MAX ? count + 1 : count;
  while (data.size() < limit) {
    const DWORD want = static_cast<DWORD>(std::min(sizeof chunk, limit - data.size()));
    DWORD got = 0;
    if (!ReadFile(file, chunk, want, &got, nullptr)) {
      CloseHandle(file);
      return fail(ReadFailure::Unreadable);
    }
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
  }
  CloseHandle(file);
  if (data.size() > count) return fail(ReadFailure::TooLarge);
  if (failure) *failure = ReadFailure::None;
  return data;
}

bool replaceFile(const std::string& path, const void* data, size_t size) {
  const files_testing::OtherFileWrite onlyTheNamedFileFails(path);
  const std::wstring target = widen(path);
  removeLeftovers(target);
  std::wstring temp;
  HANDLE file = createBeside(target, temp);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = !injectedFailure(Step::Write) && writeAll(file, static_cast<const uint8_t*>(data), size);
  ok = ok && !injectedFailure(Step::Flush) && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  // Write-through: the move is on the disk when it returns, so there is no
  // separate flush of the folder to fail afterwards.
  ok = ok && !injectedFailure(Step::Rename) &&
       MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool replaceFile(const std::string& path, const std::vector<uint8_t>& data) {
  return replaceFile(path, data.data(), data.size());
}

bool copyFile(const std::string& from, const std::string& to, size_t maxBytes) {
  auto data = readFile(from, maxBytes);
  return data && replaceFile(to, *data);
}

}  // namespace platform
