#pragma once
#include <functional>

namespace eng::FirstFrame {

// Work the first frame on screen does not need (the sound effects decoded, the sound output
// opened) waits until that frame has been presented: it runs at the start of the frame after it,
// in the order it was handed over, or at once when a frame has been presented already. A run
// that ends with its first frame never does it.
void After(std::function<void()> work);

// The engine's side: a frame has been presented; the next frame begins (what waits runs).
void Presented();
void RunWaiting();
bool WasPresented();

}  // namespace eng::FirstFrame
