// The game's picture of one frame of a replayed play, for looking at it and
// for comparing other drawings of the same play with it (vx-replay --picture).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs the replay held by file (a whole replay file image) in gameFolder
// with every frame drawn by the headless device, pictures decoded, up to
// frame (1 is the run's first), and writes that frame's 640 x 480 picture
// to outPath as PNG. "" on success, else why not.
std::string writeReplayPicture(const std::vector<uint8_t>& file, const std::string& gameFolder,
                               int frame, const std::string& outPath);
