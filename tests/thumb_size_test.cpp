// A thumbnail's picture is made for its cell as the screen draws it: as sharp
// as the window shows it and no larger; when the window grows, the pictures in
// and near the view are made again for the larger cells.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/scene/SceneObject.h"
#include "platform/ui/UiTree.h"
#include "support/MenuFixture.h"

namespace {

struct Window {
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const Window& w) { return out << w.width << "x" << w.height; }

class ThumbSize : public MenuFixture, public ::testing::WithParamInterface<Window> {
  protected:
    ThumbSize() : MenuFixture(GetParam().width, GetParam().height) {}

    // The thumbnail's rectangle on the screen, as the renderer draws it.
    eng::Rect OnScreen(int i) {
        for (const eng::UiElement& e : eng::CollectUi(h.World()))
            if (e.object == Thumb(i)) return e.screenRect;
        return {};
    }
    // Covers the cell's pixels, with less than a pixel to spare.
    ::testing::AssertionResult MadeForItsCell(int i) {
        const auto picture = PictureOf(i);
        if (!picture) return ::testing::AssertionFailure() << "no picture";
        const eng::Rect cell = OnScreen(i);
        const auto within = [](float size, int pixels) { return pixels >= size - 1e-3f && pixels < size + 1; };
        if (within(cell.w, picture->Width()) && within(cell.h, picture->Height())) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << picture->Width() << "x" << picture->Height() << " for a cell of "
                                             << cell.w << "x" << cell.h;
    }
    void Grow(Window to) {
        h.Engine().SetScreenSize(static_cast<float>(to.width), static_cast<float>(to.height));
        h.Step();
    }
};

TEST_P(ThumbSize, APictureIsMadeForItsCellOnTheScreen) {
    AddPicture(1, "a.jpg", 1280, 960, 1);
    AddPicture(1, "b.jpg", 1920, 1080, 2);
    StartMenu();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(MadeForItsCell(0));
    EXPECT_TRUE(MadeForItsCell(1));
}

TEST_P(ThumbSize, AGrownWindowMakesThePicturesAgain) {
    AddPicture(1, "a.jpg", 1280, 960, 1);
    AddPicture(1, "b.jpg", 1920, 1080, 2);
    StartMenu();
    ASSERT_TRUE(Settle());
    Grow({GetParam().width * 3 / 2, GetParam().height * 3 / 2});
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(MadeForItsCell(0));
    EXPECT_TRUE(MadeForItsCell(1));
}

INSTANTIATE_TEST_SUITE_P(Windows, ThumbSize, ::testing::Values(Window{800, 480}, Window{1366, 768}));

}  // namespace
