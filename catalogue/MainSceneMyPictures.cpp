// The player's own pictures: dropped onto the window (or picked on a phone),
// checked and cached like a download, and listed in the sixth category.
#include "catalogue/MainScene.h"
#include "catalogue/MenuMessages.h"
#include "catalogue/MyPictures.h"
#include "catalogue/PicturePipeline.h"
#include "catalogue/ThumbContext.h"
#include "config/PictureCache.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/input/PhotoPicker.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Files.h"

using namespace eng;

void MainScene::TakeOwnPictures() {
    for (const std::string& file : PhotoPicker::Current().TakeChosen()) AddOwnPicture(file);
}

void MainScene::AddOwnPicture(const std::string& file) {
    Handle owner(&Owner());
    Jobs::Run<my_pictures::Imported>(
        [file, folder = DataFolder::Path(), limit = WebClient::GetLimits().maxBodyBytes] {
            return my_pictures::Import(file, folder, limit);
        },
        [file, owner, scene = this](my_pictures::Imported imported) {
            if (imported.key.empty()) {
                LogInfo("Picture " + file + " was not added to my pictures: " + imported.error);
                // The player meant to add it: say so on screen, not only in the log.
                if (owner) scene->ShowMessage(PHOTO_REFUSED);
                return;
            }
            my_pictures::Add(imported.key);
            LogInfo("Picture " + file + " added to my pictures as " + imported.key);
            if (!owner) return;
            // The new picture shows framed in its category, ready to play.
            scene->remembered = imported.key;
            scene->ShowMyPicturesButton();
            scene->CategoryChange(my_pictures::CATEGORY);
        });
}

void MainScene::ShowMyPicturesButton() {
    if (SceneObject* button = World::Current()->FindAnyByName("Category " + std::to_string(my_pictures::CATEGORY)))
        button->SetActive(!my_pictures::List().empty());
}

// Shows the listed pictures whose cached file still exists. A key without its file is skipped here
// but stays in the stored list.
Task MainScene::LoadMyPictures() {
    std::vector<std::string> pictures;
    for (const std::string& key : my_pictures::List())
        if (files::Exists(PictureCachePath(key))) pictures.push_back(key);
    // Must come before the first AddThumb, whose FrameIfRemembered relies on the answer noted
    // here.
    NoteGrid(pictures);
    for (int i = 0; i < static_cast<int>(pictures.size()); ++i) {
        auto context = AddThumb(pictures[static_cast<size_t>(i)], i);
        context->settled = true;  // nothing to download, nothing counted
        ShowCachedPicture(context);
    }
    // The body needs a co_await to be a coroutine and so to return a Task at all.
    co_await WaitForNextFrame{};
}
