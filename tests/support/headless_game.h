// The game's services started headless, as start-up creates them, in a
// private working folder that sees the built game's data.
#pragma once
#include <cstdint>
#include <string>

#include "game/graphics/display_settings.h"

namespace testing_support {

// Makes a fresh working folder (with data/ of the built game, if built, and
// an empty replay/), switches to it and creates the services.
bool startServices(std::string* why, DisplaySettings settings = {});
// Loads the six picture sheets (what Game::init does first). False when a
// sheet cannot be loaded.
bool loadTextures(std::string* why);
// The working folder made by startServices.
const std::string& workFolder();

// FNV-1a over the 640 x 480 picture; 0 when the device has no picture.
uint64_t pictureHash();
// Writes the picture as a PNG (for looking at a failed comparison).
bool writePicture(const std::string& path);
uint32_t pixel(int x, int y);
// FNV-1a over the picture sheets in data/: pictures pinned by a checksum
// hold only for the sheets they were drawn from.
uint64_t sheetsHash();

}  // namespace testing_support
