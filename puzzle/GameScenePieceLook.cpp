// How the pieces are drawn: raised, lit from the top left, with a soft shadow while loose, in
// the tray or in the hand; at home a faint seam and a lighter shadow, which fade out once the
// picture is whole.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "puzzle/GameScene.h"

using namespace eng;

namespace {

// The bevel at home: the player still sees the cut, the picture reads across it.
constexpr float HOME_RELIEF = 0.35f;
// Shadows, in world units: a piece lying loose or in the tray, and one lifted in the hand.
constexpr Vec2 LYING_SHADOW_OFFSET{0.03f, -0.04f};
constexpr float LYING_SHADOW_ALPHA = 0.3f;
constexpr Vec2 HELD_SHADOW_OFFSET{0.08f, -0.11f};
constexpr float HELD_SHADOW_ALPHA = 0.35f;
// At home a piece lies level with its neighbours: its shadow, lighter and nearer, shows only
// beside a place still empty and along the board's edge.
constexpr Vec2 HOME_SHADOW_OFFSET{0.02f, -0.027f};
constexpr float HOME_SHADOW_ALPHA = 0.22f;
// How far in front of the nearest piece the finished picture lies (the grown board brings its
// pieces nearer than they rest during play).
constexpr float FINISHED_PICTURE_LEAD = 0.25f;

bool AtHome(const Vec3& p, const Vec3& home) {
    const Vec3 d = p - home;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace

namespace {

// The home places as a grid of cells, to tell which neighbours of a piece at home lie home too.
class HomeGrid {
  public:
    explicit HomeGrid(const std::map<std::string, Vec3>& homes) {
        std::vector<float> xs, ys;
        for (const auto& [name, at] : homes) xs.push_back(at.x), ys.push_back(at.y);
        cell = {Step(xs), Step(ys)};
        if (!xs.empty()) origin = {xs.front(), ys.front()};  // the lowest, once sorted
        for (const auto& [name, at] : homes) high = glm::max(high, Cell(at));
    }
    glm::ivec2 Cell(const Vec3& at) const {
        return {static_cast<int>(std::lround((at.x - origin.x) / cell.x)), static_cast<int>(std::lround((at.y - origin.y) / cell.y))};
    }
    bool Inside(glm::ivec2 c) const { return c.x >= 0 && c.y >= 0 && c.x <= high.x && c.y <= high.y; }
    // Past the board's right edge or its foot, where the shadows fall.
    bool PastRightOrFoot(glm::ivec2 c) const { return c.x > high.x || c.y < 0; }

  private:
    // The smallest step between the places along one axis.
    static float Step(std::vector<float>& v) {
        std::sort(v.begin(), v.end());
        float step = 0;
        for (size_t i = 1; i < v.size(); ++i)
            if (const float d = v[i] - v[i - 1]; d > 1e-3f && (step == 0 || d < step)) step = d;
        return step > 0 ? step : 1;
    }
    Vec2 cell{1, 1}, origin{0, 0};
    glm::ivec2 high{0, 0};
};

}  // namespace

void GameScene::ShowPieceLooks() {
    const HomeGrid grid(startPosiitons);
    std::set<std::pair<int, int>> filled;
    for (const Handle& piece : pieces) {
        if (!piece) continue;
        auto* r = piece->Get<MeshRenderer>();
        if (!r) continue;
        const auto home = startPosiitons.find(piece->Name());
        const bool held = currentPiece && currentPiece.Get() == piece.Get();
        const bool seated = !held && home != startPosiitons.end() && AtHome(piece->Position(), home->second);
        r->seated = seated;
        r->relief = seated ? HOME_RELIEF : 1.0f;
        r->shadow = true;
        r->shadowOffset = held ? HELD_SHADOW_OFFSET : seated ? HOME_SHADOW_OFFSET : LYING_SHADOW_OFFSET;
        r->shadowAlpha = held ? HELD_SHADOW_ALPHA : seated ? HOME_SHADOW_ALPHA : LYING_SHADOW_ALPHA;
        if (seated) {
            const auto c = grid.Cell(home->second);
            filled.insert({c.x, c.y});
        }
    }
    // A piece at home whose every neighbour lies home too casts a shadow no one sees: none is
    // drawn (the board's edge counts as empty where the shadow falls, right and below).
    for (const Handle& piece : pieces) {
        auto* r = piece ? piece->Get<MeshRenderer>() : nullptr;
        if (!r || !r->seated) continue;
        const auto c = grid.Cell(startPosiitons.at(piece->Name()));
        bool seen = false;
        for (int dx = -1; dx <= 1 && !seen; ++dx)
            for (int dy = -1; dy <= 1 && !seen; ++dy) {
                const glm::ivec2 n{c.x + dx, c.y + dy};
                if (n == c) continue;
                seen = grid.Inside(n) ? !filled.count({n.x, n.y}) : grid.PastRightOrFoot(n);
            }
        r->shadow = seen;
    }
}

// The seams fade out under the whole picture, faded in over the board as one sprite: the
// pieces stay as they are (nothing is made again while it fades), and what is left is the
// picture itself, pixel for pixel.
Task GameScene::FadeSeams(float duration) {
    SceneObject* board = FindWithTag("Puzzle");
    const auto* shown = hint ? hint->Get<MeshRenderer>() : nullptr;
    if (!board || !shown || !shown->mesh) co_return;
    auto object = std::make_shared<SceneObject>("Finished Picture");
    auto* r = object->Add<MeshRenderer>();
    r->mesh = shown->mesh;
    r->material = shown->material;
    r->material.color = {1, 1, 1, 0};
    r->sprite = r->raised = true;
    r->relief = 0;
    const Vec3 p = board->Position();
    float nearest = p.z;
    for (const Handle& piece : pieces)
        if (piece) nearest = std::min(nearest, piece->Position().z);
    object->SetPosition({p.x, p.y, nearest - FINISHED_PICTURE_LEAD});
    object->SetLocalScale(board->LocalScale());
    const Handle picture(World::Current()->AddRoot(std::move(object)));
    const double start = Clock::Time();
    for (;;) {
        if (!picture) co_return;
        const float f = std::clamp(static_cast<float>(Clock::Time() - start) / duration, 0.0f, 1.0f);
        // Eased in and out: the seams go softly, and the last of them settles.
        picture->Get<MeshRenderer>()->material.color.a = f * f * (3 - 2 * f);
        if (f >= 1) break;
        co_await WaitForEndOfFrame{};
    }
    // The picture is whole: the pieces under it need not be drawn.
    for (const Handle& piece : pieces)
        if (auto* drawn = piece ? piece->Get<MeshRenderer>() : nullptr) drawn->enabled = false;
}
