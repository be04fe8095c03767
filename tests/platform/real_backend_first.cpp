// The backend tests start on the real services, as the programs do; a case
// that wants the headless ones installs them itself.
#include "platform/backend.h"

namespace {

const bool installed = [] {
  platform::install(platform::realBackend());
  return true;
}();

}  // namespace
