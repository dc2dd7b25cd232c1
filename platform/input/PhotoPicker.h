#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Where the player's own photos come from. The desktop takes the files dropped
// onto its window; a phone would open the system's photo picker here and hand
// back what was picked as a file in the app's own folders.
class PhotoPicker {
  public:
    virtual ~PhotoPicker() = default;
    // True where the system has a picker to open (the menu then offers it).
    virtual bool CanOpen() const = 0;
    virtual void Open() = 0;
    // The files chosen since the last frame; the menu asks once a frame.
    virtual std::vector<std::string> TakeChosen() = 0;

    // The app's picker: the desktop one unless another was set.
    static PhotoPicker& Current();
    static void Set(std::shared_ptr<PhotoPicker> picker);
};

// The desktop's: files dropped onto the window (SDL's drop-file event, through the input).
class DroppedFilesPicker : public PhotoPicker {
  public:
    bool CanOpen() const override { return false; }
    void Open() override {}
    std::vector<std::string> TakeChosen() override;
};

}  // namespace eng
