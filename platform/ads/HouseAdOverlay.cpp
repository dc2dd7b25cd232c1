/*
 * Builds the ad as a small tree of UI objects under one canvas root and hands that root to the
 * world, which keeps it across scene loads. Whoever shows the ad holds only a Handle, and removal
 * goes through it. The close button's callback lives in the tree itself: it asks for the removal
 * first and only then tells the owner, so the ad can be closed whether or not an owner is still
 * there.
 */
#include "platform/ads/HouseAdOverlay.h"

#include <string>
#include <utility>

#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace eng::ads {
namespace {

// Sizes in the canvas's reference pixels (720 tall).
constexpr float REFERENCE_HEIGHT = 720;
constexpr float EDGE_MARGIN = 20;
constexpr float CLOSE_SIZE = 48;
constexpr float CLOSE_GLYPH_SIZE = 30;
constexpr Vec2 BADGE_SIZE{46, 26};
constexpr float BADGE_TEXT_SIZE = 17;
constexpr char CLOSE_GLYPH[] = "\xEE\x97\x8D";  // U+E5CD "close" of the icon font

const Color BACKDROP_COLOR{0, 0, 0, 1};
const Color CLOSE_DISC_COLOR{0, 0, 0, 0.55f};
const Color CLOSE_GLYPH_COLOR{1, 1, 1, 1};
const Color BADGE_COLOR = Color::FromBytes(0xFF, 0xC4, 0x5C);  // the game's amber
const Color BADGE_TEXT_COLOR = Color::FromBytes(0x13, 0x25, 0x2C);

// The defaults stretch over the whole parent: anchors in opposite corners and no size added to
// them.
struct Placement {
    Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f};
    Vec2 size{0, 0};
    Vec3 position{0, 0, 0};
};

// The badge's text and the close icon use it too, and there it fills their parent instead of the
// screen.
const Placement FULL_SCREEN{};
// Anchor and pivot share the corner, so the position is the gap from it: {20, -20} puts the badge
// 20 units to the right of the top left corner and 20 below it.
const Placement TOP_LEFT{{0, 1}, {0, 1}, {0, 1}, BADGE_SIZE, {EDGE_MARGIN, -EDGE_MARGIN, 0}};
// Here both offsets are negative, since inwards from this corner is left and down.
const Placement TOP_RIGHT{{1, 1}, {1, 1}, {1, 1}, {CLOSE_SIZE, CLOSE_SIZE}, {-EDGE_MARGIN, -EDGE_MARGIN, 0}};

std::shared_ptr<SceneObject> UiObject(const std::string& name, const Placement& at) {
    auto object = std::make_shared<SceneObject>(name);
    auto* rect = object->Add<RectTransform>();
    rect->anchorMin = at.anchorMin;
    rect->anchorMax = at.anchorMax;
    rect->pivot = at.pivot;
    rect->sizeDelta = at.size;
    object->SetLocalPosition(at.position);
    return object;
}

// Returns the component so the caller can set what only it needs, such as the texture or the
// raycast flag.
UiImage* AddImage(SceneObject& object, Color color, float cornerRadius = 0) {
    auto* image = object.Add<UiImage>();
    image->color = color;
    image->cornerRadius = cornerRadius;
    return image;
}

void AddLabel(SceneObject& object, const std::string& text, const std::string& font, float size,
              Color color) {
    auto* label = object.Add<TextLabel>();
    label->text = text;
    label->font = font;
    label->fontSize = size;
    label->color = color;
}

// The canvas is the full-screen rectangle: a Rect of its own on the root would size
// the children in screen pixels rather than in the canvas's reference units.
std::shared_ptr<SceneObject> CanvasRoot() {
    auto root = std::make_shared<SceneObject>(kHouseAdRoot);
    auto* canvas = root->Add<Canvas>();
    canvas->space = Canvas::Space::Pixels;
    // Fixes the unit for every size above: on a screen 1440 pixels tall one unit is two pixels, so
    // the 48-unit close control is 96 pixels across.
    canvas->referenceHeight = REFERENCE_HEIGHT;
    canvas->sortOrder = kHouseAdSortOrder;
    return root;
}

