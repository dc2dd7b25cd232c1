/*
 * Translates SDL keyboard and controller events into `NavKey` steps appended to `InputState::nav`,
 * or into `backDown`. `ApplyNavEvent` sorts events by type: keys and buttons map directly, while
 * stick movement passes through a pushed flag per axis, kept in the `EngineContext` between
 * events. Controller events need `OpenGamePads` to have started SDL's subsystem; keyboard steps
 * work without it.
 */
#include "platform/input/NavEvents.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>

#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace eng {
namespace {

// How far the stick must go before it counts as a press, and back before it may count again.
constexpr int STICK_PRESS = 16384;
constexpr int STICK_RELEASE = 8192;

// Scancodes name physical keys, so the keyboard layout does not matter. Repeats are not filtered,
// so a held key adds a step for each repeat SDL sends.
std::optional<NavKey> KeyStep(const SDL_Keysym& key) {
    switch (key.scancode) {
        case SDL_SCANCODE_UP: return NavKey::Up;
        case SDL_SCANCODE_DOWN: return NavKey::Down;
        case SDL_SCANCODE_LEFT: return NavKey::Left;
        case SDL_SCANCODE_RIGHT: return NavKey::Right;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE: return NavKey::Press;
        case SDL_SCANCODE_TAB: return NavKey::Next;
        default: return std::nullopt;
    }
}

std::optional<NavKey> PadStep(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return NavKey::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return NavKey::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return NavKey::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return NavKey::Right;
        case SDL_CONTROLLER_BUTTON_A: return NavKey::Press;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return NavKey::Next;
        default: return std::nullopt;
    }
}

// The stick's two axes, each remembered as pushed or not, so that one push is one step.
struct StickState {
    bool x = false;
    bool y = false;
};
StickState& Stick() { return EngineContext::Current().Own<StickState>(); }

// Along x, the values 10000, 17000, 12000, 8000, 20000 give nothing, Right, nothing, a release,
// then Right again. The axes are tracked apart, so a diagonal push can give two steps.
void ApplyStick(const SDL_ControllerAxisEvent& axis, InputState& input) {
    const bool horizontal = axis.axis == SDL_CONTROLLER_AXIS_LEFTX;
    if (!horizontal && axis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    StickState& stick = Stick();
    bool& pushed = horizontal ? stick.x : stick.y;
    const int value = axis.value;
    // A jump straight from 20000 to -20000 adds no opposite step, as the axis must first report a
    // value within the release range.
    if (pushed) {
        pushed = std::abs(value) > STICK_RELEASE;
        return;
    }
    if (std::abs(value) < STICK_PRESS) return;
    pushed = true;
    // SDL's stick y grows downwards.
    if (horizontal) input.nav.push_back(value > 0 ? NavKey::Right : NavKey::Left);
    else input.nav.push_back(value > 0 ? NavKey::Down : NavKey::Up);
}

void OpenPad(int index) {
    if (!SDL_IsGameController(index)) return;
    // The handle is not stored: SDL keeps it until it is closed, and removal finds it again by
    // instance id.
    if (SDL_GameController* pad = SDL_GameControllerOpen(index)) {
        const char* name = SDL_GameControllerName(pad);
        LogInfo(std::string("Game pad: ") + (name ? name : "unnamed"));
    }
}

}  // namespace

bool ApplyNavEvent(const SDL_Event& event, InputState& input) {
    switch (event.type) {
        case SDL_KEYDOWN:
            if (auto step = KeyStep(event.key.keysym)) {
                input.nav.push_back(*step);
                return true;
            }
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B || event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                input.backDown = true;
                return true;
            }
            if (auto step = PadStep(event.cbutton.button)) {
                input.nav.push_back(*step);
                return true;
            }
            return false;
        case SDL_CONTROLLERAXISMOTION:
            ApplyStick(event.caxis, input);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            OpenPad(event.cdevice.which);
            return true;
        // Here `which` is an instance id, but for an added device it is an index, so the two are
        // not interchangeable.
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which))
                SDL_GameControllerClose(pad);
            return true;
        default:
            return false;
    }
}

void OpenGamePads() {
    // A repeated call does nothing once support is running, while after a failed start a later
    // call tries again.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        LogInfo(std::string("No game pads: ") + SDL_GetError());
        return;
    }
    // Pads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events and are opened then.
}

}  // namespace eng
