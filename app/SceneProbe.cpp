/*
 * Takes a JSON snapshot of the running scene: its buttons that are not hidden and, in the puzzle,
 * its pieces and progress. World positions pass through the main camera to pixels counted from the
 * bottom-left, then are flipped to count from the top. In browser builds an exported function
 * snapshots the current world, adds the storage state and hands the text to JavaScript.
 */
#include "app/SceneProbe.h"

#include <nlohmann/json.hpp>

#include "platform/app/Screen.h"
#include "platform/core/Clock.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "platform/storage/WebStorage.h"
#endif

using namespace eng;

namespace {

// Screen pixels (origin bottom-left) as the page counts them (origin top-left).
nlohmann::json TopDown(Vec2 p) { return {p.x, Screen::Height() - p.y}; }

// Dereferences the main camera unchecked, so callers must make sure there is one.
Vec2 OnScreen(const Vec3& world) {
    const Vec3 s = Camera::Main()->WorldToScreen(world);
    return {s.x, s.y};
}

}  // namespace

std::string SceneProbeJson(const World& world) {
    // The game time tells a reader whether a frame has passed since its last look.
    nlohmann::json probe = {
        {"scene", world.SceneName()}, {"screen", {Screen::Width(), Screen::Height()}}, {"time", Clock::Time()}};
    nlohmann::json buttons = nlohmann::json::array();
    for (const UiElement& e : CollectUi(world)) {
        const auto* button = e.object->Get<Button>();
        if (!button || e.Hidden()) continue;
        buttons.push_back({{"name", e.object->Name()},
                           {"at", TopDown({e.screenRect.x + e.screenRect.w / 2, e.screenRect.y + e.screenRect.h / 2})},
                           {"interactable", button->interactable}});
    }
    probe["buttons"] = std::move(buttons);
    // Stays an empty array outside the puzzle or without a camera; "collected" and "playTime" are
    // then absent.
    nlohmann::json pieces = nlohmann::json::array();
    if (const GameScene* game = world.FindPart<GameScene>(); game && Camera::Main()) {
        for (const Handle& piece : game->Pieces()) {
            // A handle can be empty, and such a piece is left out.
            if (!piece) continue;
            const Vec3 p = piece->Position();
            // Homes are keyed by piece name; at() throws if a name has none.
            const Vec3 home = game->HomePositions().at(piece->Name());
            const Vec2 at = OnScreen(p);
            // Casts back through the piece's own pixel: "pickable" is false when the ray meets
            // another object's collider or nothing.
            const auto hit = Raycast(ScreenPointToRay(at));
            pieces.push_back({{"name", piece->Name()},
                              {"at", TopDown(at)},
                              {"home", TopDown(OnScreen(home))},
                              {"isHome", SamePosition(p, home)},
                              {"inTray", p.x > game->PanelLeftEdge()},
                              {"pickable", hit && &hit->collider->Owner() == piece.Get()}});
        }
        probe["collected"] = game->PiecesCollected();
        probe["playTime"] = game->PlayTime();
    }
    probe["pieces"] = std::move(pieces);
    return probe.dump();
}

#ifdef __EMSCRIPTEN__
// For the page's tests: JigsawProbe() from JavaScript (ccall) returns the probe's JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* JigsawProbe() {
    // Static, so the returned pointer outlives the call; the next call overwrites the text.
    static std::string text;
    const World* world = World::Current();
    // Parsed back into an object so that a field can be added; with no world, that field is all
    // the page gets.
    nlohmann::json probe = world ? nlohmann::json::parse(SceneProbeJson(*world)) : nlohmann::json::object();
    // Whether what was saved is still on its way into the browser's storage.
    probe["storageBusy"] = WebStorage::Flushing();
    text = probe.dump();
    return text.c_str();
}
#endif
