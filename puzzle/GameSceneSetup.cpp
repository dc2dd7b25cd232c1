// Scene start and board set-up: the board from its template, the picture, the
// hint, the substrate and the background.
#include <cmath>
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
#include "config/UiScale.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/BoardTemplate.h"
#include "puzzle/FittedPicture.h"
#include "puzzle/GameScene.h"
#include "puzzle/PicturePrefetch.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

// Builds the scene for the stored picture and size: board, picture, hint, panel, pieces and
// background, then the stored game on top. The order in Start matters. Setup picks the panel scale
// and places the board, SetupPanel fixes the edge that SetupPieces lays the column against, and
// ResumeProgress needs the home places SetupPieces recorded. Later, Update calls RefitPicture to
// decode the picture again when the screen has grown. The view and panel measures at the end are
// worked out afresh at each call.
void SetY(SceneObject& object, float y) {
    Vec3 p = object.Position();
    p.y = y;
    object.SetPosition(p);
}

std::shared_ptr<SceneObject> InstantiateBoard(int count) {
    const Quat turned = glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0));
    const std::string path = BoardTemplatePath(count);
    try {
        return Resources::Instantiate(path, Vec3(0), turned);
    } catch (const ResourceError& e) {
        // The menu only stores 12, 48 and 108; anything else gets the smallest board.
        const std::string fallback = BoardTemplatePath(FALLBACK_BOARD_PIECES);
        LogError(std::string(e.what()) + "; using " + fallback);
        return Resources::Instantiate(fallback, Vec3(0), turned);
    }
}

// The picture cut to the board's aspect and resampled to the board's exact pixels, so each
// pixel of the picture is one of the screen's. Decoded at twice the board's size or whole (at
// the start, usually made already while the window was made, or kept from the last start). The
// pieces' sprites read its pixels, so they are kept.
std::shared_ptr<Texture> LoadPicture(const std::string& path, std::pair<int, int> boardPixels, std::pair<int, int> size) {
    auto picture = TakePrefetchedPicture(path, boardPixels, size);
    if (!picture) {
        if (!files::Exists(path)) return nullptr;
        const auto bytes = files::ReadAll(path);
        auto fitted = bytes ? FitPicture(*bytes, boardPixels, size) : std::nullopt;
        if (!fitted) {
            LogError("Picture " + path + " does not decode; the board has no picture");
            return nullptr;
        }
        KeepFittedPicture(*fitted);
        picture = std::move(fitted->picture);
    }
    return std::make_shared<Texture>(picture->width, picture->height, std::move(picture->rgba));
}

// The picture on a material: already cut to the board's aspect, the whole of it.
Material PictureMaterial(std::shared_ptr<Texture> texture) {
    Material m;
    m.mainTexture = std::move(texture);
    return m;
}

// Copies the texture and the crop alone, so the renderer keeps the rest of its own material, such
// as its colour.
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
    ui_scale::Apply();
    timeLabel = Require("TimeLabel").Get<TextLabel>();
    pauseLabel = &Require("PauseLabel");
    Vec3 p = pauseLabel->Position();
    pauseLabel->SetPosition({p.x, 1.5f * Screen::Height(), p.z});
    finishDialog = &Require("FinishDialog");
    SetY(*finishDialog, -45);
    settingsDialog = &Require("SettingsDialog");
    SetY(*settingsDialog, -35);
    ApplyRelaxed();  // the bar is laid out with or without its clock
    LayOutControls();
    ShowTextSize();
    Setup();
    SetupPanel();
    SetupPieces();
    SetupBackground();
    if (!boardHasPicture && LeaveIfKeptGameHasNoPicture()) return;
    ResumeProgress();
    KeepCreditClear();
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
    pictureSize = PictureTarget(*board);
    boardScaleSeen = scale.board;
    const auto texture = LoadPicture(picturePath, BoardPixels(*hint), pictureSize);
    boardHasPicture = texture != nullptr;
    const Material picture = PictureMaterial(texture);
    for (const auto& child : board->Children()) {
        if (child->Tag() != "Piece") continue;
        if (auto* r = child->Get<MeshRenderer>()) {
            ShowPicture(*r, picture);
            r->sprite = true;  // some 300 triangles, drawn every frame a piece or the tray moves
            r->raised = true;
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

std::pair<int, int> GameScene::PictureTarget(const SceneObject& board) const {
    const auto* shown = hint ? hint->Get<MeshRenderer>() : nullptr;
    const Camera* cam = Camera::Main();
    if (!shown || !cam || cam->ViewHeight() <= 0 || !(hint->LocalScale().x > 0)) return {0, 0};
    const Vec3 size = shown->WorldBounds().Size() * (board.LocalScale().x / hint->LocalScale().x);
    const float perUnit = Screen::Height() / cam->ViewHeight();
    return {static_cast<int>(std::lround(size.x * perUnit)), static_cast<int>(std::lround(size.y * perUnit))};
}

void GameScene::RefitPicture() {
    const SceneObject* board = FindWithTag("Puzzle");
    if (!hint || !board) return;
    // Not while the board grows: once it stands at its new size.
    const float scale = board->LocalScale().x;
    if (scale != boardScaleSeen) {
        boardScaleSeen = scale;
        return;
    }
    const auto target = PictureTarget(*board);
    if (target == pictureSize || target.first <= 0 || target.second <= 0) return;
    pictureSize = target;
    auto* shown = hint->Get<MeshRenderer>();
    const std::shared_ptr<Texture> texture = shown ? shown->material.mainTexture : nullptr;
    if (!texture) return;
    const auto bytes = files::ReadAll(picturePath);
    auto decoded = bytes ? DecodeImageForResample(*bytes, target.first, target.second) : std::nullopt;
    if (!decoded) return;  // the picture as it was stays
    Image fitted = ResizeToCover(*decoded, target.first, target.second);
    if (fitted.rgba.empty()) return;
    // The pieces and the hint share the texture: its new version makes their sprites again.
    texture->SetPixels(fitted.width, fitted.height, std::move(fitted.rgba));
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

// The line that divides tray from board for dragging, scrolling, clipping and saving. With the
// view ending at x 8 and a panel collider 2 wide it lies at 6, and the middle of the column at 7.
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
                                                   {"TextSize", Registry::Method(&GameScene::TextSize)},
                                                   {"EdgesFirst", Registry::Method(&GameScene::EdgesFirst)},
                                                   {"Gather", Registry::Method(&GameScene::Gather)},
                                               });
}
