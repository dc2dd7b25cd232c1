// A frame is presented when anything it draws changed: every field a mesh, a camera or a widget
// draws, and the objects and parts coming, going and moving in the hierarchy, redraw; what is
// not drawn does not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

// Fills all four bytes of each pixel with the one shade, alpha included, so a 4 by 4 picture is 64
// equal bytes. Each call makes a new Texture: two calls with the same arguments give equal pixels
// in different objects, which the MeshPicture and ImagePicture cases rely on.
std::shared_ptr<Texture> Picture(int w, int h, uint8_t shade) {
    return std::make_shared<Texture>(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), shade));
}

// A camera over a textured quad with a parent, and a pixel canvas holding a button's image, a
// slider and a label, all in view.
struct Scene {
    // These pointers own nothing. The constructor's shared pointers end with it, and from then on
    // the world keeps the objects alive, so a pointer is good only until its object is destroyed,
    // as MeshDestroyed and UiDestroyed do to quad and image.
    Camera* camera = nullptr;
    SceneObject* quadParent = nullptr;
    SceneObject* quad = nullptr;
    MeshRenderer* mesh = nullptr;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    SceneObject* image = nullptr;
    UiImage* picture = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    TextLabel* label = nullptr;
    RectTransform* labelRect = nullptr;

    explicit Scene(World& world) {
        auto cam = std::make_shared<SceneObject>("Main Camera");
        cam->SetTag("MainCamera");
        cam->SetLocalPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        world.AddRoot(cam);

        auto parent = std::make_shared<SceneObject>("Holder");
        auto child = std::make_shared<SceneObject>("Quad");
        // The cases write values that differ from the ones set up here: MeshScale goes from 2 to
        // 2.5 in x, for example. When a starting value changes, check that its case in the tables
        // still changes something.
        child->SetLocalScale({2, 2, 1});
        mesh = child->Add<MeshRenderer>();
        mesh->mesh = Mesh::Builtin("Quad");
        mesh->material.mainTexture = Picture(4, 4, 200);
        // Starts as true so that the MeshNotRaised case has something to turn off.
        mesh->raised = true;
        parent->AddChild(child);
        quadParent = world.AddRoot(parent);
        // The child is reached through its parent because only the parent goes to AddRoot; the
        // quad enters the world as part of that tree.
        quad = quadParent->Children()[0].get();

        auto root = std::make_shared<SceneObject>("Canvas");
        canvas = root->Add<Canvas>();
        root->Add<RectTransform>();
        image = AddUi(*root, "Image", {-200, 0});
        picture = image->Add<UiImage>();
        picture->texture = Picture(8, 4, 90);
        // The button sits on the same object as the picture, so pressing it can show in that
        // image's tint, and moving or hiding the object affects both parts.
        button = image->Add<Button>();
        slider = AddUi(*root, "Slider", {0, -200})->Add<Slider>();
        slider->SetValue(0.5f, false);
        SceneObject* text = AddUi(*root, "Label", {200, 100});
        label = text->Add<TextLabel>();
        label->text = "12:00";
        labelRect = text->Get<RectTransform>();
        canvasObject = world.AddRoot(root);
    }

    // Builds a 160 by 60 element and hangs it under the parent, which then keeps it alive; the raw
    // pointer is taken for the caller to add parts to. It is static so that the UiAdded case can
    // call it on a canvas already in the world, where the UiImage arrives after the object does.
    static SceneObject* AddUi(SceneObject& parent, const std::string& name, Vec2 at) {
        auto o = std::make_shared<SceneObject>(name);
        o->Add<RectTransform>()->sizeDelta = {160, 60};
        o->SetLocalPosition({at, 0});
        SceneObject* raw = o.get();
        parent.AddChild(o);
        return raw;
    }
};

// One change to a settled scene. The name becomes the last part of the test's name, so within one
// table it must be unique and made of letters, digits or underscores, as GoogleTest demands.
struct FieldCase {
    const char* name;
    std::function<void(Scene&)> change;
};
// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) { return out << c.name; }

// The harness must be declared before the scene, because members are built in that order and the
// scene's initializer asks the harness for its world.
class DrawnFields : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override {
        // The first frames draw the new scene. The last of the three must draw nothing, otherwise
        // a redraw seen later could not be put down to the case's change. A failed ASSERT here
        // keeps the test body from running.
        h.Step(3);
        ASSERT_FALSE(h.FrameDrawn()) << "a still scene draws once";
        // Sets the count back to zero, so that UndrawnFields counts only the frames after its own
        // change.
        h.ResetDrawnFrames();
    }
    GameHarness h;
    Scene scene{h.World()};
};

// The first step must draw, which shows the change was noticed. The second must not, which shows
// it was also remembered as drawn: a change that kept the scene marked as different would pass the
// first check and fail this one.
TEST_P(DrawnFields, AChangeToTheFieldRedrawsOnceAndNoMore) {
    GetParam().change(scene);
    h.Step();
    EXPECT_TRUE(h.FrameDrawn());
    h.Step();
    EXPECT_FALSE(h.FrameDrawn());
}

