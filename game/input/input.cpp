#include "game/input/input.h"
Input::Input() {}
Input::~Input() {}
int Input::init(void*, void*, int use) { useMouse = static_cast<uint8_t>(use); return 0; }  // stub
void Input::update() {}
int16_t Input::query(int) const { return 0; }
