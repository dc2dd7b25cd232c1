/*
 * Translates SDL events into the InputState that a frame reads, merging mouse and touch into one
 * pointer. Apply offers each event to ApplyNavEvent first and handles it here only if that
 * declines. Positions are converted to output pixels with the origin at the bottom left, then go
 * through Press, MoveFinger and Release. Between events the object remembers the active finger,
 * where the press began and how far it may stray as a tap, so events must be applied in the order
 * they came.
 */
#include "platform/app/SdlInput.h"

#include <SDL.h>

#include <glm/geometric.hpp>

#include "platform/app/LifecycleEvents.h"
#include "platform/input/Input.h"
#include "platform/input/NavEvents.h"

namespace eng {
namespace {

// SDL can also report touches as mouse events, marked SDL_TOUCH_MOUSEID. They are skipped because
// the finger events already drive the pointer.
bool IsLeftButtonFromMouse(const SDL_MouseButtonEvent& button) {
    return button.button == SDL_BUTTON_LEFT && button.which != SDL_TOUCH_MOUSEID;
}

// Key repeats are left out, so holding the key counts as one press.
bool IsBackKey(const SDL_KeyboardEvent& key) {
    return key.repeat == 0 &&
           (key.keysym.scancode == SDL_SCANCODE_ESCAPE || key.keysym.scancode == SDL_SCANCODE_AC_BACK);
}

// Uses the whole-step value when the precise one is zero. A flipped direction reverses the sign:
// 0.5 becomes -0.5.
float WheelAmount(const SDL_MouseWheelEvent& wheel) {
    const float amount = wheel.preciseY != 0 ? wheel.preciseY : static_cast<float>(wheel.y);
    return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -amount : amount;
}

}  // namespace

// Window coordinates count down from the top, output ones up from the bottom. In an 800x600 window
// with a 1600x1200 output, (100, 50) becomes (200, 1200 - 100) = (200, 1100). A window side of
// zero uses scale 1 instead of dividing by it.
Vec2 WindowPointToOutput(Vec2 point, Vec2 windowSize, Vec2 outputSize) {
    const float sx = windowSize.x > 0 ? outputSize.x / windowSize.x : 1.f;
    const float sy = windowSize.y > 0 ? outputSize.y / windowSize.y : 1.f;
    return {point.x * sx, outputSize.y - point.y * sy};
}

// SDL gives touches as fractions from the top left, so no window size is needed: y 0.25 on a 1200
// pixel output is 900.
Vec2 TouchPointToOutput(Vec2 normalised, Vec2 outputSize) {
    return {normalised.x * outputSize.x, (1.f - normalised.y) * outputSize.y};
}

void SdlInput::Press(InputState& input, Vec2 position, bool finger, float pixelsPerPoint) {
    input.pointerPosition = position;
    input.pointerDown = true;
    input.pointerHeld = true;
    // A mouse is precise: its press drags at once, and what it holds sits under the cursor.
    input.pointerStill = finger;
    input.pointerLift = finger ? FINGER_LIFT_POINTS * pixelsPerPoint : 0.f;
    // MoveFinger measures from this point, in the same output pixels as the slop.
    pressedAt = position;
    tapSlop = TAP_SLOP_POINTS * pixelsPerPoint;
}

// Leaves pointerDown alone, so a press and release applied to the same InputState show both.
void SdlInput::Release(InputState& input, Vec2 position) {
    input.pointerPosition = position;
    input.pointerUp = true;
    input.pointerHeld = false;
}

void SdlInput::MoveFinger(InputState& input, Vec2 position) {
    input.pointerPosition = position;
    // Goes one way: once the finger has strayed past the slop, coming back doesn't make it still
    // again before the next Press. A distance of exactly the slop still counts as still.
    if (input.pointerStill && glm::distance(position, pressedAt) > tapSlop) input.pointerStill = false;
}

void SdlInput::Apply(const SDL_Event& event, InputState& input, Vec2 windowSize, Vec2 outputSize) {
    if (ApplyNavEvent(event, input)) return;
    const auto fromWindow = [&](int x, int y) {
        return WindowPointToOutput({static_cast<float>(x), static_cast<float>(y)}, windowSize, outputSize);
    };
    const auto fromTouch = [&] { return TouchPointToOutput({event.tfinger.x, event.tfinger.y}, outputSize); };
    // A window 600 high with an output of 1200 has 2 pixels per point, which doubles the finger's
    // lift and slop in pixels.
    const float pixelsPerPoint = windowSize.y > 0 ? outputSize.y / windowSize.y : 1.f;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (IsLeftButtonFromMouse(event.button) && !fingerActive)
                Press(input, fromWindow(event.button.x, event.button.y), false, pixelsPerPoint);
            break;
        case SDL_MOUSEBUTTONUP:
            // Needs a held pointer, so the button coming up after a focus loss has already ended
            // the press isn't reported as a second release.
            if (IsLeftButtonFromMouse(event.button) && !fingerActive && input.pointerHeld)
                Release(input, fromWindow(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && !fingerActive)
                input.pointerPosition = fromWindow(event.motion.x, event.motion.y);
            break;
        // Touches that SDL makes out of mouse input are skipped, since the mouse events already
        // cover them.
        case SDL_FINGERDOWN:
            // The first finger is the pointer until it lifts; any other finger meanwhile is ignored.
            if (!fingerActive && event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                fingerActive = true;
                activeFinger = event.tfinger.fingerId;
                Press(input, fromTouch(), true, pixelsPerPoint);
            }
            break;
        case SDL_FINGERMOTION:
            if (fingerActive && event.tfinger.fingerId == activeFinger) MoveFinger(input, fromTouch());
            break;
        case SDL_FINGERUP:
            if (fingerActive && event.tfinger.fingerId == activeFinger) {
                fingerActive = false;
                // A finger may lift away from its last reported position; this clears pointerStill
                // if that last step passed the slop.
                MoveFinger(input, fromTouch());
                Release(input, fromTouch());
            }
            break;
        case SDL_MOUSEWHEEL:
            // Added up, so several wheel events before a frame all count.
            if (event.wheel.which != SDL_TOUCH_MOUSEID) input.wheel += WheelAmount(event.wheel);
            break;
        case SDL_KEYDOWN:
            if (IsBackKey(event.key)) input.backDown = true;
            break;
        case SDL_WINDOWEVENT:
            // A drag must not stay stuck when the window loses focus mid-press.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input.pointerHeld) {
                // Forgetting the finger makes its later motion and lift events fall through
                // without effect.
                fingerActive = false;
                Release(input, input.pointerPosition);
            }
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                input.exposed = true;
            ApplyLifecycleEvent(event, input);
            // Engine::Frame notifies the scene on this flag even while the window can still be
            // seen.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.backgrounded = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            input.exposed = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            ApplyLifecycleEvent(event, input);
            break;
        case SDL_DROPFILE:
            if (event.drop.file) input.droppedFiles.emplace_back(event.drop.file);
            // SDL 2 leaves freeing the dropped path to whoever receives the event.
            SDL_free(event.drop.file);
            break;
        case SDL_QUIT:
            input.quitRequested = true;
            break;
        default:
            break;
    }
}

}  // namespace eng
