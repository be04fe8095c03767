// Each files backend's one checked opening for reading: regular files only,
// at most count bytes; wholeFile refuses a longer file, else the start is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {

std::optional<std::vector<uint8_t>> readLimited(const std::string& path, size_t count,
                                                bool wholeFile, ReadFailure* failure);

}  // namespace platform
