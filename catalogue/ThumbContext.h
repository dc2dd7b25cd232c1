#pragma once
#include <memory>
#include <string>

#include "catalogue/PicturePipeline.h"
#include "platform/scene/Handle.h"

namespace eng {
class Button;
class WebRequest;
}  // namespace eng

class MainScene;

// What one thumbnail's task shares with its click and download handlers.
struct ThumbContext {
    eng::Handle owner;            // the menu's logic object; gone once the menu scene was left
    MainScene* scene = nullptr;   // valid while `owner` is
    eng::Button* button = nullptr;
    std::string url_md5;
    std::shared_ptr<eng::WebRequest> client;
    std::string image_path;
    eng::Handle thumb;
    int i = 0;
    std::string url;
    bool failed = false;       // the download gave no picture and none is cached: a press retries
    bool settled = false;      // counted as finished already: its request's end changes nothing
    bool cachedShown = false;  // the cached copy was asked for already
    bool answered = false;     // its last download failed with an answer from the server (else silence)
    bool near = true;          // its row is in or near the view: it may hold its picture
    bool unloaded = false;     // its picture was dropped (or never taken) for being far
    DisplayBox box{0, 0};      // the screen size its picture was last made for

    MainScene* Owner() const { return owner ? scene : nullptr; }
};