std::shared_ptr<SceneObject> Backdrop() {
    auto backdrop = UiObject(kHouseAdBackdrop, FULL_SCREEN);
    AddImage(*backdrop, BACKDROP_COLOR)->raycastTarget = true;  // nothing under the ad gets a press
    return backdrop;
}

// A tap runs only onTap; the ad stays up until it is closed separately.
std::shared_ptr<SceneObject> Picture(std::shared_ptr<Texture> texture, std::function<void()> onTap) {
    auto picture = UiObject(kHouseAdPicture, FULL_SCREEN);
    auto* image = AddImage(*picture, Color{});
    image->texture = std::move(texture);
    image->preserveAspect = true;  // cover the screen, cropping rather than stretching
    auto* button = picture->Add<Button>();
    button->pressedTint = Color{0.92f, 0.92f, 0.92f, 1};
    button->listener = std::move(onTap);
    return picture;
}

std::shared_ptr<SceneObject> Badge() {
    auto badge = UiObject(kHouseAdBadge, TOP_LEFT);
    AddImage(*badge, BADGE_COLOR, 6);
    auto text = UiObject("House Ad Badge Text", FULL_SCREEN);
    AddLabel(*text, "Ad", "Roboto-Bold", BADGE_TEXT_SIZE, BADGE_TEXT_COLOR);
    badge->AddChild(std::move(text));
    return badge;
}

std::shared_ptr<SceneObject> CloseControl(std::function<void()> onClose) {
    auto close = UiObject(kHouseAdClose, TOP_RIGHT);
    // A radius of half the side, 48 / 2 = 24, rounds the square into a circle.
    AddImage(*close, CLOSE_DISC_COLOR, CLOSE_SIZE / 2);
    close->Add<Button>()->listener = std::move(onClose);
    auto glyph = UiObject("House Ad Close Icon", FULL_SCREEN);
    AddLabel(*glyph, CLOSE_GLYPH, "MaterialIcons-Regular", CLOSE_GLYPH_SIZE, CLOSE_GLYPH_COLOR);
    close->AddChild(std::move(glyph));
    return close;
}

// Destruction waits for the end of the frame, so a second tap in the same frame still finds the
// object in its world. The pending check is what turns that tap away.
bool OnScreen(const Handle& overlay) {
    const SceneObject* root = overlay.Get();
    return root && root->GetWorld() && !root->PendingDestroy();
}

}  // namespace

Handle ShowHouseAdOverlay(World& world, std::shared_ptr<Texture> picture, HouseAdActions actions) {
    auto root = CanvasRoot();
    // Taken while root still points at the object, as root is moved into the world below.
    const Handle overlay(root);
    auto close = [overlay, onClose = std::move(actions.onClose)] {
        if (!OnScreen(overlay)) return;  // one close per ad, however the taps fall
        RemoveHouseAdOverlay(overlay);
        if (onClose) onClose();
    };
    // Added from back to front, so the badge and the close control lie over the picture.
    root->AddChild(Backdrop());
    // The close callback has already been moved out of actions; this moves the other member.
    root->AddChild(Picture(std::move(picture), std::move(actions.onPicture)));
    root->AddChild(Badge());
    root->AddChild(CloseControl(std::move(close)));
    // Fitted now, not at the next frame, so the first frame already covers the screen.
    root->Get<Canvas>()->Fit();
    SceneObject& added = *world.AddRoot(std::move(root));
    world.MarkPersistent(added);
    return overlay;
}

// A handle whose object is gone, or whose object is in no world, leaves nothing to do.
void RemoveHouseAdOverlay(const Handle& overlay) {
    SceneObject* root = overlay.Get();
    if (!root) return;
    if (World* world = root->GetWorld()) world->Destroy(root);
}

}  // namespace eng::ads
