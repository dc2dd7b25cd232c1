// The puzzle played without dragging: taps alone, keys alone, a game pad alone (through SDL's
// virtual joystick), at the smallest and the largest window; and the ways to play that go
// with it: edges first, no clock on screen, gathering the loose pieces, a snap that settles.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/StoredKeys.h"
#include "platform/input/InputState.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/Tray.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"

using namespace eng;

namespace {

// Solves a 12-piece puzzle with one kind of input at a time, in four combinations of window and
// print size, then tries the tray's edge sorting, the relaxed mode, gathering and the snap
// animation in a 1280x720 window. Puzzle stores its preferences, loads the scene and answers
// questions from live piece positions, so each answer holds only until the next step. PlaceByKeys
// receives its key press as a function, which lets one walk serve both plain navigation keys and
// the virtual pad. The pad's events travel through SDL's queue before the harness gets them.
struct WindowSize {
    int width;
    int height;
    int textSize = 100;  // percent: the largest print makes the controls and dialogs half as large again
};

// A 12-piece puzzle in a window of the given size.
class Puzzle {
public:
    // The preferences and the cached picture have to be in place before Load, because the scene is
    // built from them. Both preferences are written on every construction, so a value stored
    // earlier does not carry over.
    explicit Puzzle(WindowSize size, bool edgesFirst = false) : h(size.width, size.height), player(h) {
        Prefs::SetInt(keys::EDGES_FIRST, edgesFirst ? 1 : 0);
        Prefs::SetInt(keys::UI_SCALE, size.textSize);
        h.CachePicture(12);
        h.Load("GameScene");
        h.Step();
        h.StepSeconds(0.5f);
    }
    GameScene& Game() { return h.Logic<GameScene>(); }
    // Homes are keyed by piece name; at() throws for a name without a home.
    Vec3 Home(const Handle& piece) { return Game().HomePositions().at(piece->Name()); }
    // Position alone decides: a piece counts as in the tray wherever it lies relative to the
    // panel's left edge, whether or not it is visible or has been picked.
    bool InTray(const Handle& piece) { return rules::InTray(piece->Position(), Game().PanelLeftEdge()); }
    int InTrayCount() {
        int n = 0;
        for (const Handle& piece : Game().Pieces()) n += InTray(piece) ? 1 : 0;
        return n;
    }
    bool Solved() { return Game().PiecesCollected() == Game().NeedCollect(); }
    // The tray's pieces top to bottom.
    std::vector<Handle> Tray() {
        std::vector<Handle> tray;
        for (const Handle& piece : Game().Pieces())
            if (InTray(piece)) tray.push_back(piece);
        // World y grows upwards, so the greatest y comes first: front() is the top piece and
        // back() the foot.
        std::sort(tray.begin(), tray.end(), [](const Handle& a, const Handle& b) { return a->Position().y > b->Position().y; });
        return tray;
    }
    // Steps after each key, so the game has acted on it before the caller reads the selection or
    // sends another.
    void Key(NavKey key) {
        h.Nav(key);
        h.Step();
    }

