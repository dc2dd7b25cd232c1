// Scene start and board set-up: the board from its template, the picture, the
// hint, the substrate and the background.
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/image/ImageHeader.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "ads/ADSManager.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/GameScene.h"
#include "puzzle/PicturePrefetch.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

void SetY(SceneObject& object, float y) {
    Vec3 p = object.Position();
    p.y = y;
    object.SetPosition(p);
}

std::shared_ptr<SceneObject> InstantiateBoard(int count) {
    const Quat turned = glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0));
    const std::string path = "Prefabs/Puzzle" + std::to_string(count);
    try {
        return Resources::Instantiate(path, Vec3(0), turned);
    } catch (const ResourceError& e) {
        // The menu only stores 12, 48 and 108; anything else gets the smallest board.
        LogError(std::string(e.what()) + "; using Prefabs/Puzzle12");
        return Resources::Instantiate("Prefabs/Puzzle12", Vec3(0), turned);
    }
}

// Decoded no larger than still covers the board (a 1920x1080 photo on a 720-pixel-high
// screen at half its size), a quarter of the memory of the whole; at the start, usually
// decoded already while the window was made.
std::shared_ptr<Texture> LoadPicture(const std::string& path, std::pair<int, int> boardPixels) {
    auto ahead = TakePrefetchedPicture(path, boardPixels);
    if (!ahead && !files::Exists(path)) return nullptr;
    auto texture = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 255));
    if (ahead) {
        texture->SetPixels(ahead->width, ahead->height, std::move(ahead->rgba));
    } else {
        const auto bytes = files::ReadAll(path);
        if (!bytes || !DecodeInto(*texture, *bytes, boardPixels.first, boardPixels.second)) {
            LogError("Picture " + path + " does not decode; the board has no picture");
            return nullptr;
        }
    }
    texture->KeepOnlyTheUploadedCopy();  // the board and the hint draw it; nothing reads it back
    return texture;
}

float BoardAspect(const SceneObject& hint) {
    const auto* r = hint.Get<MeshRenderer>();
    const Vec3 size = r ? r->WorldBounds().Size() : Vec3(0);
    return size.y > 0 ? size.x / size.y : 0;
}

// The picture on a material, cover-cropped to an aspect.
Material PictureMaterial(std::shared_ptr<Texture> texture, float aspect) {
    Material m;
    if (texture && texture->Height() > 0)
        CoverCrop(static_cast<float>(texture->Width()) / static_cast<float>(texture->Height()), aspect, m.uvMin, m.uvMax);
    m.mainTexture = std::move(texture);
    return m;
}

void ShowPicture(MeshRenderer& r, const Material& picture) {
    r.material.mainTexture = picture.mainTexture;
    r.material.uvMin = picture.uvMin;
    r.material.uvMax = picture.uvMax;
}

void SetSlider(const std::string& name, float value) {
    if (auto* slider = Require(name).Get<Slider>()) slider->SetValue(value, false);
}

}  // namespace

void GameScene::Start() {
    timeLabel = Require("TimeLabel").Get<TextLabel>();
    pauseLabel = &Require("PauseLabel");
    Vec3 p = pauseLabel->Position();
    pauseLabel->SetPosition({p.x, 1.5f * Screen::Height(), p.z});
    finishDialog = &Require("FinishDialog");
    SetY(*finishDialog, -45);
    settingsDialog = &Require("SettingsDialog");
    SetY(*settingsDialog, -35);
    Setup();
    SetupPanel();
    SetupPieces();
    SetupBackground();
    ResumeProgress();
    ApplyRelaxed();
    if (edgesFirst) ReorderTray(false);
    if (ADSManager* ads = ADSManager::GetInstance()) ads->Show();
}

