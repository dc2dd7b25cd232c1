#pragma once
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/app/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiTree.h"
#include "support/GameHarness.h"

// The finished board: grown toward scale 3 as far as the room below the top bar allows, and its
// picture wholly in view there. The hint keeps the board's first size and place, so the grown
// picture is the hint's rectangle scaled about the board's position.
inline void ExpectFinishedBoardInView(GameHarness& h) {
    const eng::SceneObject* board = h.World().FindWithTag("Puzzle");
    const eng::SceneObject& hint = h.Object("Hint");
    const float scale = board->LocalScale().x;
    EXPECT_LE(scale, 3.0f + 1e-4f) << "it grows to scale 3 at the most";
    EXPECT_GT(scale, hint.LocalScale().x) << "it grows";
    const eng::Bounds first = hint.Get<eng::MeshRenderer>()->WorldBounds();
    const float k = scale / hint.LocalScale().x;
    const eng::Vec3 from = hint.Position(), to = board->Position();
    const eng::Vec2 low = h.ScreenOf(to + (first.min - from) * k), high = h.ScreenOf(to + (first.max - from) * k);
    float barBottom = eng::Screen::Height();
    for (const auto& e : eng::CollectUi(h.World()))
        if (e.object->Name() == "TopBar") barBottom = e.screenRect.y;
    EXPECT_GE(std::min(low.y, high.y), -0.5f) << "the picture's foot is in view";
    EXPECT_LE(std::max(low.y, high.y), barBottom + 0.5f) << "the picture's top row is below the top bar";
    EXPECT_GE(std::min(low.x, high.x), -0.5f);
    EXPECT_LE(std::max(low.x, high.x), eng::Screen::Width() + 0.5f);
}
