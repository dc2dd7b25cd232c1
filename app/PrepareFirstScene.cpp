#include "app/PrepareFirstScene.h"

#include "platform/net/WebClient.h"
#include "puzzle/PicturePrefetch.h"

void PrepareFirstScene(const std::string& scene, int /*width*/, int height) {
    // A puzzle asks the network for nothing as it starts: curl loads at its first request, if any.
    if (scene == "GameScene") return PrefetchPuzzlePicture(height);
    eng::WebClient::Prepare();
}
