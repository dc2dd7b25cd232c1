/*
 * Registers the game's scene and sound types through one call.
 */
#include "config/GameRegistry.h"

#include "catalogue/MainScene.h"
#include "puzzle/GameScene.h"
#include "sound/SoundManager.h"

void RegisterGameTypes() {
    RegisterGameScene();
    RegisterMainScene();
    RegisterSoundManager();
}
