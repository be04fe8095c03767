/*
 * Pins down how the service accessors depend on the installed table. Tables are swapped with
 * install or useHeadless, and accessors are compared by address with the headless objects, so a
 * test may script the headless object and know the program talks to the same one.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include "platform/headless/backend.h"
#include "platform/headless/clock.h"
#include "platform/headless/keyboard.h"
#include "platform/headless/message_box.h"
#include "platform/headless/midi_library.h"
#include "platform/headless/mouse.h"
#include "platform/headless/shell.h"
#include "platform/headless/sound_device.h"
#include "platform/headless/tool_dialogs.h"
#include "platform/headless/window.h"

namespace {

// Every accessor answers from the table installed last, and the headless
// table holds every headless service.
TEST(Platform, AccessorsAnswerFromTheInstalledTable) {
  // Starting from the real table proves the switch: the accessors must first give other objects,
  // then the headless ones after the second install.
  platform::install(platform::realBackend());
  EXPECT_NE(&platform::clock(), &platform::headlessClock());
  EXPECT_NE(&platform::shell(), &platform::headlessShell());
  EXPECT_NE(&platform::window(), &platform::headlessWindow());
  platform::install(platform::headlessBackend());
  EXPECT_EQ(&platform::clock(), &platform::headlessClock());
  EXPECT_EQ(&platform::window(), &platform::headlessWindow());
  EXPECT_EQ(&platform::keyboard(), &platform::headlessKeyboard());
  EXPECT_EQ(&platform::mouse(), &platform::headlessMouse());
  EXPECT_EQ(&platform::messageBox(), &platform::headlessMessageBox());
  EXPECT_EQ(&platform::shell(), &platform::headlessShell());
  EXPECT_EQ(&platform::soundDevice(), &platform::headlessSoundDevice());
  EXPECT_EQ(&platform::midiLibrary(), &platform::headlessMidiLibrary());
  EXPECT_EQ(&platform::toolDialogs(), &platform::headlessToolDialogs());
}

TEST(Platform, HeadlessExitThrowsTheCode) {
  platform::useHeadless();
  try {
    // The exception carries the code as passed. A real exit would keep only its low 8 bits, so the
    // parent would see 255 for -1.
    platform::exitProcess(-1);
    FAIL() << "exitProcess returned";
  } catch (const platform::ProcessExit& e) {
    EXPECT_EQ(e.code, -1);
  }
}

// A service the program's table leaves out stops the program and says which.
TEST(PlatformDeathTest, AServiceOutsideTheTableStopsWithItsName) {
  platform::Backend partial;
  platform::install(partial);
  // Installing a table with gaps is accepted; the stop comes when a missing service is asked for.
  // EXPECT_DEATH runs the call in a child process, so this one lives on to check the second
  // accessor.
  EXPECT_DEATH(platform::window(), "no window service");
  EXPECT_DEATH(platform::toolDialogs(), "no dialog service");
}

}  // namespace