// Two pairs of cases are easy to take for duplicates. MeshPicture swaps in another Texture with
// equal size and pixels, so a different object alone has to redraw. MeshPicturePixels keeps the
// object and overwrites its 4 * 4 * 4 = 64 bytes, so comparing texture pointers alone would miss
// it. The pictures are made inside the lambdas, when the test runs, not when the table is built.
const FieldCase DRAWN[] = {
    {"CameraBackground", [](Scene& s) { s.camera->background = {1, 0, 0, 1}; }},
    {"CameraSize", [](Scene& s) { s.camera->orthographicSize = 4; }},
    {"CameraPosition", [](Scene& s) { s.camera->Owner().SetLocalPosition({0.5f, 0, -10}); }},
    {"MeshPosition", [](Scene& s) { s.quad->SetLocalPosition({0.25f, 0, 0}); }},
    {"MeshParentPosition", [](Scene& s) { s.quadParent->SetLocalPosition({0, 0.25f, 0}); }},
    {"MeshTurn", [](Scene& s) { s.quad->SetLocalEulerAngles({0, 0, 15}); }},
    {"MeshScale", [](Scene& s) { s.quad->SetLocalScale({2.5f, 2, 1}); }},
    {"MeshDepth", [](Scene& s) { s.quad->SetLocalPosition({0, 0, 1}); }},
    {"MeshShape", [](Scene& s) { s.mesh->mesh = Mesh::Builtin("Plane"); }},
    {"MeshColour", [](Scene& s) { s.mesh->material.color = {1, 1, 1, 0.5f}; }},
    {"MeshPicture", [](Scene& s) { s.mesh->material.mainTexture = Picture(4, 4, 200); }},
    {"MeshPicturePixels", [](Scene& s) { s.mesh->material.mainTexture->SetPixels(4, 4, std::vector<uint8_t>(64, 10)); }},
    {"MeshCropLow", [](Scene& s) { s.mesh->material.uvMin = {0.25f, 0}; }},
    {"MeshCropHigh", [](Scene& s) { s.mesh->material.uvMax = {1, 0.75f}; }},
    {"MeshShadow", [](Scene& s) { s.mesh->shadow = true; }},
    {"MeshClip", [](Scene& s) { s.mesh->clip = {-1, -1, 1, 1}; }},
    {"MeshAsSprite", [](Scene& s) { s.mesh->sprite = true; }},
    {"MeshNotRaised", [](Scene& s) { s.mesh->raised = false; }},
    {"MeshRelief", [](Scene& s) { s.mesh->relief = 0.35f; }},
    {"MeshSeated", [](Scene& s) { s.mesh->seated = true; }},
    {"MeshInTheBackdrop", [](Scene& s) { s.mesh->staticLayer = true; }},
    {"MeshDisabled", [](Scene& s) { s.mesh->enabled = false; }},
    {"MeshObjectInactive", [](Scene& s) { s.quad->SetActive(false); }},
    {"MeshParentInactive", [](Scene& s) { s.quadParent->SetActive(false); }},
    {"ImageColour", [](Scene& s) { s.picture->color = {0, 1, 0, 1}; }},
    {"ImagePicture", [](Scene& s) { s.picture->texture = Picture(8, 4, 90); }},
    {"ImageWithoutPicture", [](Scene& s) { s.picture->texture = nullptr; }},
    {"ImageCorners", [](Scene& s) { s.picture->cornerRadius = 8; }},
    {"ImageCroppedToFill", [](Scene& s) { s.picture->preserveAspect = true; }},
    {"ImageFrameOnly", [](Scene& s) { s.picture->frame = 3; }},
    {"ImageDisabled", [](Scene& s) { s.picture->enabled = false; }},
    {"ButtonPressed", [](Scene& s) { s.button->pressed = true; }},
    {"UiPosition", [](Scene& s) { s.image->SetLocalPosition({-190, 0, 0}); }},
    {"UiSize", [](Scene& s) { s.image->Get<RectTransform>()->sizeDelta = {170, 60}; }},
    {"UiAnchor", [](Scene& s) { s.labelRect->anchorMin = {0.4f, 0.5f}; }},
    {"UiScale", [](Scene& s) { s.image->SetLocalScale({1.5f, 1.5f, 1}); }},
    {"UiInactive", [](Scene& s) { s.image->SetActive(false); }},
    {"CanvasInactive", [](Scene& s) { s.canvasObject->SetActive(false); }},
    {"CanvasReferenceHeight", [](Scene& s) { s.canvas->referenceHeight = 1080; }},
    {"SliderValue", [](Scene& s) { s.slider->SetValue(0.8f, false); }},
    {"SliderLow", [](Scene& s) { s.slider->minValue = -1; }},
    {"SliderHigh", [](Scene& s) { s.slider->maxValue = 2; }},
    {"SliderTrack", [](Scene& s) { s.slider->trackColor = {1, 0, 0, 1}; }},
    {"SliderFill", [](Scene& s) { s.slider->fillColor = {1, 0, 0, 1}; }},
    {"SliderKnob", [](Scene& s) { s.slider->knobColor = {1, 0, 0, 1}; }},
    {"LabelText", [](Scene& s) { s.label->text = "12:01"; }},
    {"LabelFont", [](Scene& s) { s.label->font = "Roboto-Bold"; }},
    {"LabelSize", [](Scene& s) { s.label->fontSize = 30; }},
    {"LabelColour", [](Scene& s) { s.label->color = {1, 0, 0, 1}; }},
    {"LabelAlignedLeft", [](Scene& s) { s.label->hAlign = HAlign::Left; }},
    {"LabelAlignedTop", [](Scene& s) { s.label->vAlign = VAlign::Top; }},
    {"LabelWrapped", [](Scene& s) { s.label->wrap = true; }},
    {"LabelDisabled", [](Scene& s) { s.label->enabled = false; }},
};

