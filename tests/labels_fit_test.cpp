// Every one-line label a player sees fits its box with room to spare, at the
// window sizes players have: the menu with its badges and "In progress", the size
// dialog, the puzzle's top bar with a clock past a hundred hours, the settings
// dialog. Measured with the font and pixel size the renderer draws the label at.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "platform/render/ColorTags.h"
#include "platform/render/TextRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/MenuFixture.h"
#include "support/WindowSizes.h"

using namespace eng;

namespace {

constexpr float kHundredHours = 100 * 3600;

class LabelsFit : public MenuFixture, public ::testing::WithParamInterface<WindowSize> {
  protected:
    LabelsFit() : MenuFixture(GetParam().width, GetParam().height) {}

    // The labels on screen now whose text is wider than their box less a pixel each side.
    std::vector<std::string> Cramped() {
        std::vector<std::string> cramped;
        const float screenW = static_cast<float>(GetParam().width), screenH = static_cast<float>(GetParam().height);
        for (const UiElement& e : CollectUi(h.World())) {
            const auto* label = e.object->Get<TextLabel>();
            if (!label || !label->enabled || label->text.empty() || label->wrap || e.Hidden()) continue;
            const Rect& r = e.screenRect;
            if (r.x >= screenW || r.y >= screenH || r.x + r.w <= 0 || r.y + r.h <= 0) continue;  // out of view
            TTF_Font* font = fonts.Font(label->font, TextRenderer::PixelSizeFor(label->fontSize * e.pixelsPerUnit));
            if (!font) continue;
            int w = 0, lineHeight = 0;
            if (TTF_SizeUTF8(font, StripColorTags(label->text).c_str(), &w, &lineHeight) != 0) continue;
            if (static_cast<float>(w) + 2 > r.w)
                cramped.push_back(e.object->Name() + " \"" + label->text + "\": " + std::to_string(w) + " px in " +
                                  std::to_string(static_cast<int>(r.w)));
        }
        return cramped;
    }

    TextRenderer fonts;
};

TEST_P(LabelsFit, WithRoomToSpareInTheMenuAndThePuzzle) {
    const std::string a = AddPicture(1, "a.jpg"), b = AddPicture(1, "b.jpg");
    for (int pieces : {12, 48, 108}) Prefs::SetFloat(keys::BestTime(MainScene::MD5(a), pieces), kHundredHours);
    Prefs::Save();
    StartMenu();
    ASSERT_TRUE(Settle());
    // A game left in progress on the second picture.
    Tap("Thumb 1");
    PlayAt("Size 12");
    h.Back();
    h.Step(2);
    ASSERT_EQ(h.World().SceneName(), "MainScene");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cramped(), std::vector<std::string>{}) << "the menu";

    Tap("Play");
    h.StepSeconds(0.4f);
    EXPECT_EQ(Cramped(), std::vector<std::string>{}) << "the size dialog";

    Tap("Size 48");
    ASSERT_TRUE(StepUntil([this] { return h.World().SceneName() == "GameScene"; }));
    h.Step();
    h.Object("TimeLabel").Get<TextLabel>()->text = ClockText(kHundredHours);
    EXPECT_EQ(Cramped(), std::vector<std::string>{}) << "the puzzle";
    h.Tap(h.ScreenOfUi("SettingsButton"));
    h.StepSeconds(0.3f);
    EXPECT_EQ(Cramped(), std::vector<std::string>{}) << "the settings dialog";
}

INSTANTIATE_TEST_SUITE_P(Window, LabelsFit,
                         ::testing::ValuesIn(kTestedWindowSizes),
                         [](const auto& test) { return WindowSizeName(test.param); });

}  // namespace