void GameScene::Setup() {
    const int count = Prefs::GetInt(keys::SIZE, 12);
    needColect = count;
    const std::string picturePath = PictureCachePath(Prefs::GetString(keys::IMAGE, ""));
    const BoardScale scale = ScalesFor(count, panelMinScale);
    panelMinScale = scale.panel;

    if (SceneObject* old = FindWithTag("Puzzle")) Destroy(old);
    auto boardObject = InstantiateBoard(count);
    if (boardObject->Children().size() != static_cast<size_t>(count)) needColect = static_cast<int>(boardObject->Children().size());
    SceneObject* board = World::Current()->AddRoot(std::move(boardObject));
    board->SetLocalScale(Vec3(scale.board));

    hint = &Require("Hint");
    hint->SetLocalScale(Vec3(scale.board));
    hint->SetActive(true);

    // The picture keeps its shape: cropped around its centre to the board's aspect, which
    // the hint has, the same crop the menu's thumbnail shows.
    this->picturePath = picturePath;
    pictureForScreenHeight = Screen::Height();
    const auto texture = LoadPicture(picturePath, BoardPixels(*hint));
    const Material picture = PictureMaterial(texture, BoardAspect(*hint));
    for (const auto& child : board->Children()) {
        if (child->Tag() != "Piece") continue;
        if (auto* r = child->Get<MeshRenderer>()) {
            ShowPicture(*r, picture);
            r->sprite = true;  // some 300 triangles, drawn every frame a piece or the tray moves
        }
    }
    if (auto* r = hint->Get<MeshRenderer>()) ShowPicture(*r, picture);

    substrance = &Require("Substrance");
    substrance->SetLocalScale(Vec3(scale.board));
    PlaceBoardBelowTopBar(*board);
    ShowPictureCredit();

    const float sound = Prefs::GetFloat(keys::SOUND_VOLUME, 1.0f);
    SetSlider("Sound Slider", sound);
    EventManager::Sound("soundvolume", sound);
    const float music = Prefs::GetFloat(keys::MUSIC_VOLUME, 1.0f);
    SetSlider("Music Slider", music);
    EventManager::Sound("musicvolume", music);
}

void GameScene::RefitPicture() {
    if (Screen::Height() <= pictureForScreenHeight || !hint) return;
    pictureForScreenHeight = Screen::Height();
    auto* shown = hint->Get<MeshRenderer>();
    const std::shared_ptr<Texture> texture = shown ? shown->material.mainTexture : nullptr;
    if (!texture) return;
    const auto [width, height] = BoardPixels(*hint);
    const Vec2 crop = shown->material.uvMax - shown->material.uvMin;
    if (crop.x * static_cast<float>(texture->Width()) >= static_cast<float>(width) &&
        crop.y * static_cast<float>(texture->Height()) >= static_cast<float>(height))
        return;
    const auto bytes = files::ReadAll(picturePath);
    if (!bytes || !DecodeInto(*texture, *bytes, width, height)) return;  // the smaller copy stays
    // The whole picture now: no larger screen gets more of it.
    if (texture->Width() >= ReadImageHeader(*bytes).width) pictureForScreenHeight = std::numeric_limits<float>::infinity();
    // The pieces and the hint share the texture; only the crop is worked out again.
    const Material picture = PictureMaterial(texture, BoardAspect(*hint));
    if (SceneObject* board = FindWithTag("Puzzle"))
        for (const auto& child : board->Children())
            if (auto* r = child->Tag() == "Piece" ? child->Get<MeshRenderer>() : nullptr) ShowPicture(*r, picture);
    ShowPicture(*shown, picture);
}

void GameScene::SetupBackground() {
    SceneObject* background = &Require("Background");
    background->SetLocalScale({1, 1, 1});
    const Bounds b = background->Get<MeshRenderer>()->WorldBounds();
    const float bw = b.Size().x, bh = b.Size().y;
    const Camera* cam = Camera::Main();
    const float viewHeight = 2 * cam->orthographicSize;
    const float viewWidth = 2 * cam->orthographicSize / Screen::Height() * Screen::Width();
    background->SetLocalScale({viewWidth / bw, 1, viewHeight / bh});
}

ViewRect GameScene::CameraBounds() const {
    const Camera* cam = Camera::Main();
    const float aspect = Screen::Width() / Screen::Height();
    return {cam->Owner().Position(), {aspect * 2 * cam->orthographicSize, 2 * cam->orthographicSize, 0}};
}

float GameScene::PanelLeftEdge() const {
    return CameraBounds().Right() - panel->Get<Collider>()->WorldBounds().Size().x;
}

float GameScene::PanelColumnX() const {
    return CameraBounds().Right() - panel->Get<Collider>()->WorldBounds().Size().x / 2;
}

void RegisterGameScene() {
    Registry::Register<GameScene>("GameScene", {
                                                   {"MainMenu", Registry::Method(&GameScene::MainMenu)},
                                                   {"Settings", Registry::Method(&GameScene::Settings)},
                                                   {"SoundVolume", Registry::Method(&GameScene::SoundVolume)},
                                                   {"MusicVolume", Registry::Method(&GameScene::MusicVolume)},
                                                   {"Hint", Registry::Method(&GameScene::Hint)},
                                                   {"Pause", Registry::Method(&GameScene::Pause)},
                                                   {"Next", Registry::Method(&GameScene::Next)},
                                                   {"StartOver", Registry::Method(&GameScene::StartOver)},
                                                   {"Relaxed", Registry::Method(&GameScene::Relaxed)},
                                                   {"EdgesFirst", Registry::Method(&GameScene::EdgesFirst)},
                                                   {"Gather", Registry::Method(&GameScene::Gather)},
                                               });
}