// The last argument names each test after its case, as in
// Fields/DrawnFields.AChangeToTheFieldRedrawsOnceAndNoMore/MeshTurn, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Fields, DrawnFields, ::testing::ValuesIn(DRAWN),
                         [](const ::testing::TestParamInfo<FieldCase>& test) { return std::string(test.param.name); });

// The world's registries follow what comes, goes and moves.
const FieldCase STRUCTURE[] = {
    {"MeshAdded",
     [](Scene& s) {
         // The object is complete, with its mesh and place, before it joins the world. The world
         // is reached through the quad because Scene keeps no pointer to it.
         auto o = std::make_shared<SceneObject>("Another");
         o->Add<MeshRenderer>()->mesh = Mesh::Builtin("Quad");
         o->SetLocalPosition({-2, 1, 0});
         s.quad->GetWorld()->AddRoot(o);
     }},
    {"MeshDestroyed", [](Scene& s) { Destroy(s.quad); }},
    {"PartAddedToAnObjectInTheWorld", [](Scene& s) { s.quadParent->Add<MeshRenderer>()->mesh = Mesh::Builtin("Quad"); }},
    {"MeshMovedUnderAnotherParent",
     [](Scene& s) { s.quad->GetWorld()->Reparent(*s.quad, &s.camera->Owner(), false); }},
    {"UiAdded", [](Scene& s) { Scene::AddUi(*s.canvasObject, "Late", {0, 200})->Add<UiImage>(); }},
    {"UiDestroyed", [](Scene& s) { Destroy(s.image); }},
    {"LabelMovedToTheFront",
     [](Scene& s) { s.canvasObject->GetWorld()->Reparent(s.label->Owner(), s.image, true); }},
    {"AnotherCameraTaggedMain",
     [](Scene& s) {
         // The old camera loses the tag before the new one joins the world, so there are never two
         // main cameras to choose between. The new one stands at x = 3 instead of 0, so the
         // picture really differs.
         auto o = std::make_shared<SceneObject>("Second Camera");
         o->SetTag("MainCamera");
         o->SetLocalPosition({3, 0, -10});
         o->Add<Camera>();
         s.camera->Owner().SetTag("Untagged");
         s.quad->GetWorld()->AddRoot(o);
     }},
};

// Runs the same test body over the second table; the Structure prefix keeps these tests apart from
// those under Fields.
INSTANTIATE_TEST_SUITE_P(Structure, DrawnFields, ::testing::ValuesIn(STRUCTURE),
                         [](const ::testing::TestParamInfo<FieldCase>& test) { return std::string(test.param.name); });

// A suite of its own, because GoogleTest runs every TEST_P of a suite with every table given to
// that suite. Sharing DrawnFields would expect the DRAWN cases both to redraw and not to.
class UndrawnFields : public DrawnFields {};

// Counts over two steps instead of asking about the last one, so a redraw in either of them fails
// the test.
TEST_P(UndrawnFields, AChangeToTheFieldDrawsNothing) {
    GetParam().change(scene);
    h.Step(2);
    EXPECT_EQ(h.DrawnFrames(), 0);
}

// Changes that leave the picture as it was, because the value is not drawn at all or has no effect
// in this scene. A field that starts to matter on screen belongs in DRAWN instead.
const FieldCase UNDRAWN[] = {
    {"ShadowOffsetWithoutShadow", [](Scene& s) { s.mesh->shadowOffset = {0.5f, -0.5f}; }},
    {"ButtonInteractable", [](Scene& s) { s.button->interactable = false; }},
    {"ImageTakesPresses", [](Scene& s) { s.picture->raycastTarget = true; }},
    {"ObjectRenamed", [](Scene& s) { s.image->SetName("Renamed"); }},
    {"EmptyObjectAdded", [](Scene& s) { s.canvasObject->GetWorld()->AddRoot(std::make_shared<SceneObject>("Empty")); }},
    {"ButtonPressedWithoutTint",
     [](Scene& s) {
         // A white tint leaves the image's colours as they are, so the press cannot be seen.
         // ButtonPressed in DRAWN makes the same press with the default tint and must redraw.
         s.button->pressedTint = {1, 1, 1, 1};
         s.button->pressed = true;
     }},
};

INSTANTIATE_TEST_SUITE_P(Fields, UndrawnFields, ::testing::ValuesIn(UNDRAWN),
                         [](const ::testing::TestParamInfo<FieldCase>& test) { return std::string(test.param.name); });

}  // namespace
