// pelmora: registers the player's name and submits the best ranking entry.
#include "platform/backend.h"
#include "platform/tool_dialogs.h"
#include "tool/pelmora_app.h"

int main() {
  platform::install(platform::realToolBackend());
  runPelmora(platform::toolDialogs());
}
