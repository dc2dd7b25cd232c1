/*
 * Compares positions with homes: within a distance for a drop, through eng::SamePosition for a
 * piece at rest.
 */
#include "puzzle/rules/Placement.h"

#include "puzzle/rules/LooseDepth.h"

namespace rules {

bool Snaps(eng::Vec3 dropped, eng::Vec3 home) {
    // With the held depth of -5 left in, a home at -1 would be 4 away and never snap.
    return glm::distance(home, eng::Vec3(dropped.x, dropped.y, depth::REST)) < SNAP_DISTANCE;
}

bool AtHome(eng::Vec3 position, eng::Vec3 home) { return eng::SamePosition(position, home); }

int CountHome(const std::vector<PlacedPiece>& pieces, const std::map<std::string, eng::Vec3>& homes) {
    int count = 0;
    for (const PlacedPiece& piece : pieces) {
        auto home = homes.find(piece.name);
        if (home != homes.end() && AtHome(piece.position, home->second)) ++count;
    }
    return count;
}

}  // namespace rules
