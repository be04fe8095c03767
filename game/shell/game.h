// The game core: scene state, shared play values, fade, shake and the frame.
#pragma once
#include <cstdint>

enum SceneState {
  NewPlay = 0,
  Playing = 1,
  Result = 4,
  Title = 5,
  Logo = 10,
  Quit = 99,
};

class Game {
 public:
  Game();
  virtual ~Game();

  // Start-up loading and the first scene (game_init.cpp).
  void init();
  // One frame; 0 to go on, 1 to end the program (game.cpp).
  int frame();
  void setFade(int from, int to, int step, int red, int green, int blue);
  void fillScreen(uint32_t colour);

  // Play (gameplay/play_flow.cpp, gameplay/play_drawing.cpp).
  void startNewPlay();
  void updatePlay();
  void drawPlay();
  void drawField();
  void drawHud();

  // Front-end scenes (scenes/).
  void updateLogo();
  void drawLogo();
  void updateTitle();
  void drawTitle();
  void updateResult();
  void drawResult();

  // Bitmap-font text (graphics/bitmap_text.cpp).
  void drawText(int x, int y, const char* text, uint32_t colour);
  void drawSmallText(int x, int y, const char* text, uint32_t colour);

  int32_t showFps = 0;
  int32_t state = Logo;
  int32_t stateFrame = 0;
  int32_t playTime = 0;
  int32_t level = 1;
  int32_t shake = 0;
  bool fadeActive = false;
  bool slowWarning = false;
  int32_t logoCounter = 0;
  int32_t logoY = 0;
  int32_t playSeed = 151;
  int32_t hintTimer = 0;
  int32_t targetFps = 60;
  int32_t measuredFps = 60;
  int32_t fadeFrom = 0, fadeTo = 0, fadeStep = 0;
  int32_t fadeRed = 0, fadeGreen = 0, fadeBlue = 0;
};

extern Game game;

struct Rect;
// The presented rectangle of a frame: the whole back buffer, moved by a
// running shake of the given amplitude (random is the shake's draw).
Rect shakenDestination(int32_t shake, int32_t stateFrame, int random, int32_t width,
                       int32_t height);
