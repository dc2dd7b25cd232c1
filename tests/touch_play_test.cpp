// Played with a finger, as on a phone: SDL's touch events become the pointer, the first finger
// only; a piece under a finger rises above it, a tap moves nothing, and the back key and
// Escape leave the puzzle.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <glm/geometric.hpp>

#include "platform/app/SdlInput.h"
#include "platform/input/Input.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

// Builds a touch event as SDL delivers it: x and y are fractions of the window, with y counted
// down from the top. Everything not set here stays zero. Calls that leave out the id are all the
// same finger, 7; a second finger needs another id.
SDL_Event Finger(Uint32 type, float x, float y, int64_t finger = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Unlike a finger's fractions, a mouse position is in window points, so the translator has to
// scale it to pixels as well as turn y over.
SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Only the scancode is filled in. The keycode stays zero, so code that looked at the keycode
// instead would not notice this key.
SDL_Event Key(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    return e;
}

// The tests take one scale from the two heights and use it for x as well, so a new case must keep
// the same ratio on both axes, as 2340/780 and 1080/360 are both 3.
struct ScreenCase {
    const char* name;
    Vec2 window;  // points
    Vec2 output;  // pixels
};
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class FingerInput : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(FingerInput, TheFirstFingerIsThePointerLiftedAndStillWithinTheSlop) {
    const ScreenCase& c = GetParam();
    const float scale = c.output.y / c.window.y;
    SdlInput translate;
    InputState input;
    // One translator and one state take the whole sequence, since what an event means depends on
    // those before it: which finger came first, and how far it has strayed.
    const auto apply = [&](const SDL_Event& e) { translate.Apply(e, input, c.window, c.output); };

    // A quarter down from the top is three quarters up from the bottom, hence 0.75 of the output's
    // height below.
    apply(Finger(SDL_FINGERDOWN, 0.25f, 0.25f));
    EXPECT_TRUE(input.pointerDown && input.pointerHeld);
    EXPECT_EQ(input.pointerPosition, Vec2(0.25f * c.output.x, 0.75f * c.output.y)) << "origin bottom-left";
    EXPECT_FLOAT_EQ(input.pointerLift, FINGER_LIFT_POINTS * scale) << "a finger's height in pixels";
    EXPECT_TRUE(input.pointerStill);

    // Within the slop the press stays a tap; beyond it, it is a drag for good.
    const float slop = TAP_SLOP_POINTS * scale / c.output.x;
    // pointerStill has to outlive the start of a frame: the press is the same one, and the next
    // check still expects a tap.
    input.BeginFrame();
    apply(Finger(SDL_FINGERMOTION, 0.25f + 0.9f * slop, 0.25f));
    EXPECT_TRUE(input.pointerStill);
    apply(Finger(SDL_FINGERMOTION, 0.25f + 1.1f * slop, 0.25f));
    EXPECT_FALSE(input.pointerStill);
    // The finger is now exactly where it went down, so a test of the present distance alone would
    // call it still. The earlier excursion has to be remembered.
    apply(Finger(SDL_FINGERMOTION, 0.25f, 0.25f));
    EXPECT_FALSE(input.pointerStill) << "coming back does not make it a tap again";

    // A second finger and the mouse are ignored while the first is down.
    const Vec2 held = input.pointerPosition;
    // Finger 9 goes through a whole press, move and release. Its release is the dangerous part:
    // taken for the first finger's, it would drop whatever is held.
    apply(Finger(SDL_FINGERDOWN, 0.8f, 0.8f, 9));
    apply(Finger(SDL_FINGERMOTION, 0.7f, 0.7f, 9));
    apply(Finger(SDL_FINGERUP, 0.7f, 0.7f, 9));
    apply(MouseButton(SDL_MOUSEBUTTONDOWN, 3, 3));
    apply(MouseButton(SDL_MOUSEBUTTONUP, 3, 3));
    EXPECT_EQ(input.pointerPosition, held);
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_FALSE(input.pointerUp);

    // No motion event leads here, so the pointer can only have reached the middle by the release's
    // own coordinates.
    apply(Finger(SDL_FINGERUP, 0.5f, 0.5f));
    EXPECT_TRUE(input.pointerUp);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_EQ(input.pointerPosition, Vec2(0.5f * c.output.x, 0.5f * c.output.y));

    // Then the mouse is the pointer again, and it neither waits nor lifts.
    input.BeginFrame();
    apply(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    EXPECT_TRUE(input.pointerDown);
    EXPECT_FALSE(input.pointerStill);
    EXPECT_EQ(input.pointerLift, 0.f);
    // With the phone's scale of 3, the click at (10, 20) points lands at (30, 1080 - 60), which is
    // (30, 1020) pixels.
    EXPECT_EQ(input.pointerPosition, Vec2(10 * scale, c.output.y - 20 * scale));
}

TEST_P(FingerInput, ATapIsAReleaseWithinTheSlop) {
    const ScreenCase& c = GetParam();
    SdlInput translate;
    InputState input;
    const auto apply = [&](const SDL_Event& e) { translate.Apply(e, input, c.window, c.output); };
    // The slop as a fraction of the width, because finger positions are fractions: points times
    // scale gives pixels, and dividing by the output's width gives the fraction.
    const float slop = TAP_SLOP_POINTS * (c.output.y / c.window.y) / c.output.x;
    apply(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
    // The release's own position counts: a finger lifted after a quick flick is no tap.
    apply(Finger(SDL_FINGERUP, 0.5f + 2 * slop, 0.5f));
    EXPECT_TRUE(input.pointerUp);
    EXPECT_FALSE(input.pointerStill);
    input.BeginFrame();
    // The last press ended as a drag; a new press has to start out still again.
    apply(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
    apply(Finger(SDL_FINGERUP, 0.5f + 0.5f * slop, 0.5f));
    EXPECT_TRUE(input.pointerStill);
}

// The scales are 1, 3 and 2. At a scale of 1 points and pixels are equal, so only the other two
// would show a forgotten conversion.
INSTANTIATE_TEST_SUITE_P(Screens, FingerInput,
                         ::testing::Values(ScreenCase{"Desktop", {1280, 720}, {1280, 720}},
                                           ScreenCase{"PhoneAtThree", {780, 360}, {2340, 1080}},
                                           ScreenCase{"TabletAtTwo", {800, 480}, {1600, 960}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

class TouchPlay : public PuzzleFixture {
protected:
    Vec2 Lift() const { return {0, FINGER_LIFT_POINTS}; }  // the harness's window is as large as its screen
    // A board point well away from every home: the lower left of the view.
    Vec3 Board() {
        const ViewRect view = Game().CameraBounds();
        return {view.center.x - view.size.x * 0.4f, view.center.y - view.size.y * 0.35f, -1};
    }
};

TEST_F(TouchPlay, APieceUnderAFingerRisesAboveItAndSnapsWhereItIsSeen) {
    Handle piece = player.PickablePanelPiece();
    ASSERT_TRUE(piece);
    // Taken before the press, because the piece rises as soon as it is picked up and its position
    // would no longer be the finger's.
    const Vec2 at = h.ScreenOf(piece->Position());
    h.FingerDown(at);
    h.Step();
    ASSERT_EQ(Game().CurrentPiece(), piece);
    EXPECT_NEAR(h.ScreenOf(piece->Position()).y, at.y + Lift().y, 0.5f) << "lifted above the fingertip";
    EXPECT_NEAR(h.ScreenOf(piece->Position()).x, at.x, 0.5f);

    // The finger goes a finger's height below the home: the piece, above it, lands there.
    const Vec2 home = h.ScreenOf(Home(piece));
    // Ten equal moves, a frame for each; the last, at i = 10, is exactly the point one lift below
    // the home.
    for (int i = 1; i <= 10; ++i) {
        h.FingerMove(at + (home - Lift() - at) * (i / 10.f));
        h.Step();
    }
    h.FingerUp(home - Lift());
    h.Step();
    // Time for the snap to finish before the position is compared with the home.
    h.StepSeconds(0.3f);
    EXPECT_TRUE(SamePosition(piece->Position(), Home(piece)));
    EXPECT_EQ(Game().PiecesCollected(), 1);
}

// The release is on the open board, far from any home, so no snap can hide an offset between the
// piece and the cursor.
TEST_F(TouchPlay, TheSameDragWithTheMouseKeepsThePieceUnderTheCursor) {
    Handle piece = player.PickablePanelPiece();
    const Vec2 at = h.ScreenOf(piece->Position());
    const Vec2 to = h.ScreenOf(Board());
    h.Drag(at, to);
    const Vec2 byMouse = h.ScreenOf(piece->Position());
    EXPECT_NEAR(byMouse.x, to.x, 0.5f);
    EXPECT_NEAR(byMouse.y, to.y, 0.5f);
}

// A loose piece close to its home: a mouse click there snaps it, a finger's tap must not.
TEST_F(TouchPlay, ATapMovesNothing) {
    Handle piece = TakeOutTo(Board());
    const Vec3 near = Home(piece) + Vec3(0.4f, 0, 0);
    piece->SetPosition({near.x, near.y, piece->Position().z});
    // Read back after the move, so the exact comparisons below are with the position the piece
    // really holds.
    const Vec3 lay = piece->Position();
    const Vec2 at = h.ScreenOf(lay);
    struct Case {
        const char* name;
        Vec2 release;
    };
    // Both cases use the same piece without resetting it, so the second relies on the first having
    // left it in place. The wobble is about 7.8 pixels long (6 across, 5 down).
    for (const Case& c : {Case{"still", at}, Case{"a wobble within the slop", at + Vec2(6, -5)}}) {
        h.FingerDown(at);
        h.Step();
        h.FingerMove(c.release);
        h.Step();
        h.FingerUp(c.release);
        h.Step();
        // As long as a snap is given elsewhere, so that one starting late would still be caught.
        h.StepSeconds(0.3f);
        EXPECT_EQ(piece->Position(), lay) << c.name;
        EXPECT_FALSE(Game().CurrentPiece()) << c.name;
        EXPECT_EQ(Game().PiecesCollected(), 0) << c.name;
    }
    h.Tap(at);
    h.StepSeconds(0.3f);
    EXPECT_EQ(piece->Position(), lay) << "a mouse's click is a tap too, not a drag";
}

TEST_F(TouchPlay, ATapInTheTrayLeavesThePieceInItsSlot) {
    Handle piece = player.PickablePanelPiece();
    const Vec3 slot = piece->Position();
    // Kept for the last check: once the choice is undone, the piece must have its tray size again,
    // not just its slot.
    const float scale = piece->LocalScale().x;
    h.FingerDown(h.ScreenOf(slot));
    h.Step();
    h.FingerUp(h.ScreenOf(slot));
    h.Step();
    h.StepSeconds(0.3f);
    EXPECT_EQ(piece->Position(), slot);
    EXPECT_EQ(Game().SelectedPiece(), piece) << "the tap chose the piece, to be put down by the next tap";
    h.FingerDown(h.ScreenOf(slot));
    h.Step();
    h.FingerUp(h.ScreenOf(slot));
    h.Step();
    EXPECT_EQ(piece->Position(), slot);
    EXPECT_FALSE(Game().SelectedPiece()) << "a tap on the chosen piece puts it back";
    EXPECT_EQ(piece->LocalScale().x, scale);
}

TEST_F(TouchPlay, ASecondFingerNeitherPicksNorMovesNorDrops) {
    Handle piece = player.PickablePanelPiece();
    const Vec2 at = h.ScreenOf(piece->Position());
    const Vec2 middle = h.ScreenOf(Board());
    h.FingerDown(at, 1);
    h.Step();
    h.FingerMove(middle, 1);
    h.Step();
    // Where the first finger's hold has put the piece, lift included. The second finger must not
    // shift it from here.
    const Vec2 held = h.ScreenOf(piece->Position());
    h.FingerDown(middle + Vec2(200, 100), 2);
    h.Step();
    // The second finger sweeps 400 pixels across and 200 down, far enough that following it even
    // for one frame would show.
    h.FingerMove(middle - Vec2(200, 100), 2);
    h.Step();
    h.FingerUp(middle - Vec2(200, 100), 2);
    h.Step();
    EXPECT_EQ(Game().CurrentPiece(), piece) << "still in the first finger's hold";
    EXPECT_LT(glm::distance(h.ScreenOf(piece->Position()), held), 0.01f);
    // Standing still could also mean the piece was let go, so the first finger moves again to show
    // that it still leads.
    h.FingerMove(middle + Vec2(-30, 0), 1);
    h.Step();
    EXPECT_NEAR(h.ScreenOf(piece->Position()).x, middle.x - 30, 0.5f) << "and following it";
    h.FingerUp(middle + Vec2(-30, 0), 1);
    h.Step();
    EXPECT_FALSE(Game().CurrentPiece());
}

class BackKeys : public PuzzleFixture, public ::testing::WithParamInterface<SDL_Scancode> {};

TEST_P(BackKeys, LeaveThePuzzleForTheMenu) {
    h.SdlEvent(Key(GetParam()));
    h.Step();
    // The scene is looked at only after a second step, so a change of scene put off to the next
    // frame still counts.
    h.Step();
    EXPECT_EQ(h.World().SceneName(), "MainScene");
}

// SDL_SCANCODE_AC_BACK is what SDL reports for Android's back button. Any key but Escape is named
// "Back" here, so a third one needs its own name, as test names must differ.
INSTANTIATE_TEST_SUITE_P(Keys, BackKeys, ::testing::Values(SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK),
                         [](const auto& testInfo) { return std::string(testInfo.param == SDL_SCANCODE_ESCAPE ? "Escape" : "Back"); });

}  // namespace
