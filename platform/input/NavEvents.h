#pragma once

union SDL_Event;

namespace eng {

struct InputState;

// Keys and game pads as steps of play: arrows and the d-pad move, Enter, Space and the pad's A
// press, Tab goes to the next control, the pad's B is the back key. A pad plugged in is opened
// as it comes (SDL's game controller API knows the common ones); the left stick counts as the
// d-pad once it is pushed past half way. Returns whether the event was one of these.
bool ApplyNavEvent(const SDL_Event& event, InputState& input);

// Starts SDL's game controller support and opens the pads already plugged in. Called once the
// first frame is on screen: looking for pads costs start-up time the first frame does not need.
void OpenGamePads();

}  // namespace eng
