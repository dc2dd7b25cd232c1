#include "platform/input/PhotoPicker.h"

#include "platform/core/EngineContext.h"
#include "platform/input/Input.h"

namespace eng {
namespace {

// Installed by the app before its game starts: a game started inside passes it on.
struct InstalledPicker {
    static constexpr bool passedOn = true;
    std::shared_ptr<PhotoPicker> picker = std::make_shared<DroppedFilesPicker>();
};

std::shared_ptr<PhotoPicker>& Installed() { return EngineContext::Current().Own<InstalledPicker>().picker; }

}  // namespace

PhotoPicker& PhotoPicker::Current() { return *Installed(); }

void PhotoPicker::Set(std::shared_ptr<PhotoPicker> picker) {
    // Null puts the desktop picker back, so Current has an object to dereference.
    Installed() = picker ? std::move(picker) : std::make_shared<DroppedFilesPicker>();
}

std::vector<std::string> DroppedFilesPicker::TakeChosen() { return Input::DroppedFiles(); }

}  // namespace eng
