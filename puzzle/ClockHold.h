#pragma once
#include <cstdint>

// Why the puzzle clock stands still. It runs only while no reason holds it, so each
// part of the game sets or clears its own reason without knowing about the others.
enum class ClockHoldReason : uint8_t {
    Paused,  // the player pressed pause
    Ad,      // a full-screen ad or the cross-promotion card covers the puzzle
    Unseen,  // the window is hidden or the app is in the background
};

class ClockHold {
public:
    void Set(ClockHoldReason reason, bool held) {
        const auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(reason));
        reasons = held ? static_cast<uint8_t>(reasons | bit) : static_cast<uint8_t>(reasons & ~bit);
    }
    bool Holds(ClockHoldReason reason) const { return (reasons >> static_cast<unsigned>(reason)) & 1u; }
    bool Held() const { return reasons != 0; }

private:
    uint8_t reasons = 0;
};
