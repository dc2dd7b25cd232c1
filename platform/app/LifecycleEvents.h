#pragma once

union SDL_Event;

namespace eng {

struct InputState;

// The window and app life-cycle events that decide whether the game can be seen: minimised or
// hidden, back (restored, shown, maximised); on a phone, will-enter-background and
// did-enter-foreground. Returning makes the next frame draw whole. Other events are left alone.
void ApplyLifecycleEvent(const SDL_Event& event, InputState& input);

}  // namespace eng
