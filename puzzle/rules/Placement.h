#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Types.h"

// Where a piece belongs and whether it is there: the snap test and the count of
// the pieces at home, on plain positions.
namespace rules {

constexpr float SNAP_DISTANCE = 0.7f;  // a drop must lie strictly closer than this

// Whether a piece let go at `dropped` snaps to `home`. Its lift off the board is left
// out: the distance is taken at the resting depth.
bool Snaps(eng::Vec3 dropped, eng::Vec3 home);

// A piece is home when it stands on its home position.
bool AtHome(eng::Vec3 position, eng::Vec3 home);

struct PlacedPiece {
    std::string name;
    eng::Vec3 position{0, 0, 0};
};

// How many of `pieces` stand at their homes; a piece without an entry in `homes` is not home.
int CountHome(const std::vector<PlacedPiece>& pieces, const std::map<std::string, eng::Vec3>& homes);

}  // namespace rules
