// The menu played without a pointer: the arrows (or a pad's d-pad) move a focus ring over the
// controls a press could reach, Enter presses, and a pad plugged in does the same through SDL.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "platform/ui/UiFocus.h"
#include "support/MenuFixture.h"

using namespace eng;

namespace {

// Plays the menu by keys alone and judges it by the name of the focused control, empty while no
// ring shows, and by the saved category. Each test fills category 1 and lets the menu settle, then
// uses single keys where direction matters and TabTo where only arriving does. The last test sends
// SDL controller events instead.
class KeyboardMenu : public MenuFixture {
protected:
    void StartWithPictures(int count) {
        for (int i = 0; i < count; ++i) AddPicture(1, "p" + std::to_string(i) + ".jpg", 320, 240, i);
        StartMenu();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(Settle());
    }
};

TEST_F(KeyboardMenu, TheFirstArrowShowsTheFocusAndTheArrowsMoveItAcrossTheScreen) {
    StartWithPictures(4);
    EXPECT_EQ(Focused(), "") << "no ring until a key is used";
    Key(NavKey::Down);
    const std::string first = Focused();
    ASSERT_NE(first, "");
    // The first arrow may land on any control, so the moves below start from a known one.
    ASSERT_TRUE(TabTo("Category 1"));
    Key(NavKey::Down);
    EXPECT_EQ(Focused(), "Category 2") << "the categories stand in a column";
    Key(NavKey::Up);
    EXPECT_EQ(Focused(), "Category 1");
    Key(NavKey::Right);
    EXPECT_EQ(h.World().Find(Focused())->Tag(), "Thumb") << "right of the categories is the grid";
    h.Tap(h.ScreenOfUi("MainTitle"));
    EXPECT_EQ(Focused(), "") << "the pointer puts the ring away";
}

TEST_F(KeyboardMenu, EnterPressesTheFocusedControlAndKeysAloneStartAPuzzle) {
    StartWithPictures(2);
    ASSERT_TRUE(TabTo("Category 2"));
    Key(NavKey::Press);
    EXPECT_EQ(SavedInt("LastCat"), 2) << "Enter did what a tap does";
    // The pictures were all added to category 1, so the test returns there before Play.
    ASSERT_TRUE(TabTo("Category 1"));
    Key(NavKey::Press);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(TabTo("Play"));
    Key(NavKey::Press);
    h.StepSeconds(0.5f);  // the size dialog slides in
    ASSERT_TRUE(TabTo("Size 12")) << "the dialog's buttons take the focus once it is in view";
    Key(NavKey::Press);
    EXPECT_TRUE(StepUntil([&] { return h.World().SceneName() == "GameScene"; })) << "Enter on 12 starts the puzzle";
}

TEST_F(KeyboardMenu, APadsDpadAndAButtonDoWhatTheArrowsAndEnterDo) {
    StartWithPictures(2);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    h.SdlEvent(e);
    h.Step();
    EXPECT_NE(Focused(), "");
    ASSERT_TRUE(TabTo("Category 2"));
    // The event is reused with only its button changed; no release is sent, so the button going
    // down must be enough.
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    h.SdlEvent(e);
    h.Step();
    EXPECT_EQ(SavedInt("LastCat"), 2);
}

}  // namespace
