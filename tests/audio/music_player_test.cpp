// The music's calls into the MIDI library over a run of the game.
#include <gtest/gtest.h>

#include "game/audio/music_player.h"
#include "platform/headless/backend.h"
#include "platform/headless/midi_library.h"

namespace {

using Calls = std::vector<std::string>;

constexpr const char* kSong = "data/Stage1.mid";

// What the game asks of the music from start-up to exit, with one play that
// is abandoned and one that ends through the result scene.
void runGame(int bgm) {
  musicPlayer.stop();  // game core initialisation
  musicPlayer.close();
  musicPlayer.open(kSong);
  musicPlayer.disabled = bgm == 1 ? 0 : 1;  // start-up applies "BGM"
  for (int play = 0; play < 2; ++play) {
    musicPlayer.stop();  // title hands over to a new play
    musicPlayer.close();
    musicPlayer.open(kSong);
    musicPlayer.play();
    musicPlayer.stop();  // abandoned, or the result returns to the title
    musicPlayer.close();
  }
  musicPlayer.close();  // game core destructor
}

TEST(MusicPlayer, CallsOverARunWithMusicOn) {
  platform::useHeadless();
  runGame(1);
  Calls expected = {
      "stop", "open 10 -1", "load data/Stage1.mid",                        // initialisation
      "stop", "stop", "free 1", "close", "open 10 -1", "load data/Stage1.mid", "play 2 1",
      "stop", "stop", "free 2", "close",                                   // first play
      "stop", "open 10 -1", "load data/Stage1.mid", "play 3 1",            // already closed
      "stop", "stop", "free 3", "close",                                   // second play
  };                                                                       // exit: closed
  EXPECT_EQ(platform::headlessMidiLibrary().calls, expected);
  EXPECT_EQ(musicPlayer.isOpen, 0);
}

TEST(MusicPlayer, MusicOffCallsNothingAfterTheSwitch) {
  platform::useHeadless();
  runGame(0);
  EXPECT_EQ(platform::headlessMidiLibrary().calls,
            (Calls{"stop", "open 10 -1", "load data/Stage1.mid"}));
  // Left open: with music off even the close at exit does not reach the library.
  EXPECT_EQ(musicPlayer.isOpen, 1);
}

TEST(MusicPlayer, FailuresAreResultsAndCloseStillTidies) {
  platform::useHeadless();
  platform::HeadlessMidiLibrary& library = platform::headlessMidiLibrary();
  MusicPlayer player;
  library.openResult = 1;
  EXPECT_EQ(player.open(kSong), 1);
  EXPECT_EQ(player.isOpen, 1);
  player.close();
  EXPECT_EQ(library.calls, (Calls{"open 10 -1", "stop", "free 0", "close"}));

  library.calls.clear();
  library.openResult = 0;
  library.loadResult = 1;
  EXPECT_EQ(player.open(kSong), 1);
  library.loadResult = 0;
  library.playResult = 1;
  EXPECT_EQ(player.play(), 1);
  player.disabled = 1;
  EXPECT_EQ(player.open(kSong), 0);
  EXPECT_EQ(player.play(), 0);
  player.stop();
  player.close();
  EXPECT_EQ(library.calls, (Calls{"open 10 -1", "load data/Stage1.mid", "play 0 1"}));
}

}  // namespace
