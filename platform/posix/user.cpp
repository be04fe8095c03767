/*
 * Names the player after the effective user's account, else USER, else a fixed word; empty names
 * are skipped.
 */
#include "platform/user.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string loginName() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "player";
}

}  // namespace platform
