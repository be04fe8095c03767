// vx-replay --picture FRAME FILE OUT.png: the file holds the headless
// device's picture of exactly that frame of the replay's run, as the game
// draws it in this process; a frame or a file it cannot give is refused
// with exit code 2 and no picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/graphics/graphics.h"
#include "game/records/replay.h"
#include "game/records/replay_checker.h"
#include "game/records/replay_run.h"
#include "game/shell/services.h"
#include "platform/files.h"
#include "platform/headless/backend.h"
#include "platform/render_device.h"
#include "shell/temp_folder.h"

namespace {

// The folder that holds vx-replay, also handed to startReplayServices below, so both runs use the
// same game folder. Unset, it is the working folder.
std::string gameFolder() {
  const char* dir = std::getenv("VX_GAME_DIR");
  return dir ? dir : ".";
}

std::string fixture(const std::string& name) {
  const char* dir = std::getenv("VX_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/tests/fixtures/" + name;
}

// The shell splits args at spaces, so the paths in it must hold none. std::system returns a wait
// status, from which the exit code is unpacked; -1 stands for a run that did not exit by itself
// and matches neither the 0 nor the 2 the tests expect.
int runPicture(const std::string& args) {
  const std::string command = gameFolder() + "/vx-replay --picture " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The PNG's pixels as ARGB, read by SDL_image.
std::vector<uint32_t> pngPixels(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // No pixels for an unreadable picture: the comparison with a drawn frame then fails.
  if (!loaded) return {};
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  std::vector<uint32_t> out(size_t(argb->w) * argb->h);
  // Row by row, since a surface's pitch may be larger than its width times 4.
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(&out[size_t(y) * argb->w], static_cast<uint8_t*>(argb->pixels) + y * argb->pitch,
                size_t(argb->w) * 4);
  SDL_FreeSurface(argb);
  return out;
}

TEST(ReplayPicture, TheFileHoldsThePictureOfThatFrame) {
  TempFolder folder("vx_picture_test");
  const std::string replay = fixture("overheat.rpy");
  // Ascending, because the run below only steps forward. The neighbours 1, 2 and 600, 601 show a
  // picture taken one frame early or late: frame 600's picture in 601.png would not match.
  const std::vector<int> frames = {1, 2, 600, 601};
  for (int frame : frames)
    ASSERT_EQ(runPicture(std::to_string(frame) + " " + replay + " " +
                         folder.file(std::to_string(frame) + ".png")),
              0)
        << frame;

  // The same run in this process, every frame drawn.
  auto file = platform::readFile(replay, kReplayFileSize);
  ASSERT_TRUE(file);
  platform::useHeadless();
  std::string error;
  ASSERT_TRUE(startReplayServices(gameFolder(), true, error)) << error;
  // ReplayRun is given no replay of its own, so the block is filled before the run is made.
  Replay::fromBytes(playField.replay, file->data(), file->size());
  ReplayRun run;
  std::vector<uint32_t> previous;
  for (int frame : frames) {
    while (run.framesRun() < frame) ASSERT_TRUE(run.step());
    const uint32_t* p = graphics->device->pixels();
    // A copy, as it is kept in previous while the run draws on.
    const std::vector<uint32_t> here(p, p + size_t(platform::SCREEN_WIDTH) * platform::SCREEN_HEIGHT);
    EXPECT_EQ(pngPixels(folder.file(std::to_string(frame) + ".png")), here) << "frame " << frame;
    // Passes for frame 1 in any case, previous still being empty.
    EXPECT_NE(here, previous) << "frame " << frame << " shows something new";
    previous = here;
  }
  shutdownServices();
}

TEST(ReplayPicture, WhatCannotBeDrawnIsRefusedWithoutAPicture) {
  TempFolder folder("vx_picture_test");
  // Far below kReplayFileSize.
  folder.write("short.rpy", std::string(1000, '\0'));
  const std::string replay = fixture("ball-lost.rpy");
  const std::string out = folder.file("out.png");
  const struct {
    const char* what;
    std::string args;
  } cases[] = {
      {"frame 0", "0 " + replay + " " + out},
      {"a frame that is not a number", "1x " + replay + " " + out},
      {"a frame past the run's end", "999999 " + replay + " " + out},
      {"no picture named", "5 " + replay},
      {"a summary asked too", "5 " + replay + " " + out + " --json"},
      {"a file that is not a replay", "5 " + folder.file("short.rpy") + " " + out},
      {"a missing replay", "5 " + folder.file("missing.rpy") + " " + out},
      {"a picture in no folder", "5 " + replay + " " + folder.file("none/out.png")},
  };
  // All cases share one folder and nothing is removed in between, so a picture written to out by
  // one case fails the later ones too; the first one named is the cause.
  for (const auto& c : cases) {
    EXPECT_EQ(runPicture(c.args), 2) << c.what;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
  }
}

}  // namespace
