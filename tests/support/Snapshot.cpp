/*
 * Lends the engine an offscreen backend of the screen's size for one frame, then writes the result
 * to a PNG file.
 */
#include "support/Snapshot.h"

#include <cstdlib>

#include "platform/app/Screen.h"
#include "platform/render/SdlRenderBackend.h"
#include "support/GameHarness.h"

void SnapshotIfAsked(GameHarness& h, const std::string& name) {
    const char* dir = std::getenv("JIGSAW_SNAPSHOT_DIR");
    if (!dir || !*dir) return;
    auto backend = eng::SdlRenderBackend::Offscreen(static_cast<int>(eng::Screen::Width()), static_cast<int>(eng::Screen::Height()));
    if (!backend) return;
    h.Engine().SetBackend(backend.get());
    h.Step();
    // The engine was given a raw pointer to a local object, so it is cleared before that object is
    // destroyed on return.
    h.Engine().SetBackend(nullptr);
    backend->SavePng(std::string(dir) + "/" + name + ".png");
}
