// What every fuzz target shares: a private scratch folder for readers that
// take a path, and a check that fails a run the way a sanitizer does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Stops the run when a reader breaks one of its promises, so the input is
// kept like the input of a crash.
#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::checkFailed(#cond, __FILE__, __LINE__))

namespace fuzz {

[[noreturn]] void checkFailed(const char* what, const char* file, int line);

// A folder of this process alone, made on first use and removed at exit.
const std::string& scratchFolder();
// name inside the scratch folder.
std::string scratchPath(const std::string& name);

// Replaces the file with exactly these bytes.
void writeFile(const std::string& path, const uint8_t* data, size_t size);

}  // namespace fuzz
