/*
 * Gathers the registration of the game's logic classes into one function, which main hands to
 * eng::RunApp.
 */
#include "app/GameRegistry.h"

#include "ads/ADSManager.h"
#include "ads/CrossPromo.h"
#include "catalogue/MainScene.h"
#include "puzzle/GameScene.h"
#include "sound/SoundManager.h"

void RegisterGameTypes() {
    RegisterADSManager();
    RegisterCrossPromo();
    RegisterGameScene();
    RegisterMainScene();
    RegisterSoundManager();
}
