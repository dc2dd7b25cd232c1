#include "app/PrepareFirstScene.h"

#include "puzzle/PicturePrefetch.h"

void PrepareFirstScene(const std::string& scene, int /*width*/, int height) {
    if (scene == "GameScene") PrefetchPuzzlePicture(height);
}
