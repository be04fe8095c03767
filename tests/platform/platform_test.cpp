/*
 * Checks that the service accessors follow the table given to install(), that leaving the program
 * can be caught as an exception under the headless table, and that asking for an absent service
 * ends the process. The installed table is shared by the whole process, so each case first
 * installs the one it needs.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/midi_library.h"
#include "platform/mouse.h"
#include "platform/shell.h"
#include "platform/sound_device.h"
#include "platform/tool_dialogs.h"
#include "platform/window.h"

namespace {

// Every accessor answers from the table installed last, and the headless
// table holds every headless service.
TEST(Platform, AccessorsAnswerFromTheInstalledTable) {
  // The real table goes in first, so the equalities further down cannot hold merely because the
  // headless one was there already.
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
    platform::exitProcess(-1);
    FAIL() << "exitProcess returned";
  } catch (const platform::ProcessExit& e) {
    EXPECT_EQ(e.code, -1);
  }
}

// A service the program's table leaves out stops the program and says which.
TEST(PlatformDeathTest, AServiceOutsideTheTableStopsWithItsName) {
  // Nothing is filled in, so both accessors must stop. EXPECT_DEATH runs each call in a child
  // process and matches the text against its standard error, which lets this process go on.
  platform::Backend partial;
  platform::install(partial);
  EXPECT_DEATH(platform::window(), "no window service");
  EXPECT_DEATH(platform::toolDialogs(), "no dialog service");
}

}  // namespace
