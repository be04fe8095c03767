// A replayed play run one frame at a time: the title's hand-over to the
// replay, the play, and the result scene up to its GAME OVER. The replay
// checker runs it to its end; the replay viewer and vx-replay --picture
// stop at the frames they show.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "game/gameplay/play_field.h"

class ReplayRun {
 public:
  // Starts the play held by playField.replay with the services already
  // started. maxPlayFrames ends the play early as a recording end.
  explicit ReplayRun(int maxPlayFrames = kRecordFrames + 1);

  // Runs the next frame of the run: advances the clock one frame and runs
  // the game's frame. False, running nothing, once the run has ended. A line
  // for each Playing frame goes to trace when it is given.
  bool step(std::ostream* trace = nullptr);
  bool ended() const { return ended_; }
  // Frames run so far (the first frame of the run is frame 1).
  int framesRun() const { return framesRun_; }
  // Still in the replayed play (before its result).
  bool playing() const { return playing_; }
  // How the play ended: "ball lost", "overheat", "time up", "recording end";
  // "" while it goes on.
  const std::string& end() const { return end_; }

 private:
  int maxPlayFrames_;
  bool playing_ = true;
  bool ended_ = false;
  int playFrames_ = 0;
  int resultFrames_ = 0;
  int framesRun_ = 0;
  std::string end_;
};
