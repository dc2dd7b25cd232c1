#pragma once

namespace eng::ads {

// A house ad handle the service moves on once a frame, from its Poll.
class HousePolled {
  public:
    virtual ~HousePolled() = default;
    virtual void Poll() = 0;
    // Closes the ad if it is on screen (the back key); true when it did.
    virtual bool CloseOnBack() { return false; }
};

}  // namespace eng::ads
