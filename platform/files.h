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

// Reads at most maxBytes of the file. nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readFile(const std::string& path,
                                             size_t maxBytes = SIZE_MAX);

// Reads a regular file of at most maxBytes. A directory, FIFO, device or
// socket is refused before anything can block (it is opened non-blocking and
// looked at first), and so is a longer file. nullopt with problem set to a
// short English reason ("missing", "not a regular file", "larger than N
// bytes", "unreadable").
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes,
                                                    std::string* problem = nullptr);

// Replaces the file as one step: a new file beside it (exclusive create),
// written whole, flushed, renamed over the old one, the folder flushed.
// On any failure the old file is left as it was and the new one removed.
bool replaceFile(const std::string& path, const void* data, size_t size);
bool replaceFile(const std::string& path, const std::vector<uint8_t>& data);

// Copies from to to through replaceFile.
bool copyFile(const std::string& from, const std::string& to);

// For tests: makes every later replaceFile fail at the given step, as a full
// disk or a failing device would; Step::None ends the failures.
namespace files_testing {
enum class Step { None, Create, Write, Flush, Rename, FolderFlush };
void failStep(Step step);
}  // namespace files_testing

}  // namespace platform