    // Members are built in declaration order and player is constructed from h, so h must stay
    // first.
    GameHarness h;
    PuzzlePlayer player;
};

const WindowSize SIZES[] = {{800, 480}, {2560, 1440}, {800, 480, 150}, {2560, 1440, 150}};

// The print size goes into the name because gtest needs distinct names: 800x480 and 800x480At150
// would otherwise collide. Only letters and digits are used, as gtest test names do not allow a
// percent sign.
std::string SizeName(const testing::TestParamInfo<WindowSize>& info) {
    const std::string print = info.param.textSize != 100 ? "At" + std::to_string(info.param.textSize) : "";
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + print;
}

class PlayWithoutDragging : public testing::TestWithParam<WindowSize> {};

TEST_P(PlayWithoutDragging, TapsAloneSolveTheBoard) {
    Puzzle p(GetParam(), true);  // with the edge pieces first
    // The guard turns a board that cannot be finished into a failure instead of an endless loop.
    // Rounds spent scrolling count towards it too.
    for (int guard = 0; guard < 200 && !p.Solved(); ++guard) {
        Handle piece = p.player.PickablePanelPiece();
        if (!piece) {
            bool above = false;
            // With nothing pickable in view, the tray must scroll: up if some tray piece lies
            // above the camera's top edge, otherwise down.
            for (const Handle& x : p.Tray()) above = above || x->Position().y > p.Game().CameraBounds().Top();
            p.player.HoldScroll(above ? "ScrollUp" : "ScrollDown", 10);
            continue;
        }
        p.h.Tap(p.h.ScreenOf(piece->Position()));
        ASSERT_EQ(p.Game().SelectedPiece(), piece) << "a tap on a tray piece chooses it";
        ASSERT_TRUE(p.InTray(piece)) << "and leaves it in its slot";
        // Read between the two taps, so the later comparison credits the gain of one to the second
        // tap alone.
        const int collected = p.Game().PiecesCollected();
        p.h.Tap(p.h.ScreenOf(p.Home(piece)));
        p.h.StepSeconds(0.5f);
        ASSERT_EQ(p.Game().PiecesCollected(), collected + 1) << "a tap at its place puts it home";
    }
    EXPECT_TRUE(p.Solved()) << p.Game().PiecesCollected() << " home, " << p.InTrayCount() << " in the tray, "
                            << (p.player.PickablePanelPiece() ? "one pickable" : "none pickable");
}

// Walks the tray with the arrows to `piece`, picks it, walks it home a cell at a time, drops it.
void PlaceByKeys(Puzzle& p, const Handle& piece, const std::function<void(NavKey)>& key) {
    // The tray is read anew each turn. With nothing selected in it, the first key is Down; from
    // index 2 to a piece at index 5 it is Down three times, and from 5 to 2 Up three times.
    for (int i = 0; i < 40 && p.Game().SelectedPiece() != piece; ++i) {
        const std::vector<Handle> tray = p.Tray();
        const auto at = std::find(tray.begin(), tray.end(), p.Game().SelectedPiece());
        const auto want = std::find(tray.begin(), tray.end(), piece);
        key(at == tray.end() || at < want ? NavKey::Down : NavKey::Up);
    }
    // A failed ASSERT returns from this helper only; the calling test carries on with its loop
    // until its own guard ends it.
    ASSERT_EQ(p.Game().SelectedPiece(), piece);
    const int collected = p.Game().PiecesCollected();
    key(NavKey::Press);
    ASSERT_TRUE(p.Game().KeyHeld());
    const Vec3 home = p.Home(piece);
    // Column first, then row: a piece three cells left of its home and one below it gets Right
    // three times, then Up once. Positions within 0.001 count as equal, since they are floats.
    for (int i = 0; i < 40; ++i) {
        const Vec3 at = piece->Position();
        if (std::abs(at.x - home.x) < 1e-3f && std::abs(at.y - home.y) < 1e-3f) break;
        if (std::abs(at.x - home.x) >= 1e-3f) key(at.x < home.x ? NavKey::Right : NavKey::Left);
        else key(at.y < home.y ? NavKey::Up : NavKey::Down);
    }
    key(NavKey::Press);
    p.h.StepSeconds(0.5f);
    EXPECT_EQ(p.Game().PiecesCollected(), collected + 1) << "dropped on its cell, it snaps home";
}

TEST_P(PlayWithoutDragging, KeysAloneSolveTheBoard) {
    Puzzle p(GetParam(), true);  // with the edge pieces first
    const auto key = [&p](NavKey k) { p.Key(k); };
    // Each round should bring one piece home, so 12 rounds are enough and 20 leave some slack.
    for (int guard = 0; guard < 20 && !p.Solved(); ++guard) {
        const std::vector<Handle> tray = p.Tray();
        ASSERT_FALSE(tray.empty());
        PlaceByKeys(p, tray.back(), key);  // the foot of the tray: the walk scrolls it into view
    }
    EXPECT_TRUE(p.Solved());
}

// A pad that SDL takes for a game controller: its d-pad and A button pressed for real, the
// events SDL makes of them passed to the game as the window passes them.
class VirtualPad {
public:
    VirtualPad() {
        // On this or a later failure joystick stays null, which Ready() reports, so the test can
        // skip.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        // SDL sends button events only for a controller that has been opened, so attaching the
        // device is not enough.
        pad = SDL_GameControllerOpen(index);
        joystick = pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
    }
    // Reverse order of the constructor: the controller is closed before the device under it is
    // detached.
    ~VirtualPad() {
        if (pad) SDL_GameControllerClose(pad);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool Ready() const { return joystick != nullptr; }
    // Presses and releases the button, then hands SDL's controller events to the harness.
    void Tap(GameHarness& h, SDL_GameControllerButton button) {
        // Press and release are delivered separately, each with a frame of its own, so the game
        // sees the button down and then up.
        SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
        Deliver(h);
        SDL_JoystickSetVirtualButton(joystick, button, SDL_RELEASED);
        Deliver(h);
    }

private:
    static void Deliver(GameHarness& h) {
        // A virtual button's new state takes effect only at the next joystick update; without it
        // the queue would hold no press.
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        // Empties the whole queue but passes on only the controller range, so unrelated SDL events
        // never reach the game.
        while (SDL_PollEvent(&e)) {
            if (e.type >= SDL_CONTROLLERAXISMOTION && e.type <= SDL_CONTROLLERDEVICEREMAPPED) h.SdlEvent(e);
        }
        h.Step();
    }
    int index = -1;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* joystick = nullptr;
};

// Every key other than the four directions, Press among them, becomes the A button.
SDL_GameControllerButton PadButton(NavKey key) {
    switch (key) {
        case NavKey::Up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case NavKey::Down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case NavKey::Left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case NavKey::Right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        default: return SDL_CONTROLLER_BUTTON_A;
    }
}

TEST_P(PlayWithoutDragging, APadAloneSolvesTheBoard) {
    Puzzle p(GetParam(), true);  // with the edge pieces first
    VirtualPad pad;
    if (!pad.Ready()) GTEST_SKIP() << "SDL made no virtual game controller here: " << SDL_GetError();
    const auto key = [&](NavKey k) { pad.Tap(p.h, PadButton(k)); };
    for (int guard = 0; guard < 20 && !p.Solved(); ++guard) {
        const std::vector<Handle> tray = p.Tray();
        ASSERT_FALSE(tray.empty());
        // Takes the top piece, where the keys test takes the foot, so the two runs fill the board
        // in different orders.
        PlaceByKeys(p, tray.front(), key);
    }
    EXPECT_TRUE(p.Solved());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayWithoutDragging, testing::ValuesIn(SIZES), SizeName);

class WaysToPlay : public testing::Test {
protected:
    Puzzle p{{1280, 720}};
    // A piece is on the edge if its home shares the smallest or largest x or y of all homes. On a
    // 4 by 3 grid that leaves the two middle places as inner.
    bool OnEdge(const Handle& piece) {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const auto& [name, home] : p.Game().HomePositions()) {
            minX = std::min(minX, home.x), maxX = std::max(maxX, home.x);
            minY = std::min(minY, home.y), maxY = std::max(maxY, home.y);
        }
        const Vec3 home = p.Home(piece);
        const auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
        return near(home.x, minX) || near(home.x, maxX) || near(home.y, minY) || near(home.y, maxY);
    }
};

TEST_F(WaysToPlay, EdgesFirstPutsTheEdgePiecesAtTheTopAndOffDealsTheTrayAsBefore) {
    // Kept from before the first press, to compare with the order after the second.
    const std::vector<Handle> dealt = p.Tray();
    p.h.Tap(p.h.ScreenOfUi("EdgesButton"));
    p.h.StepSeconds(0.5f);
    const std::vector<Handle> sorted = p.Tray();
    const auto firstInner = std::find_if(sorted.begin(), sorted.end(), [&](const Handle& x) { return !OnEdge(x); });
    ASSERT_NE(firstInner, sorted.end()) << "a 12-piece board has inner pieces";
    EXPECT_TRUE(std::none_of(firstInner, sorted.end(), [&](const Handle& x) { return OnEdge(x); }))
        << "every edge piece comes before every inner piece";
    EXPECT_EQ(Prefs::GetInt(keys::EDGES_FIRST, 0), 1) << "kept with the settings";
    p.h.Tap(p.h.ScreenOfUi("EdgesButton"));
    p.h.StepSeconds(0.5f);
    EXPECT_EQ(p.Tray(), dealt) << "off, the tray is in its dealt order again";
}

TEST_F(WaysToPlay, RelaxedHidesTheClockButTheTimeIsStillKeptAndTheFinishCallsNothingARecord) {
    Prefs::SetInt(keys::RELAXED, 1);
    p.h.Load("GameScene");
    p.h.Step();
    EXPECT_FALSE(p.h.Object("TimeLabel").ActiveSelf()) << "no clock on screen";
    p.h.StepSeconds(5.0f);
    EXPECT_GE(p.Game().PlayTime(), 4.9f) << "the time is still measured";
    ASSERT_TRUE(p.player.Solve());
    p.h.StepSeconds(2.0f);
    const std::string message = p.h.Object("TimeMessage").Get<TextLabel>()->text;
    // rfind from position 0 can match only at the very start, so this checks the prefix.
    EXPECT_EQ(message.rfind("Finished in ", 0), 0u) << message;
    EXPECT_EQ(message.find("Best"), std::string::npos) << message;
}

TEST_F(WaysToPlay, GatherBringsEveryLoosePieceBackToTheTray) {
    const int before = p.InTrayCount();
    Handle a = p.Tray().front();
    // Dropped about 1.8 units from home, and the next piece about 1.4, so that neither snaps and
    // both stay loose.
    p.player.DragPieceTo(a, p.Home(a) + Vec3(1.5f, 1.0f, 0));
    p.h.StepSeconds(0.3f);
    Handle b = p.Tray().front();
    p.player.DragPieceTo(b, p.Home(b) + Vec3(-1.2f, 0.8f, 0));
    p.h.StepSeconds(0.3f);
    ASSERT_EQ(p.InTrayCount(), before - 2);
    p.h.Tap(p.h.ScreenOfUi("GatherButton"));
    p.h.StepSeconds(0.6f);
    EXPECT_EQ(p.InTrayCount(), before);
    const std::vector<Handle> tray = p.Tray();
    EXPECT_EQ(tray[tray.size() - 2], a) << "at the foot of the tray, in the dealt order";
    EXPECT_EQ(tray.back(), b);
    EXPECT_NEAR(a->LocalScale().x, p.Game().PanelMinScale(), 1e-4f);
}

TEST_F(WaysToPlay, ASnapSettlesWithASwellThatReadsWithTheSoundOff) {
    Handle piece = p.player.PickablePanelPiece();
    p.player.DragPieceTo(piece, p.Home(piece));
    // The swell is brief, so the scale is sampled on each of 40 frames; a look at the end alone
    // would find only the resting size.
    float largest = 0;
    for (int i = 0; i < 40; ++i) {
        p.h.Step();
        largest = std::max(largest, piece->LocalScale().x);
    }
    EXPECT_GT(largest, 1.02f) << "the piece swells as it lands";
    EXPECT_FLOAT_EQ(piece->LocalScale().x, 1.0f) << "and rests at its size";
}

}  // namespace
