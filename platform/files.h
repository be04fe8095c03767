// Whole-file access in the working directory: read, atomic replace, copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The current working directory, without a trailing slash.
std::string workingDirectory();

// Creates a folder; true if it exists afterwards.
bool makeFolder(const std::string& path);

bool fileExists(const std::string& path);

// Why a read gave nothing.
enum class ReadFailure {
  None,
  Missing,     // no such file (or folder on the way)
  NotAFile,    // a folder, FIFO, device or socket: refused before anything can block
  TooLarge,    // longer than the caller's maximum
  Unreadable,  // no permission, or a read error
};

// Reads a whole regular file of at most maxBytes. Only regular files are
// read: anything else is refused before it is read from, so a FIFO or a
// device never blocks and never fills memory. A longer file is refused
// whole. nullopt when nothing was read; the reason in *failure if given.
std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes,
                                             ReadFailure* failure = nullptr);

// Reads the first count bytes of a regular file (all of a shorter one), as
// records of a fixed size are read: whatever lies past them is not looked at.
std::optional<std::vector<uint8_t>> readFileStart(const std::string& path, size_t count,
                                                  ReadFailure* failure = nullptr);

// A few words for a failed read, for messages ("is not a regular file").
const char* readFailureText(ReadFailure failure);

// readFile with the reason as a short English phrase ("missing", "not a
// regular file", "larger than N bytes", "unreadable").
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes,
                                                    std::string* problem = nullptr);

// Replaces the file as one step: a new file beside it (exclusive create),
// written whole, flushed, renamed over the old one, the folder flushed.
// On any failure the old file is left as it was and the new one removed.
// A symbolic link has its target replaced, the new file made beside the
// target; a link that leads nowhere, or to something other than a regular
// file, is a failure with nothing written. Temporary files that an earlier
// write of the same file left behind (a kill mid-write) are removed first.
bool replaceFile(const std::string& path, const void* data, size_t size);
bool replaceFile(const std::string& path, const std::vector<uint8_t>& data);

// Copies from (a regular file of at most maxBytes) to to through replaceFile.
bool copyFile(const std::string& from, const std::string& to, size_t maxBytes);

// For tests: makes every later replaceFile fail at the given step, as a full
// disk or a failing device would; Step::None ends the failures. With a
// name, only the writes of files of that name (the path's last part) fail.
namespace files_testing {
enum class Step { None, Create, Write, Flush, Rename, FolderFlush };
void failStep(Step step, const std::string& onlyName = {});
// The steps of a write on this system, each of which can fail (on Windows the
// write-through move is the folder's flush too, so it has no step of its own).
std::vector<Step> writeSteps();
}  // namespace files_testing

}  // namespace platform
