#pragma once
#include <functional>
#include <memory>

#include "platform/scene/Handle.h"

namespace eng {
class Texture;
class World;
}  // namespace eng

namespace eng::ads {

// The objects of the full-screen house ad, by name.
inline constexpr char kHouseAdRoot[] = "House Interstitial";
inline constexpr char kHouseAdBackdrop[] = "House Ad Backdrop";
inline constexpr char kHouseAdPicture[] = "House Ad Picture";
inline constexpr char kHouseAdBadge[] = "House Ad Badge";
inline constexpr char kHouseAdClose[] = "House Ad Close";

// Far above every canvas of the game's scenes, so the ad is drawn last and hit first.
inline constexpr int kHouseAdSortOrder = 1000;

struct HouseAdActions {
    std::function<void()> onPicture;  // the player tapped the picture
    std::function<void()> onClose;    // the player closed the ad (it is on its way out already)
};

// Puts the ad on screen in `world`: a black backdrop that takes every press, the
// picture filling the screen, an "Ad" badge and a round close control. It
// survives scene loads and closes itself, even once nobody listens any more.
Handle ShowHouseAdOverlay(World& world, std::shared_ptr<Texture> picture, HouseAdActions actions);
// Takes it off screen at the end of the frame; nothing if it is gone already.
void RemoveHouseAdOverlay(const Handle& overlay);

}  // namespace eng::ads
