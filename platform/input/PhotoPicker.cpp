/*
 * Keeps the process's one picker in a function-local static, made on first use.
 */
#include "platform/input/PhotoPicker.h"

#include "platform/input/Input.h"

namespace eng {
namespace {

std::shared_ptr<PhotoPicker>& Installed() {
    static std::shared_ptr<PhotoPicker> picker = std::make_shared<DroppedFilesPicker>();
    return picker;
}

}  // namespace

PhotoPicker& PhotoPicker::Current() { return *Installed(); }

void PhotoPicker::Set(std::shared_ptr<PhotoPicker> picker) {
    // Null puts the desktop picker back, so Current has an object to dereference.
    Installed() = picker ? std::move(picker) : std::make_shared<DroppedFilesPicker>();
}

std::vector<std::string> DroppedFilesPicker::TakeChosen() { return Input::DroppedFiles(); }

}  // namespace eng
