// The message dialog and the rule that one dialog never opens beneath another.
#include <cmath>

#include "catalogue/MainScene.h"
#include "catalogue/MenuMessages.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Widgets.h"

using namespace eng;

namespace {

void SetText(SceneObject& dialog, const char* name, const char* text) {
    if (SceneObject* label = dialog.FindDescendant(name))
        if (auto* part = label->Get<TextLabel>()) part->text = text;
}

}  // namespace

void MainScene::ShowMessage(const MenuMessage& message) {
    SetText(*connectionDialog, "Connection Icon", message.icon);
    SetText(*connectionDialog, "Connection Title", message.title);
    SetText(*connectionDialog, "Connection Text", message.text);
    if (connectionDialogVisible) return;
    connectionDialogVisible = true;
    Slide(connectionDialog, Shown(connectionDialog).y);
}

bool MainScene::DialogShown(const Handle& dialog) const {
    if (const auto slide = slides.find(dialog.Get()); slide != slides.end() && !slide->second.task.Done())
        return slide->second.targetY != Hidden(dialog).y;
    // Placed through the canvas's scale, a resting dialog sits within a hair of its place.
    return std::abs(dialog->Position().y - Hidden(dialog).y) > 0.5f;
}
