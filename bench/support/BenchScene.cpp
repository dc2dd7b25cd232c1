/*
 * Puts the benchmark's board folder ahead of the default resource roots, then loads a puzzle scene
 * on a harness and hands it over only if its piece count is the one asked for.
 */
#include "support/BenchScene.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "puzzle/GameScene.h"

void UseBenchResources() {
    // The static's initialiser runs once per process, so later calls leave the roots untouched.
    static const bool done = [] {
        std::vector<std::string> roots{JIGSAW_BENCH_RESOURCES};
        for (auto& root : eng::Resources::DefaultRoots()) roots.push_back(root);
        eng::Resources::SetRoots(std::move(roots));
        return true;
    }();
    (void)done;
}

std::unique_ptr<GameHarness> StartPuzzle(int pieces, int pictureWidth, int pictureHeight) {
    UseBenchResources();
    auto h = std::make_unique<GameHarness>(1280, 720);
    h->CachePicture(pieces, pictureWidth, pictureHeight);
    h->Load("GameScene");
    h->Step();
    const auto count = h->Logic<GameScene>().Pieces().size();
    if (count != static_cast<size_t>(pieces))
        throw std::runtime_error("asked for " + std::to_string(pieces) + " pieces, the board has " + std::to_string(count));
    return h;
}
