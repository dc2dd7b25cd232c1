/*
 * Keeps the text size in the settings store and hands it to the canvases as a factor. Values
 * outside STEPS fall back to the first step on both reading and writing.
 */
#include "config/UiScale.h"

#include <algorithm>

#include "config/StoredKeys.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace ui_scale {
namespace {

bool Known(int percent) { return std::find(STEPS.begin(), STEPS.end(), percent) != STEPS.end(); }

}  // namespace

int Stored() {
    const int percent = eng::Prefs::GetInt(keys::UI_SCALE, STEPS.front());
    return Known(percent) ? percent : STEPS.front();
}

// The value must be stored before Apply, which reads it back through Stored.
void Store(int percent) {
    if (!Known(percent)) percent = STEPS.front();
    eng::Prefs::SetInt(keys::UI_SCALE, percent);
    eng::Prefs::Save();
    Apply();
}

// 125 becomes the factor 1.25; without a current world only the factor is set.
void Apply() {
    eng::Canvas::SetUiScale(static_cast<float>(Stored()) / 100.0f);
    // At once, not with the next frame: what is placed in screen pixels now must land there.
    if (eng::World* world = eng::World::Current())
        for (const auto& c : world->Registered<eng::UiRegistry>().canvases) c.canvas->Fit();
}

// Runs 100, 125, 150, then 100 again; an unknown percent also gives 100. The end test comes first,
// so at + 1 is never formed past the end.
int Next(int percent) {
    const auto at = std::find(STEPS.begin(), STEPS.end(), percent);
    if (at == STEPS.end() || at + 1 == STEPS.end()) return STEPS.front();
    return *(at + 1);
}

std::string Label(int percent) { return std::to_string(percent) + " %"; }

}  // namespace ui_scale
