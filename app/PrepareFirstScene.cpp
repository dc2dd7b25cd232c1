#include "app/PrepareFirstScene.h"

#include "catalogue/StarterSet.h"
#include "platform/net/WebClient.h"
#include "puzzle/PicturePrefetch.h"

void PrepareFirstScene(const std::string& scene, int /*width*/, int height) {
    // A first run fills the empty caches with the pictures the game ships with, here off the main
    // thread: the menu then plays without a network from its first frame.
    SeedStarterSet();
    // A puzzle asks the network for nothing as it starts: curl loads at its first request, if any.
    if (scene == "GameScene") return PrefetchPuzzlePicture(height);
    eng::WebClient::Prepare();
}
