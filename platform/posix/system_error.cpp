/*
 * Turns the calling thread's errno into text.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <system_error>

namespace platform {

std::string lastSystemErrorText() {
  // Copied first, since later library calls may change errno.
  const int error = errno;
  if (error == 0) return "unknown error";
  return std::generic_category().message(error);
}

}  // namespace platform
